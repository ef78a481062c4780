/*
 * Reads a script file whole into CScriptFile and writes it back by replacing the file. It keeps
 * the bytes last read or written and a stat stamp, so later checks can tell a change or deletion
 * by another program. Failures return 0 with a message built from strerror and leave the document
 * as it was.
 */
#include "tolvane/ed_doc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/replace_file.h"
#include "shared/read_only_file.h"

namespace {

// For example, "Unable to open", "/x/a.scp" and ENOENT give "Unable to open /x/a.scp: No such file
// or directory".
std::string Reason(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

}  // namespace

int CEdDoc::Open(const std::string& path) {
    CReadOnlyFile file(path);
    struct stat info {};
    if (!file.IsRegularFile(info)) {
        // A file that opened but is not regular, such as a directory, is reported as EISDIR;
        // otherwise the open error is given.
        m_strMessage = Reason("Unable to open", path, file.IsOpen() ? EISDIR : file.OpenError());
        return 0;
    }
    std::string bytes;
    char chunk[65536];
    ssize_t got = 0;
    while ((got = file.Read(chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<std::size_t>(got));
    // A negative Read ends the loop with errno. m_file is loaded only after the whole file is
    // read, so a failed read leaves it unchanged.
    if (got < 0) {
        m_strMessage = Reason("Unable to read", path, errno);
        return 0;
    }
    m_file.Load(bytes);
    Remember(path, std::move(bytes), StampOf(info));
    return 1;
}

int CEdDoc::Save(const std::string& path, std::string_view text) {
    // Works on a copy, so a failed write leaves m_file as it was.
    CScriptFile saved = m_file;
    // A new script gets the usual mode under the umask; an existing one keeps its own.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::string bytes = saved.Save(text);
    if (!platform::ReplaceFile(path, bytes, 0666 & ~mask, platform::AtLink::kWriteTarget,
                               nullptr)) {
        m_strMessage = Reason("Unable to write", path, errno);
        return 0;
    }
    m_file = std::move(saved);
    struct stat info {};
    Remember(path, std::move(bytes),
             ::stat(path.c_str(), &info) == 0 ? StampOf(info) : DiskStamp{});
    return 1;
}

CEdDoc::DiskStamp CEdDoc::StampOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

void CEdDoc::Remember(const std::string& path, std::string bytes, const DiskStamp& stamp) {
    m_path = path;
    m_diskBytes = std::move(bytes);
    m_reported = stamp;
}

// Read every time: a rewrite within the file system's time resolution keeps size and time.
bool CEdDoc::ChangedOnDisk() const {
    struct stat info {};
    // No path, or a file that is gone or cannot be stat'ed, counts as unchanged.
    if (m_path.empty() || ::stat(m_path.c_str(), &info) != 0) return false;
    return !FileHoldsBytes(m_path, m_diskBytes);
}

bool CEdDoc::DeletedOnDisk() const {
    struct stat info {};
    // Only ENOENT counts; a stat that fails for another reason, such as permission, is not a
    // deletion.
    return !m_path.empty() && ::stat(m_path.c_str(), &info) != 0 && errno == ENOENT;
}

bool CEdDoc::NewChangeOnDisk() {
    if (!ChangedOnDisk()) return false;
    struct stat info {};
    if (::stat(m_path.c_str(), &info) != 0) return false;
    const DiskStamp now = StampOf(info);
    // The same stamp means this change was already reported, so it returns false even though the
    // bytes still differ.
    if (now == m_reported) return false;
    m_reported = now;
    return true;
}

std::string CEdDoc::FileName() const {
    const std::size_t slash = m_path.rfind('/');
    // "/a/b.scp" gives "b.scp"; a path with no slash is returned whole.
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}
