/*
 * Carries out the script built-ins that write output below the HTML root: html pages, recorded and
 * unrecorded directories, file copies, file queries and the root setting itself. Each Execute
 * checks its argument count and evaluates its arguments through the interpreter, whose
 * m_strMessage holds each string result and later any error text. The html, directory, mkldir and
 * filelink built-ins check their output names before touching the disk. Writes that count as
 * changes go through a CChangeRecord: it is recorded on the change list before the output is made
 * and confirmed into the interpreter's changed list afterwards. For directories and file links, an
 * output found unchanged is recorded only when ResetUploadSet() holds.
 */
#include "quarn/script/functions/output_functions.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "quarn/script/change_lists.h"
#include "quarn/script/file_replacement.h"
#include "quarn/script/functions/function_support.h"
#include "quarn/script/name_list.h"
#include "quarn/script/output_change.h"
#include "quarn/script/output_guards.h"
#include "quarn/script/output_path.h"
#include "quarn/script/output_root.h"
#include "quarn/script/output_tracker.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "shared/output_buffer.h"
#include "shared/read_only_file.h"

using namespace script_functions;

namespace {

// Bytes read from each side on every FilesEqual pass; both buffers live on the stack of the call.
constexpr std::size_t kCompareChunk = 2048;
// Buffer size for CopyFile's read-write loop, held on the stack of each call.
constexpr std::size_t kCopyChunk = 65536;

// mkldir's names: no leading '.' at all.
std::optional<std::string> CheckedLocalDirName(std::string_view name) {
    // The leading-dot check runs on the name as given, before normalisation, so both ".hidden" and
    // "./d" are refused here, while &directory accepts ".hidden".
    if (name.starts_with('.')) return std::nullopt;
    return NormaliseOutputName(name);
}

// kFound means the directory was already there and kMade that this call created it; callers treat
// the two differently only in their change bookkeeping.
enum class DirectoryMade { kFailed, kFound, kMade };

// Makes the directory `normal` (one level) below the HTML root unless it is there already. A
// directory it would land in outside the root, through a link, is refused with ERROR 95, and one
// that is not a directory afterwards with ERROR 122. A `change` is recorded before the directory
// is made; when that fails, the directory is not made.
DirectoryMade MakeDirectoryBelowRoot(CScriptInterpreter& interp, const std::string& normal,
                                     CChangeRecord* change = nullptr) {
    std::string root;
    OutputPlace place;
    if (!PlaceBelowHtmlRoot(interp, normal, 122, root, place)) return DirectoryMade::kFailed;
    PlaceResult found = interp.m_outputRoot.DirectoryAt(root, place);
    if (found == PlaceResult::kPlaced) return DirectoryMade::kFound;
    if (found == PlaceResult::kNoDirectory) {
        // The change goes on record before mkdirat, so a change list that cannot be written leaves
        // the file system untouched, and the record's message becomes the run's error.
        if (change && !change->Record()) {
            interp.m_strMessage = change->Message();
            return DirectoryMade::kFailed;
        }
        ::mkdirat(place.dir, place.name.c_str(), 0777);
        found = interp.m_outputRoot.DirectoryAt(root, place);
        if (found == PlaceResult::kPlaced) return DirectoryMade::kMade;
    }
    // Only a place outside the root gives 95; a missing parent, a plain file in the way, a failed
    // mkdirat or any other outcome gives 122.
    Fail(interp, found == PlaceResult::kOutside ? 95 : 122);
    return DirectoryMade::kFailed;
}

void ApplyHtmlFlags(CScriptInterpreter& interp, int flags) {
    // Strip mode (2) is tested first, so setting both cr2br and cr2brstrip gives stripping. With
    // neither set, m_nLineMode keeps the 0 that CFnHtml::Execute set. Entity mode follows the
    // hiascii bit alone.
    if (flags & CFnHtml::kCr2BrStrip) {
        interp.m_nLineMode = 2;
    } else if (flags & CFnHtml::kCr2Br) {
        interp.m_nLineMode = 1;
    }
    interp.m_bEntities = (flags & CFnHtml::kHiAscii) ? 1 : 0;
}

// Streams `source` into a CFileReplacement for the target in kCopyChunk pieces until a zero-length
// read. Any read or write failure returns before Commit, so only a fully copied replacement is
// ever committed.
bool CopyFile(const CReadOnlyFile& source, const OutputPlace& target) {
    CFileReplacement replacement(target.dir, target.name);
    if (!replacement.Open()) return false;
    char chunk[kCopyChunk];
    for (;;) {
        const ssize_t got = source.Read(chunk, sizeof chunk);
        if (got < 0) return false;
        if (got == 0) break;
        if (!replacement.Write(std::string_view(chunk, static_cast<std::size_t>(got))))
            return false;
    }
    return replacement.Commit();
}

std::string FormatLocalTime(const struct timespec& time) {
    std::tm local{};
    char text[64];
    std::size_t length = 0;
    // If localtime_r fails, length stays 0 and the result is empty. On success the format gives 19
    // characters, such as "2026-01-02 03:04:05", well inside the 64-byte buffer.
    if (localtime_r(&time.tv_sec, &local) != nullptr) {
        length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return std::string(text, length);
}

// The creation time where the file system records one, else the last modification, which is
// the nearest moment known not to come before it.
struct timespec CreationTime(const std::string& path, const struct stat& info) {
    // statx with flags 0 follows links, as the caller's stat does, so both describe the same file.
    // A file system without birth times leaves STATX_BTIME out of stx_mask, and the modification
    // time is used instead.
    struct statx extended {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &extended) == 0 &&
        (extended.stx_mask & STATX_BTIME)) {
        return {static_cast<time_t>(extended.stx_btime.tv_sec),
                static_cast<long>(extended.stx_btime.tv_nsec)};
    }
    return info.st_mtim;
}

// The attribute byte: 1 read-only (no write permission for the owner), 2 hidden (a name that
// starts with '.'), 16 directory, 32 archive (every other file).
int AttributeByte(std::string_view path, const struct stat& info) {
    int attributes = S_ISDIR(info.st_mode) ? 16 : 32;
    if (!(info.st_mode & S_IWUSR)) attributes |= 1;
    const std::size_t slash = path.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // For "sub/.hidden" the base is ".hidden" and the byte is 32 | 2 = 34, while a read-only plain
    // file gives 32 | 1 = 33. The names "." and ".." themselves are not marked hidden.
    if (base.starts_with('.') && base != "." && base != "..") attributes |= 2;
    return attributes;
}

}  // namespace

// Takes the page name and optional flags, runs the following block with its output held in a
// buffer, compacts the buffer by the flags and hands it to StorePage. On success it returns the
// block's own result, so a &return inside the block still stores the page before ending the run.
ScriptResult CFnHtml::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 2)) return script_result::kFailed;
    // The guard is built before the modes are cleared, so the line and entity modes of an
    // enclosing page come back once this page ends.
    const OutputModesGuard modes(interp);
    // Starting from 0 keeps a nested page from inheriting its parent's cr2br or hiascii settings.
    interp.m_nLineMode = 0;
    interp.m_bEntities = 0;
    int flags = 0;
    if (interp.m_nArgCount == 2) {
        if (!EvalIntArg(interp, Arg(interp, 1), flags)) return script_result::kFailed;
        ApplyHtmlFlags(interp, flags);
    }
    if (!interp.EvalStringArg(Arg(interp, 0))) return script_result::kFailed;
    const std::string_view expanded = interp.m_strMessage;
    // Leading whitespace is dropped before the name check. A name made only of whitespace makes
    // find_first_not_of return npos, std::min turns that into size(), and the empty remainder is
    // refused with 95.
    const std::string name(
        expanded.substr(std::min(expanded.find_first_not_of(" \t\r\n\v\f"), expanded.size())));
    const std::optional<std::string> normal = CheckedOutputName(name);
    if (!normal) return Fail(interp, 95);

    const std::string project = g_strProject.Get();
    // Only a page stored while htmltop is empty sets it, and it stores the normalised form, e.g.
    // "sub\first.html" becomes "sub/first.html".
    if (g_settings.Get(project, project_key::htmltop).empty()) {
        g_settings.Set(project, project_key::htmltop, *normal);
    }
    // The name joins the generated list before anything is written, so a page that later fails to
    // store is still listed there.
    interp.m_astrGenFiles.push_back(ListEntry(*normal));
    // The listing shows the trimmed name as written, backslashes included, not the normalised one.
    interp.WriteList("Generating " + Quoted(name) + " HTML file.\r\n");

    COutputBuffer buffer;
    ScriptResult result;
    {
        // Output goes into `buffer` only while this guard lives. Leaving the scope, including the
        // early return when no block opener follows, restores the previous output before the page
        // is stored.
        const OpenOutputGuard output(interp, buffer);
        if (!interp.ExpectBlockOpen()) return script_result::kFailed;
        result = RunClosedBlock(interp);
    }
    // A failed block stores nothing and adds no change entry.
    if (result == script_result::kFailed) return script_result::kFailed;
    CompactPage(buffer, flags);

    // StorePage is handed m_strMessage. For the not-recorded and not-written cases no code is set
    // here, and the call fails with whatever that message then holds.
    switch (StorePage(interp.m_outputRoot, interp.HtmlRootDir(), *normal, buffer.GetWrittenText(),
                      interp.m_changeLists, interp.m_astrChgFiles, interp.m_strMessage)) {
        case PageStore::kStored:
            interp.WriteList("HTML file " + Quoted(name) + " closed\r\n");
            return result;
        case PageStore::kOutside:
            return Fail(interp, 95);
        case PageStore::kRootUnusable:
            return Fail(interp, 94);
        case PageStore::kNotRecorded:
        case PageStore::kNotWritten:
            break;
    }
    return script_result::kFailed;
}

// Makes a recorded directory below the root. genDirs gets every accepted name, but chgDirs gets it
// only when the directory was made, or when ResetUploadSet() marks existing outputs as changed.
ScriptResult CFnDirectory::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 1)) return script_result::kFailed;
    if (!interp.EvalStringArg(Arg(interp, 0))) return script_result::kFailed;
    const std::string name = interp.m_strMessage;
    const std::optional<std::string> normal = CheckedOutputName(name);
    if (!normal) return Fail(interp, 95);
    interp.m_astrGenDirs.push_back(ListEntry(*normal));
    interp.WriteList("Creating " + Quoted(name) + "  directory.\r\n");

    CChangeRecord change(interp.m_changeLists, COutputTracker::kDirsChanged, *normal);
    const DirectoryMade made = MakeDirectoryBelowRoot(interp, *normal, &change);
    if (made == DirectoryMade::kFailed) return script_result::kFailed;
    // An existing directory had no change recorded inside MakeDirectoryBelowRoot. It is recorded
    // here only when the reset applies; otherwise the call ends without touching chgDirs.
    if (made == DirectoryMade::kFound) {
        if (!ResetUploadSet()) return script_result::kDone;
        if (!change.Record()) {
            interp.m_strMessage = change.Message();
            return script_result::kFailed;
        }
    }
    // Reached for kMade, whose change was recorded before mkdirat, and for kFound under the reset.
    change.Confirm(interp.m_astrChgDirs);
    return script_result::kDone;
}

// Follows the same placement rules as &directory, but keeps no change record and adds no list
// entries; an existing directory is accepted silently.
ScriptResult CFnMkldir::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 1)) return script_result::kFailed;
    if (!interp.EvalStringArg(Arg(interp, 0))) return script_result::kFailed;
    const std::optional<std::string> normal = CheckedLocalDirName(interp.m_strMessage);
    if (!normal) return Fail(interp, 95);
    if (MakeDirectoryBelowRoot(interp, *normal) == DirectoryMade::kFailed)
        return script_result::kFailed;
    return script_result::kDone;
}

// Two files are equal only when both are regular files of the same size with the same bytes,
// compared kCompareChunk bytes at a time; two empty files compare equal on the first zero-length
// read. A missing file, a directory or a failed read gives false, which callers treat as changed.
bool CFnFilelink::FilesEqual(const CReadOnlyFile& a, const CReadOnlyFile& b) {
    struct stat infoA {};
    struct stat infoB {};
    if (!a.IsRegularFile(infoA) || !b.IsRegularFile(infoB)) return false;
    if (infoA.st_size != infoB.st_size) return false;
    char chunkA[kCompareChunk];
    char chunkB[kCompareChunk];
    for (;;) {
        const ssize_t gotA = a.Read(chunkA, sizeof chunkA);
        const ssize_t gotB = b.Read(chunkB, sizeof chunkB);
        if (gotA < 0 || gotB < 0 || gotA != gotB) return false;
        if (gotA == 0) return true;
        if (std::memcmp(chunkA, chunkB, static_cast<std::size_t>(gotA)) != 0) return false;
    }
}

// Copies a source file to a checked name below the root, skipping the copy when the bytes already
// match. Only the target name is checked: the source is resolved by PathBelowRoot, and an absolute
// source path is accepted.
ScriptResult CFnFilelink::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 2, 2)) return script_result::kFailed;
    if (!interp.EvalStringArg(Arg(interp, 0))) return script_result::kFailed;
    const std::string sourceName = interp.m_strMessage;
    if (!interp.EvalStringArg(Arg(interp, 1))) return script_result::kFailed;
    const std::string targetName = interp.m_strMessage;
    const std::optional<std::string> normal = CheckedOutputName(targetName);
    if (!normal) return Fail(interp, 95);
    interp.m_astrGenFiles.push_back(ListEntry(*normal));

    std::string root;
    if (!OpenHtmlRoot(interp, root)) return script_result::kFailed;
    OutputPlace target;
    const PlaceResult placed = interp.m_outputRoot.Place(root, *normal, target);
    // The checks run in this order: a target outside the root (95), then a source that is not a
    // regular file (11), then a missing target directory (12).
    if (placed == PlaceResult::kOutside) return Fail(interp, 95);
    const std::string sourcePath = PathBelowRoot(root, sourceName);
    const CReadOnlyFile source(sourcePath);
    struct stat sourceInfo {};
    if (!source.IsRegularFile(sourceInfo)) return Fail(interp, 11);
    if (placed == PlaceResult::kNoDirectory) return Fail(interp, 12);

    // Copying a file onto itself would truncate it before reading it.
    struct stat targetInfo {};
    // fstatat with flags 0 follows links, so a target that is a link to the source is also caught
    // as the same file.
    const bool sameFile = ::fstatat(target.dir, target.name.c_str(), &targetInfo, 0) == 0 &&
                          targetInfo.st_dev == sourceInfo.st_dev &&
                          targetInfo.st_ino == sourceInfo.st_ino;
    // FilesEqual gets freshly opened handles, so `source` is still unread when CopyFile reads it.
    // A missing target compares unequal and counts as changed.
    const bool changed =
        !sameFile && !FilesEqual(CReadOnlyFile(sourcePath), CReadOnlyFile(target.dir, target.name));
    // With the reset set, an unchanged target is still recorded and confirmed even though nothing
    // is copied; for a file linked onto itself this records the change without rewriting it.
    if (changed || ResetUploadSet()) {
        CChangeRecord change(interp.m_changeLists, COutputTracker::kFilesChanged, *normal);
        if (!change.Record()) {
            interp.m_strMessage = change.Message();
            return script_result::kFailed;
        }
        // A copy that fails after Record ends the call before Confirm, so chgFiles does not get
        // the name.
        if (changed && !CopyFile(source, target)) return Fail(interp, 12);
        change.Confirm(interp.m_astrChgFiles);
    }
    interp.WriteList(targetName + " linked.");
    return script_result::kDone;
}

// Stores one fact about a file into the variable named by the first argument. The fact is
// existence as "1" or "0", a time as local "YYYY-MM-DD HH:MM:SS", the size in bytes or the
// attribute byte; the code defaults to kExist.
ScriptResult CFnFiletest::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 2, 3)) return script_result::kFailed;
    if (!interp.EvalStringArg(Arg(interp, 1))) return script_result::kFailed;
    const std::string fileName = interp.m_strMessage;
    int code = kExist;
    if (interp.m_nArgCount == 3 && !EvalIntArg(interp, Arg(interp, 2), code)) {
        return script_result::kFailed;
    }
    std::string root;
    if (!OpenHtmlRoot(interp, root)) return script_result::kFailed;
    const std::string path = PathBelowRoot(root, fileName);

    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    std::string value;
    if (code == kExist) {
        value = exists ? "1" : "0";
    } else if (!exists) {
        return Fail(interp, 89);
    } else if (code == kCtime) {
        value = FormatLocalTime(CreationTime(path, info));
    } else if (code == kMtime) {
        value = FormatLocalTime(info.st_mtim);
    } else if (code == kAtime) {
        value = FormatLocalTime(info.st_atim);
    } else if (code == kFsize) {
        value = std::to_string(static_cast<long long>(info.st_size));
    } else if (code == kFattr) {
        value = std::to_string(AttributeByte(path, info));
    } else {
        return Fail(interp, 123);
    }
    // SetVariable's result becomes the call's result, so an undefined variable fails only after
    // the file has been examined.
    return interp.SetVariable(Arg(interp, 0), value);
}

ScriptResult CFnHtmlrootdir::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 1)) return script_result::kFailed;
    if (!interp.EvalStringArg(Arg(interp, 0))) return script_result::kFailed;
    const std::string path = interp.m_strMessage;
    // The listing line is written before the setting is stored, so it appears even when storing
    // fails.
    interp.WriteList("Root HTML directory set to: " + Quoted(path) + "\r\n");
    // Later calls would write below the old root while the run reports success.
    if (!g_settings.Set(g_strProject.Get(), project_key::roothtml, path)) {
        return Fail(interp, 67);
    }
    return script_result::kDone;
}
