/*
 * Keeps each change list's names in memory, keyed by file name, and adds a name by appending one
 * line to the file. CChangeRecord ties one append to one output write: Record must run before the
 * write and Confirm after it succeeds, and a record destroyed unconfirmed withdraws its name. Add
 * calls Refresh first, which reads the file again only when its device, inode or size differ from
 * what this object last saw.
 */
#include "quarn/script/change_lists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor.h"
#include "quarn/script/output_tracker.h"

// Always 0, so a failing path can return its result directly, with the reason in m_strMessage.
int CChangeLists::Fail(const std::string& file, std::string_view done, int cause) {
    m_strMessage = COutputTracker::FileFault(file, done, cause);
    return 0;
}

int CChangeLists::Refresh(const std::string& file, KnownList& known) {
    struct stat info {};
    // A missing file counts as an empty list that is not present, so the next Add creates it; any
    // other stat error fails the read.
    if (::stat(file.c_str(), &info) != 0) {
        if (errno != ENOENT) return Fail(file, "read", errno);
        known = KnownList{.valid = true, .names = {}};
        return 1;
    }
    // The cache holds only for the file this object read or wrote, at the size it left; the same
    // inode with another size, as after someone else's append, forces a fresh read.
    if (known.valid && known.present && known.device == info.st_dev && known.inode == info.st_ino &&
        known.size == info.st_size) {
        return 1;
    }
    // Cleared first, so a failed read below leaves the list to be read again on the next call.
    known.valid = false;
    if (!S_ISREG(info.st_mode)) return Fail(file, "read", S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    std::string text;
    if (ReadListFile(file, text) != ListFileRead::kRead) return Fail(file, "read", errno);
    // The size kept is the length of the text actually read, the text the names were built from.
    known = KnownList{.valid = true,
                      .present = true,
                      .device = info.st_dev,
                      .inode = info.st_ino,
                      .size = static_cast<off_t>(text.size()),
                      .names = NameKeys(text)};
    return 1;
}

int CChangeLists::Add(std::string_view listName, std::string_view normalName, bool& added) {
    added = false;
    const std::string file(listName);
    KnownList& known = m_lists[file];
    if (!Refresh(file, known)) return 0;
    std::string key = NameKey(normalName);
    // A name already listed is not appended again and `added` stays false, so the caller's record
    // will not withdraw it.
    if (known.names.count(key)) return 1;

    // Read and write: the last byte tells whether the list's last line has its line end.
    platform::UniqueFd list(
        ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666));
    // O_EXCL tells whether this call created the file, which decides below how a failed write is
    // undone.
    const bool created = static_cast<bool>(list);
    if (!list && errno == EEXIST)
        list = platform::UniqueFd(::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
    struct stat before {};
    if (!list || ::fstat(list.Get(), &before) != 0) {
        known.valid = false;
        return Fail(file, "written", errno);
    }
    std::string bytes;
    // A CR LF goes first only when the file's last byte is not LF, so the new name starts a line
    // of its own; an empty file or a failed pread adds nothing.
    char last = '\n';
    if (before.st_size > 0 && ::pread(list.Get(), &last, 1, before.st_size - 1) == 1 &&
        last != '\n') {
        bytes = "\r\n";
    }
    bytes += ListEntry(normalName);
    // Invalid until the write and the close both succeed, so any failure leaves the list to be
    // read again.
    known.valid = false;
    if (!platform::WriteAll(list.Get(), bytes)) {
        const int cause = errno;
        // A file this call made is removed; an existing one is cut back to its length before the
        // append.
        if (created) {
            ::unlink(file.c_str());
        } else {
            (void)::ftruncate(list.Get(), before.st_size);
        }
        return Fail(file, "written", cause);
    }
    if (!list.Close()) return Fail(file, "written", errno);
    // The names Refresh read carry over, and the new key is added below; the size is the old one
    // plus the bytes appended, e.g. 20 + 2 + the entry's length when a CR LF had to go first.
    known = KnownList{.valid = true,
                      .present = true,
                      .device = before.st_dev,
                      .inode = before.st_ino,
                      .size = before.st_size + static_cast<off_t>(bytes.size()),
                      .names = std::move(known.names)};
    known.names.insert(std::move(key));
    added = true;
    return 1;
}

void CChangeLists::Withdraw(std::string_view listName, std::string_view normalName) {
    COutputTracker(".").RemoveFromList(normalName, listName);
    // The list was rewritten outside this object, so its cached names are dropped.
    m_lists[std::string(listName)].valid = false;
}

CChangeRecord::CChangeRecord(CChangeLists& lists, std::string_view listName,
                             std::string_view normalName)
    : m_lists(lists), m_list(listName), m_strName(normalName) {}

CChangeRecord::~CChangeRecord() {
    // Only a name that Record added and Confirm did not keep is taken out again.
    if (m_bAdded) m_lists.Withdraw(m_list, m_strName);
}

bool CChangeRecord::Record() {
    return m_lists.Add(m_list, m_strName, m_bAdded) != 0;
}

void CChangeRecord::Confirm(std::vector<std::string>& changed) {
    // Cleared so the destructor leaves the name on the list.
    m_bAdded = false;
    changed.push_back(ListEntry(m_strName));
}
