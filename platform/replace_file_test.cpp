/*
 * Checks ReplaceFile against real files, each test in a temporary directory of its own. It covers
 * which mode a new or a replaced file ends up with, that a failing call adds no entry to the
 * directory, and how each AtLink rule treats symbolic links, chains of links, dangling links and
 * loops. The link cases and what each rule must leave behind come from the link_cases fixture.
 */
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/fixtures/link_cases.h"
#include "tests/fixtures/temp_dir.h"

namespace {

// Keeps the set-id and sticky bits besides the permission bits, so a test can see them. stat
// follows links, so for a link this is the mode of the file it ends at; 0 when stat fails.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(ReplaceFileTest, NewFilesTakeTheGivenModeExistingOnesKeepTheirs) {
    fixtures::TempDir dir("replace_file");
    ASSERT_TRUE(dir.Ok()) << dir.Error();
    const std::string path = dir.File("script.pl");
    std::string error;
    ASSERT_TRUE(platform::ReplaceFile(path, "one", 0600, platform::AtLink::kReplace, &error))
        << error;
    EXPECT_EQ(ModeOf(path), 0600u);
    // 0640 differs from the 0600 passed next, so the check after the second call shows that the
    // existing file's mode wins over `newFileMode`.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(platform::ReplaceFile(path, "two", 0600, platform::AtLink::kReplace, &error))
        << error;
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(fixtures::ReadTextFile(path), "two");
}

TEST(ReplaceFileTest, AFailureLeavesNothingBehind) {
    fixtures::TempDir dir("replace_file_fail");
    ASSERT_TRUE(dir.Ok()) << dir.Error();
    std::string error;
    // The parent directory "gone" does not exist, so not even the temporary can be made; the error
    // must name the path.
    EXPECT_FALSE(platform::ReplaceFile(dir.File("gone/x.txt"), "x", 0644,
                                       platform::AtLink::kReplace, &error));
    EXPECT_NE(error.find("gone"), std::string::npos) << error;
    // A directory in the file's place: the rename fails and the temporary goes.
    std::filesystem::create_directory(dir.File("taken"));
    EXPECT_FALSE(
        platform::ReplaceFile(dir.File("taken"), "x", 0644, platform::AtLink::kReplace, &error));
    // The only entry left is "taken" itself: the failed call removed its temporary, and the first
    // call made nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(ReplaceFileTest, DropsSetIdBitsAndReplacesOrWritesThroughLinks) {
    const struct {
        platform::AtLink atLink;
        fixtures::LinkRule rule;
    } rules[] = {
        {platform::AtLink::kReplace, fixtures::LinkRule::kReplacesTheLink},
        {platform::AtLink::kWriteTarget, fixtures::LinkRule::kWritesThroughTheLink},
    };
    // Every AtLink rule is crossed with every link case, in a fresh directory each time so one
    // case never sees another's files.
    for (const auto& rule : rules) {
        for (const fixtures::LinkCase& linkCase : fixtures::kLinkCases) {
            fixtures::TempDir dir("replace_file_link");
            std::string error;
            ASSERT_TRUE(fixtures::MakeLinkCase(dir, linkCase, "old", &error)) << error;
            ASSERT_TRUE(
                platform::ReplaceFile(dir.File(linkCase.name), "new", 0604, rule.atLink, &error))
                << error;
            fixtures::ExpectLinkCaseWritten(dir, linkCase, rule.rule, "old", "new", 0604);
        }
    }
}

TEST(ReplaceFileTest, WritingThroughFollowsChainsAndCreatesWhatADanglingLinkNames) {
    fixtures::TempDir dir("replace_file_chain");
    ASSERT_TRUE(dir.Ok()) << dir.Error();
    std::filesystem::create_directory(dir.File("real"));
    ASSERT_TRUE(fixtures::WriteTextFile(dir.File("real/file"), "old", nullptr));
    // "middle" holds a relative target and "first" an absolute one, so the chain mixes both kinds.
    ASSERT_EQ(::symlink("real/file", dir.File("middle").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("middle").c_str(), dir.File("first").c_str()), 0);
    // The relative target "nothing" is taken from the link's own directory "real", so writing
    // through it creates "real/nothing", with `newFileMode` since no file was there.
    ASSERT_EQ(::symlink("nothing", dir.File("real/dangling").c_str()), 0);
    std::string error;
    ASSERT_TRUE(platform::ReplaceFile(dir.File("first"), "new", 0600,
                                      platform::AtLink::kWriteTarget, &error))
        << error;
    EXPECT_EQ(fixtures::ReadTextFile(dir.File("real/file")), "new");
    ASSERT_TRUE(platform::ReplaceFile(dir.File("real/dangling"), "made", 0600,
                                      platform::AtLink::kWriteTarget, &error))
        << error;
    EXPECT_EQ(fixtures::ReadTextFile(dir.File("real/nothing")), "made");
    EXPECT_EQ(ModeOf(dir.File("real/nothing")), 0600u);

    // A loop is refused and leaves nothing behind.
    ASSERT_EQ(::symlink("loop_b", dir.File("loop_a").c_str()), 0);
    ASSERT_EQ(::symlink("loop_a", dir.File("loop_b").c_str()), 0);
    // Counts the directory's top-level entries, where a temporary beside "loop_a" would show up.
    const auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(dir.Path()), {});
    };
    const auto before = entries();
    EXPECT_FALSE(platform::ReplaceFile(dir.File("loop_a"), "x", 0600,
                                       platform::AtLink::kWriteTarget, &error));
    // errno must still hold the cause after the call, as the header promises.
    EXPECT_EQ(errno, ELOOP);
    EXPECT_NE(error.find("loop_a"), std::string::npos) << error;
    EXPECT_EQ(entries(), before);
}

}  // namespace
