/*
 * Turns program settings into LaunchCommands and starts them. SettingCommandIn keeps a setting
 * whole when it is the path of an executable file and otherwise splits it into words; it then
 * resolves the first word with ResolveProgramIn and appends the extra arguments. CProcessLauncher
 * starts the child through platform::ChildSpawn, and a detached thread waits for it and reports
 * its status.
 */
#include "shared/launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "platform/child_spawn.h"

int CProcessLauncher::Launch(const LaunchCommand& command) {
    // With no callback, LaunchWatched still starts the waiting thread, so every started child is
    // reaped.
    return LaunchWatched(command, nullptr);
}

int CProcessLauncher::LaunchWatched(const LaunchCommand& command, LaunchEnded ended) {
    platform::ChildSpawn spawn;
    if (!command.workingDirectory.empty()) spawn.ChangeDirectory(command.workingDirectory);
    // The program as given also serves as argv[0], ahead of the command's own arguments.
    std::vector<std::string> argv{command.program};
    argv.insert(argv.end(), command.args.begin(), command.args.end());
    const std::optional<pid_t> pid = spawn.Start(command.program, argv);
    if (!pid) return 0;
    // The thread owns the pid and the callback. Detaching it lets this call return while the child
    // runs, and `ended` runs on that thread.
    std::thread([child = *pid, ended = std::move(ended)] {
        const int status = platform::WaitForChild(child);
        if (ended) ended(status);
    }).detach();
    return 1;
}

// Quotes toggle grouping and are dropped: `a "b c"d` gives "a" and "b cd". An unclosed quote runs
// to the end, and `""` gives one empty word because a quote alone sets inWord.
std::vector<std::string> SplitCommandLine(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::string ResolveProgramIn(const std::string& programDir, const std::string& name) {
    if (name == "notepad" || name == "notepad.exe") return "xdg-open";
    if (name.find('/') != std::string::npos) return name;
    const std::string local = programDir + "/" + name;
    if (::access(local.c_str(), X_OK) == 0) return local;
    return name;
}

namespace {

// True when `text` is the path of an executable file, blanks and all (nothing to split).
bool NamesExecutableFile(const std::string& text) {
    struct stat info {};
    return text.find('/') != std::string::npos && ::stat(text.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode) && ::access(text.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<LaunchCommand> SettingCommandIn(const std::string& programDir,
                                              std::string_view setting,
                                              std::vector<std::string> extra,
                                              std::string workingDirectory) {
    const size_t start = setting.find_first_not_of(" \t");
    const std::string whole(start == std::string_view::npos ? "" : setting.substr(start));
    // The whole-setting check runs first, so an executable "/opt/my tools/run" stays one program
    // instead of "/opt/my" and "tools/run".
    std::vector<std::string> words =
        NamesExecutableFile(whole) ? std::vector<std::string>{whole} : SplitCommandLine(whole);
    if (words.empty()) return std::nullopt;
    LaunchCommand command{ResolveProgramIn(programDir, words.front()),
                          std::vector<std::string>(words.begin() + 1, words.end()),
                          std::move(workingDirectory)};
    for (std::string& arg : extra)
        command.args.push_back(std::move(arg));
    return command;
}

LaunchCommand BrowserCommandIn(const std::string& programDir, std::string_view webb,
                               std::string page) {
    // `page` goes in as a single extra argument, so its blanks are never split. A blank setting
    // gives nullopt and falls through to xdg-open.
    if (std::optional<LaunchCommand> command = SettingCommandIn(programDir, webb, {page}, {}))
        return *command;
    return LaunchCommand{"xdg-open", {std::move(page)}, {}};
}
