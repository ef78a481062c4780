/*
 * Replaces a file's whole contents by writing a temporary beside it and renaming it over the name,
 * optionally first following symbolic links so the file a link points to is what is replaced.
 * FollowLinks and DirectoryOf produce the final path and its directory; ReplaceFile writes the
 * temporary, sets its mode, syncs it, renames it and then syncs the directory. Every failure goes
 * through Fail, which fills the optional message and leaves the cause in errno.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "platform/file_descriptor.h"

namespace platform {
namespace {

// errno is set last, so building the message cannot disturb the cause the caller reads.
bool Fail(std::string* error, std::string_view what, const std::string& path, int cause) {
    if (error)
        *error = std::string(what) + " " + path + ": " + std::generic_category().message(cause);
    errno = cause;
    return false;
}

// Links followed before giving up with ELOOP, as the kernel does.
constexpr int kMaxLinks = 40;

}  // namespace

bool FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat info {};
        // Whatever else stands there, or nothing at all, is the writer's to find out.
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        // After 40 followed links, one more link gives ELOOP instead of being read.
        if (followed == kMaxLinks) break;
        char next[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), next, sizeof next);
        if (length < 0) return false;
        // readlink neither terminates nor reports truncation, so a full buffer may hold a cut path
        // and is refused.
        if (static_cast<std::size_t>(length) == sizeof next) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string_view leadsTo(next, static_cast<std::size_t>(length));
        const std::string directory = DirectoryOf(target);
        // A relative link resolves against its own directory: a link "/etc/a" holding "b" gives
        // "/etc/b", and under "/" it gives "/b" rather than "//b".
        target = leadsTo.starts_with('/') ? std::string(leadsTo)
                 : directory == "/"       ? "/" + std::string(leadsTo)
                                          : directory + "/" + std::string(leadsTo);
    }
    errno = ELOOP;
    return false;
}

std::string DirectoryOf(const std::string& path) {
    // Examples: "a" gives ".", "/x" gives "/", "/a/b" gives "/a".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool ReplaceFile(const std::string& given, std::string_view bytes, mode_t newFileMode,
                 AtLink atLink, std::string* error) {
    std::string path = given;
    if (atLink == AtLink::kWriteTarget && !FollowLinks(given, path))
        return Fail(error, "cannot follow the link", given, errno);
    const std::string directoryPath = DirectoryOf(path);
    UniqueFd directory(::open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0) return Fail(error, "cannot open directory", directoryPath, errno);
    // The name itself: a link that is replaced gives no mode to the new file.
    mode_t mode = newFileMode;
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        // Only the permission bits carry over, so set-id and sticky bits are dropped; anything
        // that is not a regular file gets newFileMode.
        if (S_ISREG(existing.st_mode)) mode = existing.st_mode & 0777;
    } else if (errno != ENOENT) {
        return Fail(error, "cannot stat", path, errno);
    }

    std::string temporary =
        path + std::string(kReplaceTemporaryInfix) + std::string(kReplaceTemporarySuffix);
    // mkostemp fills in the template's trailing XXXXXX in place, so temporary holds the created
    // name for the later rename or unlink.
    UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0) return Fail(error, "cannot create", temporary, errno);
    const char* failed = nullptr;
    if (!WriteAll(file.Get(), bytes)) {
        failed = "cannot write";
    } else if (::fchmod(file.Get(), mode) != 0) {
        failed = "cannot set the mode of";
    } else if (::fsync(file.Get()) != 0) {
        failed = "cannot sync";
    } else if (!file.Close()) {
        failed = "cannot close";
    } else if (::rename(temporary.c_str(), path.c_str()) != 0) {
        failed = "cannot rename";
    }
    if (failed) {
        // The cause is saved before unlink, which could overwrite errno.
        const int cause = errno;
        ::unlink(temporary.c_str());
        return Fail(error, failed, temporary, cause);
    }
    // Syncing the directory makes the rename last; a failure here leaves the new file already in
    // place.
    if (::fsync(directory.Get()) != 0)
        return Fail(error, "replaced the file, but cannot sync directory", directoryPath, errno);
    return true;
}

}  // namespace platform
