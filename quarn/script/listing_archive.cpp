/*
 * Implements the buffered listing file behind the inline Write: the members here handle bytes that
 * overflow the buffer or the shared budget, push the buffer to the file, and close it. The first
 * failed write sets m_bFailed and m_nCause, later writes are skipped, and Close then returns 0.
 * Open resets the per-file state so one archive can be reopened, but it leaves the shared budget's
 * room as it is.
 */
#include "quarn/script/listing_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

std::string CListingArchive::CutLine(std::size_t limit) {
    constexpr std::size_t kMebibyte = 1024 * 1024;
    // Whole mebibytes print as MiB, anything else as bytes: 64*1024*1024 gives "64 MiB", 1000
    // gives "1000 bytes", and 0 gives "0 bytes" rather than "0 MiB".
    const std::string size = limit > 0 && limit % kMebibyte == 0
                                 ? std::to_string(limit / kMebibyte) + " MiB"
                                 : std::to_string(limit) + " bytes";
    return "Rest of the listing left out: it passed " + size + ".\r\n";
}

CListingArchive::~CListingArchive() {
    if (m_fd >= 0) ::close(m_fd);
}

int CListingArchive::Open(const std::string& path) {
    if (m_fd >= 0) ::close(m_fd);
    m_nUsed = 0;
    m_bFailed = false;
    m_nCause = 0;
    m_bCut = false;
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd >= 0 ? 1 : 0;
}

void CListingArchive::WriteAll(const char* data, std::size_t size) {
    if (m_fd < 0) {
        m_bFailed = true;
        m_nCause = EBADF;
        return;
    }
    // Short writes loop until every byte is out and EINTR retries; any other error, or a write
    // returning zero, stops the loop.
    while (size > 0 && !m_bFailed) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (!(n < 0 && errno == EINTR)) {
            m_bFailed = true;
            // A write that makes no progress counts as an I/O error.
            m_nCause = n < 0 ? errno : EIO;
        }
    }
}

void CListingArchive::Flush() {
    WriteAll(m_buffer.get(), m_nUsed);
    m_nUsed = 0;
}

void CListingArchive::WriteBeyondBuffer(std::string_view bytes) {
    // With room 10 and a 12-byte write, 10 bytes go out and the listing is marked cut; once room
    // is 0, every later write is dropped here.
    if (bytes.size() > m_budget.room) {
        bytes = bytes.substr(0, m_budget.room);
        m_bCut = true;
    }
    if (bytes.empty()) return;
    m_budget.room -= bytes.size();
    WriteThrough(bytes);
}

void CListingArchive::WriteThrough(std::string_view bytes) {
    Flush();
    // A piece smaller than the buffer stays buffered after the flush; one of kBufferSize or more
    // goes straight to the file without a copy.
    if (bytes.size() < kBufferSize) {
        std::memcpy(m_buffer.get(), bytes.data(), bytes.size());
        m_nUsed = bytes.size();
        return;
    }
    WriteAll(bytes.data(), bytes.size());
}

int CListingArchive::Close() {
    if (m_fd < 0) return 0;
    Flush();
    // A failed close counts only when no write failed before, so Cause keeps the first reason.
    if (::close(std::exchange(m_fd, -1)) != 0 && !m_bFailed) {
        m_bFailed = true;
        m_nCause = errno;
    }
    return m_bFailed ? 0 : 1;
}
