/*
 * Checks the recent list's order, its limit, removal, and that it rereads the settings file on
 * each call.
 */
#include "tolvane/recent_files.h"

#include <gtest/gtest.h>

#include "tests/fixtures/temp_dir.h"

namespace {

using Files = std::vector<std::string>;

TEST(RecentFilesTest, KeepsFourMostRecentFirstWithoutRepeats) {
    fixtures::TempDir dir("recent_files");
    platform::ProfileFile settings(dir.File("Quarn.ini"));
    CRecentFiles recent(settings);
    EXPECT_EQ(recent.Files(), Files{});
    for (const char* path : {"/a.scp", "/b.scp", "/c.scp", "/d.scp", "/b.scp", "/e.scp"})
        recent.Add(path);
    // Traced: after /d.scp the list is d, c, b, a. The second /b.scp moves to the front, giving b,
    // d, c, a. Then /e.scp pushes a out, giving e, b, d, c.
    EXPECT_EQ(recent.Files(), (Files{"/e.scp", "/b.scp", "/d.scp", "/c.scp"}));
    EXPECT_EQ(settings.GetString("Recent File List", "File1", ""), "/e.scp");

    recent.Remove("/d.scp");
    EXPECT_EQ(recent.Files(), (Files{"/e.scp", "/b.scp", "/c.scp"}));
    // With three entries left, File4 is deleted, so the default value comes back.
    EXPECT_EQ(settings.GetString("Recent File List", "File4", "none"), "none");
    // Another editor's change is seen at once: the list is read each time.
    ASSERT_TRUE(settings.WriteString("Recent File List", "File1", "/other.scp"));
    EXPECT_EQ(recent.Files().front(), "/other.scp");
}

}  // namespace
