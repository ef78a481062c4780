/*
 * Decides where a normalised output name lands below the HTML root and whether that directory
 * really lies inside it. Place opens the name's directory part, following links, and asks Inside
 * to confirm it. DirectoryAt does the same for a place that names a directory. Inside caches the
 * root's stat in the three members and walks ".." upward to compare against it.
 */
#include "quarn/script/output_root.h"

#include <utility>

#include "quarn/script/beneath_root.h"

using platform::UniqueFd;

namespace {

constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when walking up through ".." from the open directory `fd` reaches `root` before the top,
// whose ".." is itself. ".." is the directory's real parent, whatever links led to it. False too
// when a step cannot be taken.
bool ReachesUpTo(int fd, const struct stat& root) {
    struct stat at {};
    if (::fstat(fd, &at) != 0) return false;
    UniqueFd parent;
    // Each step compares the current directory with the root. It stops with false when ".." is the
    // directory itself, which is the top. `parent` keeps the current descriptor open.
    for (int current = fd; !SameFile(at, root);) {
        UniqueFd up(::openat(current, "..", kDirectoryFlags));
        struct stat above {};
        if (!up || ::fstat(up.Get(), &above) != 0 || SameFile(above, at)) return false;
        parent = std::move(up);
        current = parent.Get();
        at = above;
    }
    return true;
}

}  // namespace

PlaceResult COutputRoot::Place(const std::string& root, std::string_view normalName,
                               OutputPlace& place) {
    const auto [dir, leaf] = SplitLast(normalName);
    place.holder = UniqueFd();
    // A page directly in the root skips the open and the check, e.g. root "html" and "a.html" give
    // "html/a.html" against AT_FDCWD.
    if (dir.empty()) {
        place.dir = AT_FDCWD;
        place.name = root + "/" + leaf;
        return PlaceResult::kPlaced;
    }
    // Example: root "html" and "sub/a.html" open "html/sub", and the leaf "a.html" is left to be
    // opened relative to it.
    place.holder = UniqueFd(::open((root + "/").append(dir).c_str(), kDirectoryFlags));
    if (!place.holder) return PlaceResult::kNoDirectory;
    if (!Inside(root, place.holder.Get())) return PlaceResult::kOutside;
    place.dir = place.holder.Get();
    place.name = leaf;
    return PlaceResult::kPlaced;
}

PlaceResult COutputRoot::DirectoryAt(const std::string& root, const OutputPlace& place) {
    const UniqueFd dir(::openat(place.dir, place.name.c_str(), kDirectoryFlags));
    if (!dir) return PlaceResult::kNoDirectory;
    return Inside(root, dir.Get()) ? PlaceResult::kPlaced : PlaceResult::kOutside;
}

bool COutputRoot::Inside(const std::string& root, int fd) {
    // The root is stat'ed again when its name differs or the last stat failed, so a missing root
    // is retried on each call.
    if (root != m_strRoot || !m_bRootKnown) {
        m_strRoot = root;
        m_bRootKnown = ::stat(root.c_str(), &m_rootInfo) == 0 && S_ISDIR(m_rootInfo.st_mode);
    }
    return m_bRootKnown && ReachesUpTo(fd, m_rootInfo);
}
