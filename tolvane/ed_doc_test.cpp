/*
 * GoogleTest checks of CEdDoc against real files in a temporary directory: line breaks and file
 * mode across a save, saving through links, and the messages and unchanged path after failed opens
 * and saves.
 */
#include "tolvane/ed_doc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/fixtures/link_cases.h"
#include "tests/fixtures/temp_dir.h"

namespace {

TEST(EdDocTest, SavesThroughATemporaryFileKeepingTheMode) {
    fixtures::TempDir dir("tolvane_doc");
    const std::string path = dir.File("a.scp");
    ASSERT_TRUE(fixtures::WriteTextFile(path, "one\r\ntwo\r\n", nullptr));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    CEdDoc doc;
    ASSERT_EQ(doc.Open(path), 1) << doc.m_strMessage;
    // The file's CRLF breaks come back as "\n" in the text.
    EXPECT_EQ(doc.File().Text(), "one\ntwo\n");
    EXPECT_EQ(doc.FileName(), "a.scp");
    ASSERT_EQ(doc.Save(path, "one\n2\n"), 1) << doc.m_strMessage;
    // Text saved with "\n" is written back with CRLF breaks.
    EXPECT_EQ(fixtures::ReadTextFile(path), "one\r\n2\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The existing file's 0640 mode survives the replace rather than taking the umask default.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A script saved through a link changes the file the link names, as editors do; no set-id bit
// stays on bytes the user just wrote.
TEST(EdDocTest, SavesThroughLinksAndDropsSetIdBits) {
    for (const fixtures::LinkCase& linkCase : fixtures::kLinkCases) {
        fixtures::TempDir dir("tolvane_doc_link");
        std::string error;
        ASSERT_TRUE(fixtures::MakeLinkCase(dir, linkCase, "old\r\n", &error)) << error;
        CEdDoc doc;
        ASSERT_EQ(doc.Open(dir.File(linkCase.name)), 1) << doc.m_strMessage;
        ASSERT_EQ(doc.Save(dir.File(linkCase.name), "new\n"), 1) << doc.m_strMessage;
        fixtures::ExpectLinkCaseWritten(dir, linkCase, fixtures::LinkRule::kWritesThroughTheLink,
                                        "old\r\n", "new\r\n", 0);
    }
}

TEST(EdDocTest, FailuresSayWhyAndChangeNothing) {
    fixtures::TempDir dir("tolvane_doc");
    CEdDoc doc;
    EXPECT_EQ(doc.Open(dir.File("missing.scp")), 0);
    EXPECT_EQ(doc.m_strMessage,
              "Unable to open " + dir.File("missing.scp") + ": No such file or directory");
    // A directory also fails to open, through the branch for files that are not regular.
    EXPECT_EQ(doc.Open(dir.Path()), 0);
    EXPECT_EQ(doc.Save(dir.File("no/dir/a.scp"), "x"), 0);
    EXPECT_EQ(doc.m_strMessage,
              "Unable to write " + dir.File("no/dir/a.scp") + ": No such file or directory");
    // No failure set a path, so the document still has none.
    EXPECT_EQ(doc.Path(), "");
}

}  // namespace
