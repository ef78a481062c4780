#pragma once
// Replaces a file's whole content so that a reader or a crash sees the old file or the new one,
// never a mix: the bytes go to a temporary "<file>.tmp.XXXXXX" beside it, are synced and renamed
// over it. A regular file replaced keeps its permission bits (0777), never its set-id or sticky
// bits, which must not pass to bytes the writer chose; a new file gets `newFileMode`.

#include <sys/types.h>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kReplaceTemporaryInfix = ".tmp.";
inline constexpr std::string_view kReplaceTemporarySuffix = "XXXXXX";

// What a symbolic link at the name means to a writer.
enum class AtLink {
    // The link is replaced by a new file; what it led to stays as it was (generated output).
    kReplace,
    // The file the link names is written and the link stays, as editors do (a user's document,
    // a settings file). A link to nothing creates the file it names.
    kWriteTarget,
};

// True on success. On failure `path` is as it was, no temporary is left, errno holds the cause
// and `error` (when given) says why; the one exception is a failing sync of the directory after the
// rename, where the new file is in place but may not survive a crash.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t newFileMode, AtLink atLink,
                 std::string* error);

// The name a chain of symbolic links starting at `path` ends at (`path` itself when it is no
// link, or names nothing). False with errno set (ELOOP for a loop) when a link cannot be read.
bool FollowLinks(const std::string& path, std::string& target);

// The directory part of `path` ("." for a bare name).
std::string DirectoryOf(const std::string& path);

}  // namespace platform
