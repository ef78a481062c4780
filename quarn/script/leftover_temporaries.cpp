#include "quarn/script/leftover_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "quarn/script/file_replacement.h"

namespace {

// Folders deeper than this below the root are left alone, so the walk's open descriptors stay
// few.
constexpr int kMaxDepth = 64;

bool IsFolder(int dir, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat info {};
    return ::fstatat(dir, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// True when the process `owner` has ended. This process's temporaries were listed before the
// question: one that was open then is still counted now, or it has been renamed or removed.
bool Ended(pid_t owner) {
    if (owner == ::getpid()) return !ReplacementTemporariesOpen();
    return ::kill(owner, 0) != 0 && errno == ESRCH;
}

// Clears the open directory `fd` (taken over) and its folders.
void ClearFolder(int fd, int depth) {
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> folders;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (IsFolder(fd, *entry)) {
            if (depth < kMaxDepth) folders.emplace_back(name);
        } else if (ReplacementTemporaryOwner(name) != 0) {
            leftovers.emplace_back(name);
        }
    }
    for (const std::string& name : leftovers)
        if (Ended(ReplacementTemporaryOwner(name))) ::unlinkat(fd, name.c_str(), 0);
    for (const std::string& name : folders) {
        const int folder =
            ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) ClearFolder(folder, depth + 1);
    }
    ::closedir(dir);
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& root) {
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) ClearFolder(fd, 0);
}
