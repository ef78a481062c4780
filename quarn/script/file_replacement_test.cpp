/*
 * Each test runs CFileReplacement against a fresh fixture directory, either through ReplaceWith or
 * through explicit Open and Write calls, then checks the resulting contents, modes and directory
 * listing. Entries lets a test assert that nothing but the page is left beside it, so a stray
 * temporary is caught. Tests that check the mode of a created file set the umask around the call
 * and restore it before any assertion, so a failing assertion cannot leave the process umask
 * changed.
 */
#include "quarn/script/file_replacement.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quarn/script/testing/script_test_support.h"
#include "tests/fixtures/temp_dir.h"

namespace {

using script_testing::FileSizeLimit;

// Binary mode and stream iterators keep embedded NUL bytes, so the five-byte "new\0x" compares
// exactly.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names come in readdir order and "." and ".." are dropped; an unopenable directory yields an
// empty list. The tests only compare one-entry lists, so the order does not matter.
std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// lstat reports a link as itself, not its target; on failure the test is marked failed and the
// zeroed mode 0 is returned.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()) << m_dir.Error(); }
    void Write(const std::string& name, const std::string& bytes) {
        std::string error;
        ASSERT_TRUE(fixtures::WriteTextFile(m_dir.File(name), bytes, &error)) << error;
    }
    fixtures::TempDir m_dir;
};

// The old contents are longer than the new, so a file rewritten without truncation would show
// leftover bytes; the explicit length keeps the NUL in the new contents.
TEST_F(FileReplacementTest, ReplacesContentAndLeavesNoTemporary) {
    Write("page.html", "old contents that are longer");
    ASSERT_TRUE(CFileReplacement::ReplaceWith(m_dir.File("page.html"), std::string("new\0x", 5)));
    EXPECT_EQ(ReadAll(m_dir.File("page.html")), std::string("new\0x", 5));
    EXPECT_EQ(Entries(m_dir.Path()), std::vector<std::string>{"page.html"});
}

// A new file is created with 0666, and 0666 less a umask of 022 gives 0644.
TEST_F(FileReplacementTest, CreatesMissingFileWithUmaskedMode) {
    const mode_t saved = ::umask(022);
    const bool written = CFileReplacement::ReplaceWith(m_dir.File("new.html"), "text");
    ::umask(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(ModeOf(m_dir.File("new.html")) & 07777, 0644u);
}

// The replaced file's 0640 is carried to the new file.
TEST_F(FileReplacementTest, KeepsModeOfReplacedFile) {
    Write("page.html", "old");
    ASSERT_EQ(::chmod(m_dir.File("page.html").c_str(), 0640), 0);
    ASSERT_TRUE(CFileReplacement::ReplaceWith(m_dir.File("page.html"), "new"));
    EXPECT_EQ(ModeOf(m_dir.File("page.html")) & 07777, 0640u);
}

// Only permission bits pass to the new file: never set-id or sticky bits, and never the mode of
// a link's target (the link is replaced as if nothing stood there).
TEST_F(FileReplacementTest, KeepsNoSetIdBitsNorTheModeOfALinksTarget) {
    // The target has 04755 and setid.bin has 07755. The link must come out as 0644 (0666 less
    // 022), not the target's mode. setid.bin must come out as 07755 & 0777 = 0755, and the target
    // must be untouched.
    Write("outside.bin", "keep me");
    ASSERT_EQ(::chmod(m_dir.File("outside.bin").c_str(), 04755), 0);
    ASSERT_EQ(::symlink(m_dir.File("outside.bin").c_str(), m_dir.File("link.bin").c_str()), 0);
    Write("setid.bin", "old");
    ASSERT_EQ(::chmod(m_dir.File("setid.bin").c_str(), 07755), 0);
    const mode_t saved = ::umask(022);
    const bool linkReplaced = CFileReplacement::ReplaceWith(m_dir.File("link.bin"), "new");
    const bool fileReplaced = CFileReplacement::ReplaceWith(m_dir.File("setid.bin"), "new");
    ::umask(saved);
    ASSERT_TRUE(linkReplaced);
    ASSERT_TRUE(fileReplaced);
    EXPECT_EQ(ModeOf(m_dir.File("link.bin")) & 07777, 0644u);
    EXPECT_EQ(ModeOf(m_dir.File("setid.bin")) & 07777, 0755u);
    EXPECT_EQ(ModeOf(m_dir.File("outside.bin")) & 07777, 04755u);
    EXPECT_EQ(ReadAll(m_dir.File("outside.bin")), "keep me");
}

// The name becomes a regular file with the new bytes, and the file the link led to keeps its
// contents.
TEST_F(FileReplacementTest, ReplacesLinkInsteadOfWritingThroughIt) {
    Write("outside.txt", "keep me");
    ASSERT_EQ(::symlink(m_dir.File("outside.txt").c_str(), m_dir.File("page.html").c_str()), 0);
    ASSERT_TRUE(CFileReplacement::ReplaceWith(m_dir.File("page.html"), "page"));
    EXPECT_TRUE(S_ISREG(ModeOf(m_dir.File("page.html"))));
    EXPECT_EQ(ReadAll(m_dir.File("page.html")), "page");
    EXPECT_EQ(ReadAll(m_dir.File("outside.txt")), "keep me");
}

// After a failed Open no descriptor is held, so Write and Commit fail as well.
TEST_F(FileReplacementTest, MissingDirectoryFailsAtOpen) {
    CFileReplacement replacement(m_dir.File("missing/page.html"));
    EXPECT_FALSE(replacement.Open());
    EXPECT_FALSE(replacement.Write("x"));
    EXPECT_FALSE(replacement.Commit());
}

// The directory makes the exclusive create fail, so a temporary is written; the rename over the
// directory fails and the temporary is removed, leaving the directory alone.
TEST_F(FileReplacementTest, DirectoryAtPathFailsCommitAndRemovesTemporary) {
    ASSERT_EQ(::mkdir(m_dir.File("page.html").c_str(), 0777), 0);
    EXPECT_FALSE(CFileReplacement::ReplaceWith(m_dir.File("page.html"), "text"));
    EXPECT_TRUE(S_ISDIR(ModeOf(m_dir.File("page.html"))));
    EXPECT_EQ(Entries(m_dir.Path()), std::vector<std::string>{"page.html"});
}

// The limit object is scoped so that it ends before the checks; the longer write fails and the old
// bytes stay.
TEST_F(FileReplacementTest, FailedWriteLeavesOldFileWhole) {
    Write("page.html", "old page");
    {
        const FileSizeLimit limit(4);
        EXPECT_FALSE(CFileReplacement::ReplaceWith(m_dir.File("page.html"), "a longer new page"));
    }
    EXPECT_EQ(ReadAll(m_dir.File("page.html")), "old page");
    EXPECT_EQ(Entries(m_dir.Path()), std::vector<std::string>{"page.html"});
}

// Leaving the scope destroys the uncommitted replacement, and its temporary is removed.
TEST_F(FileReplacementTest, UncommittedReplacementChangesNothing) {
    Write("page.html", "old");
    {
        CFileReplacement replacement(m_dir.File("page.html"));
        ASSERT_TRUE(replacement.Open());
        ASSERT_TRUE(replacement.Write("new"));
    }
    EXPECT_EQ(ReadAll(m_dir.File("page.html")), "old");
    EXPECT_EQ(Entries(m_dir.Path()), std::vector<std::string>{"page.html"});
}

}  // namespace
