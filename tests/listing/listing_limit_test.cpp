// The real quarn program runs a script that runs a child 1,000 times, each child logging a value
// growing by three bytes 600 times (550 KB of listing each), and then logs a value growing 10,000
// times itself (150 MB). Without one limit for the whole job the listings would take 700 MB. The
// run ends normally, listfile.txt holds at most 64 MiB and its closing line, and quarn's peak
// memory stays that of a run of 10 children. quarn runs under a file size limit just above
// 64 MiB, so a listing that outgrows it fails the run at once instead of filling the disk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/script/listing_archive.h"
#include "quarn/script/testing/script_test_support.h"
#include "tests/fixtures/quarn_program_dir.h"
#include "tests/fixtures/temp_dir.h"

namespace {

using script_testing::GrowingValueScript;
using script_testing::ListingSection;

constexpr int kChildren = 1000;
constexpr int kFewChildren = 10;
constexpr int kChildIterations = 600;
constexpr int kMainIterations = 10000;
constexpr std::size_t kLimit = CListingArchive::kDefaultLimit;
// What the long run may take above the short one: the values and their copies, some hundred
// KiB; a listing held in memory would take 64 MiB.
constexpr long kPeakGrowthKiB = 16 * 1024;

struct LoopRun {
    int status = -1;
    std::string output;
    long peakKiB = 0;
};

// main.scp runs child.scp `children` times and then its own loop.
LoopRun RunChildren(const fixtures::QuarnProgramDir& dir, int children) {
    std::string error;
    const bool written =
        fixtures::WriteTextFile(dir.Project("child.scp"),
                                GrowingValueScript(kChildIterations, "child.html"), &error) &&
        fixtures::WriteTextFile(dir.Project("main.scp"),
                                "&defvar(?n?)&for(?n?,1,?n?<=" + std::to_string(children) +
                                    ",1){&runscript(\"child.scp\")}\r\n" +
                                    GrowingValueScript(kMainIterations, "main.html"),
                                &error);
    LoopRun run;
    if (!written) {
        ADD_FAILURE() << error;
        return run;
    }
    const script_testing::FileSizeLimit fileSize(kLimit + 64 * 1024);
    run.status = dir.RunScript("main.scp", &run.output, &run.peakKiB);
    return run;
}

TEST(ListingLimitTest, AJobRunningChildrenInALoopKeepsItsListingWithinTheLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The values are copied millions of times: a second in the plain build, minutes here, where
    // the peak memory would be the sanitizer's too.
    GTEST_SKIP() << "the full-size run is checked in the plain build";
#endif
    const fixtures::QuarnProgramDir dir(QUARN_BINARY);
    ASSERT_TRUE(dir.Ok()) << dir.Error();
    const LoopRun few = RunChildren(dir, kFewChildren);
    ASSERT_EQ(few.status, 0) << few.output;
    const LoopRun run = RunChildren(dir, kChildren);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "Running script file \"main.scp\"\nScript execution complete.\n");
    EXPECT_EQ(fixtures::ReadTextFile(dir.Project("html/child.html")).value_or("").size(),
              3u * kChildIterations);
    EXPECT_EQ(fixtures::ReadTextFile(dir.Project("html/main.html")).value_or("").size(),
              3u * kMainIterations);

    // The first children fill the listing; it closes inside the section of the one that passes
    // the limit, and nothing is listed after it.
    const std::string cutLine = CListingArchive::CutLine(kLimit);
    const std::string listing = fixtures::ReadTextFile(dir.Project("listfile.txt")).value_or("");
    EXPECT_LE(listing.size(), kLimit + 2 + cutLine.size());
    EXPECT_GT(listing.size(), kLimit - 1024 * 1024);
    const std::vector<ListingSection> sections = script_testing::ListingSections(listing);
    ASSERT_FALSE(sections.empty());
    EXPECT_LT(sections.size(), static_cast<std::size_t>(kChildren));
    for (const ListingSection& section : sections)
        EXPECT_EQ(section.script, "child.scp");
    EXPECT_TRUE(sections.back().body.ends_with("\r\n" + cutLine));
    EXPECT_EQ(listing.find(cutLine), listing.rfind(cutLine));
    EXPECT_LT(run.peakKiB - few.peakKiB, kPeakGrowthKiB)
        << "peak " << run.peakKiB << " KiB, " << few.peakKiB << " KiB for " << kFewChildren;
}

}  // namespace
