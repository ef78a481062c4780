/*
 * Builds paths inside the active project from g_szProjectDir and answers small filesystem
 * questions about them. EnterProjectDirectory is the only function here that changes the current
 * directory.
 */
#include "quarn/app/project_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "quarn/services/program_context.h"

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    // Empty when getcwd fails, for example for a path longer than PATH_MAX or a removed directory.
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string ProjectDirectory() {
    std::string dir = g_szProjectDir.Get();
    return dir.empty() ? std::string(".") : dir;
}

std::string ProjectFile(std::string_view name) {
    return ProjectDirectory() + "/" + std::string(name);
}

int EnterProjectDirectory(const std::string& dir, std::string& error) {
    if (::chdir(dir.c_str()) == 0) return 1;
    error = "Unable to enter the project directory " + dir + ": " + std::strerror(errno);
    return 0;
}

bool IsOpenableDirectory(const std::string& path) {
    // O_DIRECTORY makes opening any other kind of file fail; the descriptor only tests access and
    // is closed at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void MakeFirstScript(const std::string& projectDir) {
    // O_EXCL makes the call fail when the file exists, so an existing script is never truncated;
    // the new one is empty.
    const int script = ::open((projectDir + "/Script1.scp").c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (script >= 0) ::close(script);
}
