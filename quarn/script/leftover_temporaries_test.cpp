/*
 * Checks ReplacementTemporaryOwner's reading of names and RemoveLeftoverTemporaries against real
 * directory trees. The fixture holds two temporary directories: the root that is swept, and one
 * outside it that is reached only through a symlink. Every planted file holds the same truncated
 * page text, so the expected maps name files rather than contents. The sweep test plants
 * temporaries of an ended process, of this process with nothing open and of process 1, plus a
 * near-miss name, then compares both trees. The second test keeps a replacement open across the
 * sweep and commits it afterwards.
 */
#include "quarn/script/leftover_temporaries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "quarn/script/file_replacement.h"
#include "tests/fixtures/spawn_program.h"
#include "tests/fixtures/temp_dir.h"

namespace {

// Builds the name the sweep recognises: Temporary(42, 3) gives ".quarn-42-3.tmp".
std::string Temporary(pid_t owner, int counter) {
    return ".quarn-" + std::to_string(owner) + "-" + std::to_string(counter) + ".tmp";
}

class LeftoverTemporariesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.Ok()) << m_root.Error();
        ASSERT_TRUE(m_outside.Ok()) << m_outside.Error();
    }
    void Put(const fixtures::TempDir& dir, const std::string& name) {
        std::string error;
        ASSERT_TRUE(fixtures::WriteTextFile(dir.File(name), "<html><bo", &error)) << error;
    }
    // Paths are relative to the root and mkdir makes one level, so a parent must come first, as
    // "news" before "news/2026".
    void Folder(const std::string& name) { ASSERT_EQ(::mkdir(m_root.File(name).c_str(), 0777), 0); }

    fixtures::TempDir m_root;
    fixtures::TempDir m_outside;
};

TEST(ReplacementTemporaryOwnerTest, KnowsOnlyTheExactNamesOfTemporaries) {
    // Only two decimal fields without leading zeros, a nonzero owner and nothing before or after
    // the name are read; every other name, including an eleven-digit owner, gives 0, which is how
    // the sweep passes it by.
    const std::map<std::string, pid_t> cases = {
        {".quarn-123-4.tmp", 123}, {".quarn-7-0.tmp", 7},    {".quarn-0123-4.tmp", 0},
        {".quarn-123-04.tmp", 0},  {".quarn-0-4.tmp", 0},    {".quarn-123-4.tmp~", 0},
        {".quarn-123-4.tmpx", 0},  {"x.quarn-123-4.tmp", 0}, {".quarn-12a-4.tmp", 0},
        {".quarn--4.tmp", 0},      {".quarn-123-.tmp", 0},   {".quarn-123.tmp", 0},
        {".quarn-123-4-5.tmp", 0}, {".quarn-+123-4.tmp", 0}, {".quarn-99999999999-1.tmp", 0},
        {".quarn-.tmp", 0},        {"page.html", 0},
    };
    for (const auto& [name, owner] : cases)
        EXPECT_EQ(ReplacementTemporaryOwner(name), owner) << name;
}

TEST_F(LeftoverTemporariesTest, RemovesOnlyTheTemporariesOfEndedProcessesWithoutFollowingLinks) {
    const pid_t ended = fixtures::EndedProcessId();
    Folder("news");
    Folder("news/2026");
    Put(m_root, "index.html");
    Put(m_root, Temporary(ended, 3));
    Put(m_root, "news/" + Temporary(ended, 4));
    Put(m_root, "news/2026/" + Temporary(ended, 5));
    Put(m_root, "news/2026/" + Temporary(::getpid(), 6));  // this process, nothing open
    // For an unprivileged test kill(1, 0) fails with EPERM rather than ESRCH, and as root it
    // succeeds, so Ended is false either way.
    Put(m_root, Temporary(1, 9));                          // a process that runs
    Put(m_root, ".quarn-" + std::to_string(ended) + "-3.tmp.bak");
    Put(m_outside, Temporary(ended, 8));
    // A symlink's entry is not a folder and its name carries no owner, so the walk neither enters
    // "linked" nor removes it, and the outside temporary must survive.
    ASSERT_EQ(::symlink(m_outside.Path().c_str(), m_root.File("linked").c_str()), 0);

    RemoveLeftoverTemporaries(m_root.Path());

    EXPECT_EQ(fixtures::FileTree(m_outside.Path()),
              (std::map<std::string, std::string>{{Temporary(ended, 8), "<html><bo"}}));
    // The link goes before the root is listed, so the expected map has no entry for it.
    ASSERT_EQ(::unlink(m_root.File("linked").c_str()), 0);
    EXPECT_EQ(fixtures::FileTree(m_root.Path()),
              (std::map<std::string, std::string>{
                  {"index.html", "<html><bo"},
                  {Temporary(1, 9), "<html><bo"},
                  {".quarn-" + std::to_string(ended) + "-3.tmp.bak", "<html><bo"},
                  {"news", "<dir>"},
                  {"news/2026", "<dir>"},
              }));
}

TEST_F(LeftoverTemporariesTest, KeepsTheTemporaryOfAReplacementThisProcessHasOpen) {
    Put(m_root, "page.html");
    CFileReplacement replacement(m_root.File("page.html"));
    ASSERT_TRUE(replacement.Open());
    ASSERT_TRUE(replacement.Write("new"));
    // Exactly one temporary of this process shows the open replacement has put its file on disk
    // before the sweep.
    std::vector<std::string> before;
    for (const auto& [name, bytes] : fixtures::FileTree(m_root.Path()))
        if (ReplacementTemporaryOwner(name) == ::getpid()) before.push_back(name);
    ASSERT_EQ(before.size(), 1u);

    // Ended(getpid()) asks whether replacements are open, and one is, so this temporary must stay.
    RemoveLeftoverTemporaries(m_root.Path());

    // A successful commit leaving only page.html with "new" shows the sweep spared the open
    // temporary.
    EXPECT_TRUE(replacement.Commit());
    EXPECT_EQ(fixtures::FileTree(m_root.Path()),
              (std::map<std::string, std::string>{{"page.html", "new"}}));
}

}  // namespace
