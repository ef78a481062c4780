#pragma once
// The temporary listing of one script run ("lt<level>"): every byte the run writes to its listing
// goes through a 64 KiB buffer into the file, so that a listing of megabytes costs few writes. A
// failed write is remembered rather than reported at once, since the block runner writes byte by
// byte; Close then fails, so a listing that lost bytes is never taken for a complete one.
//
// The listings of one job draw on one ListingBudget: a script that logs a growing value in a
// loop, or runs a child in a loop, would otherwise fill the disk. The byte that would pass the
// budget, and everything after it, is left out; the listing just stops (Cut() says so), and the
// run listing says where (COutputTracker::AppendListing). Leaving out is no failure.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// What the listings of one job may still take. A run and its runscript children share one, so the
// lt files together stay within `limit` however many children run; listfile.txt as a whole is
// held to the same limit as the sections are appended.
struct ListingBudget {
    static constexpr std::size_t kDefaultLimit = 64 * 1024 * 1024;
    std::size_t limit = kDefaultLimit;
    std::size_t room = limit;  // bytes the lt files may still take
    bool closed = false;       // listfile.txt holds the closing line (CListingArchive::CutLine)
};

class CListingArchive {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr std::size_t kDefaultLimit = ListingBudget::kDefaultLimit;

    // The closing line of a listing cut at `limit` bytes, with its CR LF.
    static std::string CutLine(std::size_t limit);

    // `budget` must outlive the archive.
    explicit CListingArchive(ListingBudget& budget) : m_budget(budget) {}
    // Closes the file if still open; its result is lost, so callers Close first.
    ~CListingArchive();
    CListingArchive(const CListingArchive&) = delete;
    CListingArchive& operator=(const CListingArchive&) = delete;

    // Creates (or truncates) `path` for writing. 0 when it cannot be created.
    int Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }

    void Write(std::string_view bytes) {
        if (bytes.size() <= kBufferSize - m_nUsed && bytes.size() <= m_budget.room) {
            std::memcpy(m_buffer.get() + m_nUsed, bytes.data(), bytes.size());
            m_nUsed += bytes.size();
            m_budget.room -= bytes.size();
            return;
        }
        WriteBeyondBuffer(bytes);
    }

    // Writes what is buffered and closes the file. 1 when every write and the close succeeded;
    // 0 otherwise (also when the file was never open).
    int Close();

    // True when bytes written here were left out because the budget was spent.
    bool Cut() const { return m_bCut; }
    // The system's reason (an errno value) why a write or the close failed; 0 when none did.
    int Cause() const { return m_nCause; }

private:
    void Flush();
    // Write's path for bytes that pass the buffer or the budget.
    void WriteBeyondBuffer(std::string_view bytes);
    void WriteThrough(std::string_view bytes);
    void WriteAll(const char* data, std::size_t size);

    ListingBudget& m_budget;
    int m_fd = -1;
    bool m_bFailed = false;
    int m_nCause = 0;
    bool m_bCut = false;
    std::size_t m_nUsed = 0;
    // On the heap: nested runs each hold a listing on the stack.
    std::unique_ptr<char[]> m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
};
