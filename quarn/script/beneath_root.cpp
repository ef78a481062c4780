/*
 * Opens directories and removes files below a root descriptor one path component at a time with
 * openat and O_NOFOLLOW, so DeleteFileBeneath reaches a parent only through real directories.
 */
#include "quarn/script/beneath_root.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using platform::UniqueFd;

UniqueFd OpenDirectory(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::pair<std::string_view, std::string> SplitLast(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return {{}, std::string(name)};
    return {name.substr(0, slash), std::string(name.substr(slash + 1))};
}

UniqueFd OpenDirBeneath(int base, std::string_view dir) {
    // Works on a duplicate so the loop can replace it without closing base; an empty dir returns
    // that duplicate.
    UniqueFd current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    while (current && !dir.empty()) {
        const std::size_t slash = std::min(dir.find('/'), dir.size());
        const std::string component(dir.substr(0, slash));
        current = UniqueFd(::openat(current.Get(), component.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        dir.remove_prefix(std::min(slash + 1, dir.size()));
    }
    return current;
}

int DeleteFileBeneath(int root, std::string_view name) {
    const auto [dir, leaf] = SplitLast(name);
    const UniqueFd parent = OpenDirBeneath(root, dir);
    if (!parent || ::unlinkat(parent.Get(), leaf.c_str(), 0) == 0) return 0;
    // A parent that could not be opened already returned 0 above; here ENOENT and EISDIR also
    // count as done.
    return errno == ENOENT || errno == EISDIR ? 0 : errno;
}
