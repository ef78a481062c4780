#include "quarn/script/output_tracker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/file_descriptor.h"
#include "platform/replace_file.h"
#include "quarn/script/beneath_root.h"
#include "quarn/script/file_replacement.h"
#include "quarn/script/name_list.h"
#include "quarn/script/output_path.h"
#include "quarn/services/file_fault.h"
#include "quarn/services/html_root.h"
#include "quarn/services/messages.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "shared/read_only_file.h"

namespace {

using platform::UniqueFd;

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBannerRule = "+++++++++++++++++++++++++++++++++++++";
// The four empty lines that end a section.
constexpr std::string_view kSectionEnd = "\r\n\r\n\r\n\r\n";
// How much of a temporary listing is read, and of a section held, before it goes on.
constexpr std::size_t kListingPiece = 65536;
// The mode of a list file made anew.
constexpr mode_t kListMode = 0644;

// Appends to a file in pieces; the first piece opens it, created when missing. A failed write
// cuts the file back to its length before the first piece.
class PieceAppender {
public:
    explicit PieceAppender(std::string path) : m_strPath(std::move(path)) {}

    bool Append(std::string_view bytes) {
        if (!m_fd && !Open()) return false;
        if (platform::WriteAll(m_fd.Get(), bytes)) return true;
        CutBack();
        return false;
    }
    // False when the close fails.
    bool Close() { return m_fd.Close(); }
    // Puts the file back as it was before the first piece: cut to its old length, or removed
    // when the first piece made it.
    void Undo() {
        if (!m_fd) return;
        CutBack();
        m_fd.Close();
        if (m_bCreated) ::unlink(m_strPath.c_str());
    }

private:
    bool Open() {
        m_fd = UniqueFd(
            ::open(m_strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666));
        m_bCreated = static_cast<bool>(m_fd);
        if (!m_fd && errno == EEXIST)
            m_fd = UniqueFd(
                ::open(m_strPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
        if (!m_fd) return false;
        struct stat before {};
        if (::fstat(m_fd.Get(), &before) != 0) return false;
        m_bRegular = S_ISREG(before.st_mode);
        m_nOldSize = before.st_size;
        return true;
    }
    void CutBack() {
        if (m_bRegular) (void)::ftruncate(m_fd.Get(), m_nOldSize);
    }

    std::string m_strPath;
    UniqueFd m_fd;
    bool m_bCreated = false;
    bool m_bRegular = false;
    off_t m_nOldSize = 0;
};

// `text` with its last line ended, so that what is added next starts a line of its own.
void EndLastLine(std::string& text) {
    if (!text.empty() && text.back() != '\n') text += kLineEnd;
}

// The entries (names with CR LF) of the list text `text`.
std::vector<std::string> EntriesOf(std::string_view text) {
    std::vector<std::string> entries;
    for (const std::string_view line : TrimmedLines(text))
        entries.push_back(ListEntry(line));
    return entries;
}

// A deletion below the root that failed: the name (below the root) of what stays, and the
// system's reason; `cause` 0 when none failed.
struct Deletion {
    int cause = 0;
    std::string name;
};

// Deletes every entry of the open directory `dirFd` (named `dirName` below the root) that is not
// a directory, except the files that `keep` names. Links go as entries. The first that stays.
Deletion DeleteDirFiles(int dirFd, const std::string& dirName, const NameSet& keep) {
    const int streamFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (streamFd < 0) return {errno, dirName};
    DIR* stream = ::fdopendir(streamFd);
    if (!stream) {
        const int cause = errno;
        ::close(streamFd);
        return {cause, dirName};
    }
    std::vector<std::string> doomed;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view entryName = entry->d_name;
        if (entryName == "." || entryName == "..") continue;
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode) || keep.count(dirName + "/" + entry->d_name)) continue;
        doomed.emplace_back(entryName);
    }
    ::closedir(stream);
    Deletion first;
    for (const std::string& entryName : doomed)
        if (::unlinkat(dirFd, entryName.c_str(), 0) != 0 && errno != ENOENT && first.cause == 0)
            first = {errno, dirName + "/" + entryName};
    return first;
}

// Removes the stale directory `name` below `root`: its plain files (but those in `keep`), then
// the directory itself when that left it empty. A link in its place goes as an entry. The first
// deletion that failed; a directory that still holds what was kept, or directories, stays
// without a failure.
Deletion RemoveDirBeneath(int root, const std::string& name, const NameSet& keep) {
    const auto [dir, leaf] = SplitLast(name);
    const UniqueFd parent = OpenDirBeneath(root, dir);
    if (!parent) return {};
    struct stat info {};
    if (::fstatat(parent.Get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {};
    if (S_ISLNK(info.st_mode)) {
        if (::unlinkat(parent.Get(), leaf.c_str(), 0) != 0 && errno != ENOENT) return {errno, name};
        return {};
    }
    if (!S_ISDIR(info.st_mode)) return {};
    if (const UniqueFd self(
            ::openat(parent.Get(), leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        self) {
        if (Deletion failed = DeleteDirFiles(self.Get(), name, keep); failed.cause != 0)
            return failed;
    }
    if (::unlinkat(parent.Get(), leaf.c_str(), AT_REMOVEDIR) == 0) return {};
    const int cause = errno;
    return cause == ENOENT || cause == ENOTEMPTY || cause == EEXIST ? Deletion{}
                                                                    : Deletion{cause, name};
}

// One kind of output (files or directories) in the pending list and in the last complete one.
struct ListComparison {
    NameSet current;          // the names of the pending list
    bool hasPending = false;  // a pending list exists
    // The names of the complete list that the pending one no longer holds and that may be
    // touched under the root, in list order; none without a pending list.
    std::vector<std::string> stale;
};

// False when either list is there but cannot be read; a missing complete list is an empty one.
bool CompareLists(const std::string& pendingPath, const std::string& completePath,
                  ListComparison& result) {
    std::string pending;
    std::string complete;
    const ListFileRead pendingRead = ReadListFile(pendingPath, pending);
    const ListFileRead completeRead = ReadListFile(completePath, complete);
    if (pendingRead == ListFileRead::kFailed || completeRead == ListFileRead::kFailed) return false;
    result.current = NameKeys(pending);
    result.hasPending = pendingRead == ListFileRead::kRead;
    if (result.hasPending) result.stale = StaleNames(complete, result.current);
    return true;
}

// Turns the text of a temporary listing into the body of its section: each line that holds more
// than white space, without its trailing white space, ended by CR LF. Text goes on as it comes;
// only a run of white space is held back until what follows shows whether it trails its line.
// A body that would pass `room` bytes is cut there, its last line ended and `closingLine` added;
// with `closeAtEnd` (the listing itself was cut) the closing line ends a body that fits.
class ListingLines {
public:
    ListingLines(std::string& out, std::size_t room, std::string closingLine, bool closeAtEnd)
        : m_out(out),
          m_nRoom(room),
          m_strClosingLine(std::move(closingLine)),
          m_bCloseAtEnd(closeAtEnd) {}

    void Add(std::string_view text) {
        while (!m_bCut) {
            const std::size_t lf = text.find('\n');
            AddToLine(text.substr(0, lf));
            if (lf == std::string_view::npos) return;
            EndLine();
            text.remove_prefix(lf + 1);
        }
    }
    // A last line needs no LF.
    void Finish() {
        EndLine();
        if (m_bCloseAtEnd && !m_bCut) {
            m_out.append(m_strClosingLine);
            m_bCut = true;
        }
    }
    // The limit was reached, or the body closed: nothing more is taken.
    bool Cut() const { return m_bCut; }

private:
    void AddToLine(std::string_view part) {
        const std::size_t last = part.find_last_not_of(kTrailingSpace);
        if (last == std::string_view::npos) {
            m_strBlanks.append(part);
            return;
        }
        Emit(m_strBlanks);
        Emit(part.substr(0, last + 1));
        m_strBlanks.assign(part.substr(last + 1));
        m_bContent = true;
    }
    void EndLine() {
        if (m_bContent) Emit(kLineEnd);
        m_bContent = false;
        m_strBlanks.clear();
    }
    void Emit(std::string_view bytes) {
        if (m_bCut) return;
        if (bytes.size() <= m_nRoom) {
            m_out.append(bytes);
            m_nRoom -= bytes.size();
            return;
        }
        // What fits, without white space that would trail the cut line.
        std::string_view fits = bytes.substr(0, m_nRoom);
        const std::size_t last = fits.find_last_not_of(kTrailingSpace);
        fits = last == std::string_view::npos ? std::string_view() : fits.substr(0, last + 1);
        m_out.append(fits);
        if (m_bContent || !fits.empty()) m_out.append(kLineEnd);
        m_out.append(m_strClosingLine);
        m_nRoom = 0;
        m_bCut = true;
    }

    static constexpr std::string_view kTrailingSpace = " \t\r\v\f";
    std::string& m_out;
    std::string m_strBlanks;  // white space after the line's last content so far
    bool m_bContent = false;  // the line has content
    bool m_bCut = false;
    std::size_t m_nRoom;  // bytes the body may still take
    std::string m_strClosingLine;
    bool m_bCloseAtEnd;
};

// Appends `section` and then the body made of `listing` to `out`, in pieces, the body cut as
// `lines` cuts it. False when the listing cannot be read, memory runs out or `out` cannot be
// written; `out` is then as it was.
bool CopyListing(const CReadOnlyFile& listing, ListingLines& lines, std::string& section,
                 PieceAppender& out) {
    try {
        char chunk[kListingPiece];
        for (;;) {
            const ssize_t got = listing.Read(chunk, sizeof chunk);
            if (got < 0) {
                out.Undo();
                return false;
            }
            if (got == 0) break;
            lines.Add(std::string_view(chunk, static_cast<std::size_t>(got)));
            if (section.size() >= kListingPiece) {
                if (!out.Append(section)) return false;
                section.clear();
            }
            // The rest of a cut listing is never read.
            if (lines.Cut()) break;
        }
        lines.Finish();
        section.append(kSectionEnd);
    } catch (const std::bad_alloc&) {
        out.Undo();
        return false;
    } catch (const std::length_error&) {
        out.Undo();
        return false;
    }
    return out.Append(section);
}

std::string LocalRunDate() {
    const std::time_t now = platform::CurrentTime();
    std::tm local{};
    ::localtime_r(&now, &local);
    // What "%x at %X" gives in the C locale; the process locale must not change the listing.
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%m/%d/%y at %H:%M:%S", &local);
    return std::string(text, length);
}

}  // namespace

COutputTracker::COutputTracker(std::string projectDir) : m_strProjectDir(std::move(projectDir)) {}

std::string COutputTracker::ListingName(int level) {
    return "lt" + std::to_string(level);
}

std::string COutputTracker::Resolve(std::string_view name) const {
    return PathBelowRoot(m_strProjectDir, name);
}

int COutputTracker::Fail(int messageNumber) {
    m_strMessage = LoadMessage(messageNumber);
    return 0;
}

std::string COutputTracker::FileFault(const std::string& file, std::string_view done, int cause,
                                      int number) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    return LoadMessage(number) + " " +
           FileFaultText("file", ec ? file : absolute.lexically_normal().string(), done,
                         ReasonInWords(cause));
}

int COutputTracker::FailOnFile(const std::string& file, std::string_view done, int cause) {
    m_strMessage = FileFault(file, done, cause);
    return 0;
}

int COutputTracker::ReadList(const std::string& file, std::string& text, bool* present) {
    const ListFileRead read = ReadListFile(file, text);
    if (present) *present = read == ListFileRead::kRead;
    if (read != ListFileRead::kFailed) return 1;
    int cause = errno;
    // A list whose name is taken by something else than a file says so, not a stale errno.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        cause = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return FailOnFile(file, "read", cause);
}

int COutputTracker::ReplaceList(const std::string& file, std::string_view bytes) {
    if (platform::ReplaceFile(file, bytes, kListMode, platform::AtLink::kReplace, nullptr))
        return 1;
    return FailOnFile(file, "written", errno);
}

int COutputTracker::AddToList(std::span<const std::string> list, const std::string& file) {
    std::string text;
    bool present = false;
    if (!ReadList(file, text, &present)) return 0;
    NameSet known = NameKeys(text);
    std::string newEntries;
    for (const std::string& entry : list) {
        const std::string_view name = TrimTrailingSpace(entry);
        if (!name.empty() && known.insert(NameKey(name)).second) newEntries += entry;
    }
    if (newEntries.empty() && present) return 1;
    EndLastLine(text);
    text += newEntries;
    return ReplaceList(file, text);
}

int COutputTracker::StartLists() {
    if (!DropPendingLists()) return 0;
    const std::string listing = Resolve(kRunListing);
    if (!RemoveIfPresent(listing)) return FailOnFile(listing, "removed", errno);
    g_settings.Set(g_strProject.Get(), project_key::htmltop, "");
    return 1;
}

int COutputTracker::DropPendingLists() {
    for (const std::string_view list : {kFilesPending, kDirsPending}) {
        const std::string file = Resolve(list);
        if (!RemoveIfPresent(file)) return FailOnFile(file, "removed", errno);
    }
    return 1;
}

int COutputTracker::RotateLogs() {
    struct Rotation {
        std::string_view pending, current, previous;
    };
    const Rotation rotations[] = {
        {kFilesPending, kFilesList, kFilesPrevious},
        {kDirsPending, kDirsList, kDirsPrevious},
    };
    // The complete list is copied, not moved, to the previous one, and the pending list takes its
    // place by one rename, last: a step that fails leaves each complete list whole, old or new.
    for (const Rotation& rotation : rotations) {
        const std::string pending = Resolve(rotation.pending);
        struct stat info {};
        if (::lstat(pending.c_str(), &info) != 0) continue;
        const std::string current = Resolve(rotation.current);
        const std::string previous = Resolve(rotation.previous);
        std::string text;
        bool present = false;
        if (!ReadList(current, text, &present)) return 0;
        const bool copied = present ? platform::ReplaceFile(previous, text, kListMode,
                                                            platform::AtLink::kReplace, nullptr)
                                    : RemoveIfPresent(previous);
        if (!copied) return FailOnFile(previous, "replaced", errno);
        if (::rename(pending.c_str(), current.c_str()) != 0) {
            return FailOnFile(current, "replaced", errno);
        }
    }
    return 1;
}

ListingBudget COutputTracker::ListingLeft(std::size_t limit) const {
    ListingBudget budget{.limit = limit, .room = limit};
    struct stat info {};
    if (::stat(Resolve(kRunListing).c_str(), &info) != 0) return budget;
    const auto size = static_cast<std::size_t>(info.st_size);
    budget.room = size < limit ? limit - size : 0;
    budget.closed = size >= limit;
    return budget;
}

int COutputTracker::AppendListing(std::string_view scriptPath, std::string_view listingPath,
                                  bool succeeded, ListingBudget& budget, bool listingCut) {
    // The temporary listing holds every page of the run, so it is copied through in pieces
    // instead of being read whole.
    const std::string listingFile = Resolve(listingPath);
    const CReadOnlyFile listing(listingFile);
    struct stat info {};
    if (!listing.IsRegularFile(info)) return FailOnFile(listingFile, "read", errno);

    std::string section;
    section.append(kBannerRule).append(kLineEnd);
    section.append("+ Quarn Scripter Output Listing").append(kLineEnd);
    section.append("+ Script file: ").append(scriptPath).append(kLineEnd);
    section.append("+ Run date: ").append(LocalRunDate()).append(kLineEnd);
    section.append("+ Execution terminated with")
        .append(succeeded ? "out" : "")
        .append(" errors.")
        .append(kLineEnd);
    section.append(kBannerRule).append(kLineEnd);
    for (int i = 0; i < 3; ++i)
        section.append(kLineEnd);

    const std::string runListingFile = Resolve(kRunListing);
    const std::size_t room = ListingLeft(budget.limit).room;
    const std::string closingLine = budget.closed ? "" : CListingArchive::CutLine(budget.limit);
    PieceAppender runListing(runListingFile);
    bool written = true;
    if (section.size() + kSectionEnd.size() > room) {
        // No room for the frame: the section is left out, and the job's listing closed.
        written = closingLine.empty() || runListing.Append(closingLine);
        budget.closed = true;
    } else {
        ListingLines lines(section, room - section.size() - kSectionEnd.size(), closingLine,
                           listingCut);
        written = CopyListing(listing, lines, section, runListing);
        if (lines.Cut()) budget.closed = true;
    }
    // Once the run listing is closed, nothing more is listed.
    if (budget.closed) budget.room = 0;
    if (!written || !runListing.Close()) return FailOnFile(runListingFile, "written", errno);
    // A listing left behind is harmless: the next run at this level recreates it empty.
    RemoveIfPresent(listingFile);
    return 1;
}

int COutputTracker::WriteList(std::span<const std::string> list, std::string_view path) {
    return AddToList(list, Resolve(path));
}

int COutputTracker::RemoveFromList(std::string_view name, std::string_view path) {
    const std::string file = Resolve(path);
    std::string text;
    if (!ReadList(file, text)) return 0;
    const std::string key = NameKey(TrimTrailingSpace(name));
    std::string kept;
    bool removed = false;
    for (const std::string_view line : TrimmedLines(text)) {
        if (NameKey(line) == key) {
            removed = true;
        } else {
            kept.append(line).append(kLineEnd);
        }
    }
    if (!removed) return 1;
    if (kept.empty()) return RemoveIfPresent(file) ? 1 : FailOnFile(file, "removed", errno);
    return ReplaceList(file, kept);
}

int COutputTracker::KeepCompleteLists() {
    for (const auto& [complete, pending] :
         {std::pair(kFilesList, kFilesPending), std::pair(kDirsList, kDirsPending)}) {
        const std::string file = Resolve(complete);
        std::string text;
        if (!ReadList(file, text)) return 0;
        if (!AddToList(EntriesOf(text), Resolve(pending))) return 0;
    }
    return 1;
}

int COutputTracker::DeleteStaleOutput() {
    ListComparison files;
    if (!CompareLists(Resolve(kFilesPending), Resolve(kFilesList), files)) return Fail(89);
    ListComparison dirs;
    if (!CompareLists(Resolve(kDirsPending), Resolve(kDirsList), dirs)) return Fail(89);
    if (files.stale.empty() && dirs.stale.empty()) return 1;
    const std::string rootPath = HtmlRootDirectory(m_strProjectDir);
    const UniqueFd root = OpenDirectory(rootPath);
    if (!root) return Fail(94);
    // Every deletion is tried; the first that failed is named.
    Deletion first;
    const auto note = [&first](Deletion deletion) {
        if (first.cause == 0) first = std::move(deletion);
    };
    for (const std::string& name : files.stale)
        if (const int cause = DeleteFileBeneath(root.Get(), name); cause != 0) note({cause, name});
    // Last listed first: a directory is listed before the subdirectories made in it.
    for (auto it = dirs.stale.rbegin(); it != dirs.stale.rend(); ++it)
        note(RemoveDirBeneath(root.Get(), *it, files.current));
    if (first.cause == 0) return 1;
    return FailOnFile(rootPath + "/" + first.name, "deleted", first.cause);
}

int COutputTracker::FinishRun(const RunRecord& run) {
    bool ok = true;
    std::string firstMessage;
    const auto note = [&](int result) {
        if (!result && ok) {
            ok = false;
            firstMessage = m_strMessage;
        }
    };
    if (run.listing) {
        ListingBudget own = ListingLeft(ListingBudget::kDefaultLimit);
        note(AppendListing(run.scriptPath, ListingName(run.level), run.succeeded,
                           run.listingBudget ? *run.listingBudget : own, run.listingCut));
    } else {
        RemoveIfPresent(Resolve(ListingName(run.level)));
    }
    if (run.level > 0 || (ok && run.succeeded)) {
        note(WriteList(run.genFiles, kFilesPending));
        note(WriteList(run.genDirs, kDirsPending));
        if (run.cutShort || !run.succeeded) note(KeepCompleteLists());
    }
    if (run.level == 0) {
        if (ok && run.succeeded && g_settings.Get(g_strProject.Get(), project_key::delh) != 0)
            note(DeleteStaleOutput());
        if (ok && run.succeeded) {
            note(RotateLogs());
        } else {
            note(DropPendingLists());
        }
    }
    if (!ok) m_strMessage = firstMessage;
    return ok ? 1 : 0;
}
