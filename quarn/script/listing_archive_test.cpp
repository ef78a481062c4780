/*
 * Drives CListingArchive through real files in a temporary directory. Written opens a listing with
 * its own budget, passes each string to one Write, closes the listing and returns the file's text
 * with Cut. The table test checks where the budget stops a listing, including writes larger than
 * the buffer. Another test shares one budget between a parent and successive children, and the
 * last checks Close's result for a file never opened, for large writes and for writes that fail.
 */
#include "quarn/script/listing_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/temp_dir.h"

namespace {

class ListingArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()) << m_dir.Error(); }

    // What a listing with a budget of `limit` bytes holds after `writes`, in one call each, and
    // whether it says it was cut.
    std::pair<std::string, bool> Written(std::size_t limit,
                                         const std::vector<std::string>& writes) {
        // Each call gets a fresh budget whose room equals its limit, so the cases draw on nothing
        // they share.
        ListingBudget budget{.limit = limit, .room = limit};
        CListingArchive archive(budget);
        EXPECT_EQ(archive.Open(m_dir.File("listing")), 1);
        for (const std::string& bytes : writes)
            archive.Write(bytes);
        EXPECT_EQ(archive.Close(), 1);
        return {fixtures::ReadTextFile(m_dir.File("listing")).value_or("<unreadable>"),
                archive.Cut()};
    }

    fixtures::TempDir m_dir{"listing_archive"};
};

TEST_F(ListingArchiveTest, CutLineNamesTheLimit) {
    EXPECT_EQ(CListingArchive::CutLine(CListingArchive::kDefaultLimit),
              "Rest of the listing left out: it passed 64 MiB.\r\n");
    EXPECT_EQ(CListingArchive::CutLine(1000),
              "Rest of the listing left out: it passed 1000 bytes.\r\n");
}

TEST_F(ListingArchiveTest, StopsWhereItsBudgetRunsOut) {
    const std::size_t big = CListingArchive::kBufferSize * 3;
    struct Case {
        const char* name;
        std::size_t limit;
        std::vector<std::string> writes;
        std::string listing;
        bool cut;
    };
    // In "a write crossing the limit", the first write's 6 bytes leave room 4, so only "5678" of
    // the second write goes in. In the last case "ab" takes 2 of the 2*kBufferSize+5 bytes, so
    // 2*kBufferSize+3 x's fit, and since that is more than a buffer, they go straight to the file.
    const std::vector<Case> cases = {
        {"under the limit", 10, {"abc", "defgh"}, "abcdefgh", false},
        {"exactly the limit", 10, {"01234", "56789"}, "0123456789", false},
        {"one byte past", 10, {"0123456789", "x"}, "0123456789", true},
        {"a write crossing the limit", 10, {"01234\n", "567890123"}, "01234\n5678", true},
        {"writes after the cut are left out",
         10,
         {"0123456789ab", "more", std::string(big, 'm')},
         "0123456789",
         true},
        {"a write longer than the buffer",
         CListingArchive::kBufferSize * 2 + 5,
         {"ab", std::string(big, 'x')},
         "ab" + std::string(CListingArchive::kBufferSize * 2 + 3, 'x'),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.limit, c.writes), std::make_pair(c.listing, c.cut));
    }
}

// A parent's listing and its children's, one after another, take from one budget: a child that
// spends it leaves nothing for the parent or the children after it.
TEST_F(ListingArchiveTest, ListingsSharingABudgetStayWithinItTogether) {
    ListingBudget budget{.limit = 10, .room = 10};
    CListingArchive parent(budget);
    ASSERT_EQ(parent.Open(m_dir.File("lt0")), 1);
    parent.Write("abc");
    // After the parent's "abc" the room is 7: the first child takes all 5 bytes, the second the 2
    // left, and the third gets nothing.
    for (const char* expected : {"12345", "12", ""}) {
        CListingArchive child(budget);
        ASSERT_EQ(child.Open(m_dir.File("lt1")), 1);
        child.Write("12345");
        ASSERT_EQ(child.Close(), 1);
        EXPECT_EQ(fixtures::ReadTextFile(m_dir.File("lt1")), expected);
    }
    // The room is 0 by now, so "def" is dropped and the parent is marked cut.
    parent.Write("def");
    ASSERT_EQ(parent.Close(), 1);
    // The parent's "abc" was still buffered and reaches lt0 only when the parent closes.
    EXPECT_EQ(fixtures::ReadTextFile(m_dir.File("lt0")), "abc");
    EXPECT_TRUE(parent.Cut());
    EXPECT_EQ(budget.room, 0u);
}

TEST_F(ListingArchiveTest, ReportsLostBytesAtClose) {
    ListingBudget budget;
    CListingArchive archive(budget);
    // An archive never opened has no descriptor, so Close returns 0.
    EXPECT_EQ(archive.Close(), 0);
    ASSERT_EQ(archive.Open(m_dir.File("listing")), 1);
    const std::string big(CListingArchive::kBufferSize * 2 + 10, 'x');
    archive.Write("ab");
    // A write over twice the buffer flushes "ab" and goes straight to the file; the default 64 MiB
    // budget lets every byte in.
    archive.Write(big);
    archive.Write("cd");
    EXPECT_EQ(archive.Close(), 1);
    EXPECT_EQ(fixtures::ReadTextFile(m_dir.File("listing")), "ab" + big + "cd");

    CListingArchive full(budget);
    // /dev/full opens for writing but every write to it fails with ENOSPC, so the few buffered
    // bytes fail only at Close, which returns 0.
    ASSERT_EQ(full.Open("/dev/full"), 1);
    full.Write("a few bytes");
    EXPECT_EQ(full.Close(), 0);
}

}  // namespace
