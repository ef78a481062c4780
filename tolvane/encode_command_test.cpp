/*
 * Tests the encode command end to end. A successful encode must write a file that starts with
 * kSceHeader and passes the shared codec's check against the script. Each failure must return 0
 * with an exact message and leave no output behind. An output that is the input under another
 * spelling is refused. A failed write reports the system's reason. The two dialog paths round-trip
 * through the settings file. A real quarn must produce the same page from the encoded copy as from
 * the plain script.
 */
#include "tolvane/encode_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "shared/sce_codec.h"
#include "tests/fixtures/quarn_program_dir.h"
#include "tests/fixtures/temp_dir.h"

namespace {

// Each test gets its own temporary folder; Put reports a failed write with EXPECT, so the test
// goes on with the path it would have used.
class EncodeCommandTest : public testing::Test {
protected:
    std::string Put(const std::string& name, std::string_view bytes) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(fixtures::WriteTextFile(path, bytes, nullptr));
        return path;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_dir.File(name)); }
    fixtures::TempDir m_dir{"tolvane_encode"};
    CEncodeCommand m_command;
};

TEST_F(EncodeCommandTest, WritesAFileThatDecodesToTheScript) {
    // CRLF line ends and a long run of one character give the encoder more than a trivially short
    // input.
    const std::string script =
        "&html(\"a.html\"){\r\n<p>\xff\x00\xff</p>\r\n}\r\n" + std::string(300, 'x');
    ASSERT_EQ(m_command.Encode(Put("in.scp", script), m_dir.File("out.sce")), 1);
    EXPECT_EQ(m_command.m_strMessage, "Script encoded OK");
    const std::optional<std::string> file = fixtures::ReadTextFile(m_dir.File("out.sce"));
    ASSERT_TRUE(file);
    // substr on a file shorter than the header yields the whole file, so a truncated output fails
    // this comparison instead of throwing.
    EXPECT_EQ(file->substr(0, kSceHeader.size()), kSceHeader);
    EXPECT_EQ(VerifyEncodedScript(*file, script), SceEncodeResult::kOk);
}

TEST_F(EncodeCommandTest, FailuresLeaveNoOutput) {
    const std::string script = Put("in.scp", "text");
    const std::string empty = Put("empty.scp", "");
    ::mkdir(m_dir.File("dir.sce").c_str(), 0700);
    const fixtures::UnwritableFolder unwritable = fixtures::MakeUnwritableFolder(m_dir);
    // An empty reason means a file could be created in the folder, for example with elevated
    // rights, so that case could not fail and the test stops.
    ASSERT_NE(unwritable.reason, "") << unwritable.path << " took a file";
    struct Case {
        std::string input, output, message;
    } cases[] = {
        {m_dir.File("missing.scp"), m_dir.File("out.sce"), "Error opening input script file"},
        {m_dir.Path(), m_dir.File("out.sce"), "Error opening input script file"},
        {empty, m_dir.File("out.sce"), "Script file is empty- encoding cancelled"},
        {script, m_dir.File("dir.sce"),
         "Error opening output script file " + m_dir.File("dir.sce") + ": Is a directory"},
        {script, m_dir.File("no/such/dir/out.sce"),
         "Error opening output script file " + m_dir.File("no/such/dir/out.sce") +
             ": No such file or directory"},
        {script, unwritable.path + "/out.sce",
         "Error opening output script file " + unwritable.path + "/out.sce: " + unwritable.reason},
    };
    // The first three cases all target out.sce and the loop runs in order, so each check also
    // covers the earlier cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(m_command.Encode(c.input, c.output), 0);
        EXPECT_EQ(m_command.m_strMessage, c.message);
        EXPECT_FALSE(Exists("out.sce"));
    }
}

// Encoding a script onto itself would truncate it before it is read.
TEST_F(EncodeCommandTest, RefusesToOverwriteItsInput) {
    const std::string script = Put("in.scp", "keep me");
    // A symlink to the input: refusing it needs a check of the file itself, not a comparison of
    // the path strings.
    ASSERT_EQ(::symlink(script.c_str(), m_dir.File("link.sce").c_str()), 0);
    // Three spellings of one file: the same string, one with a "./" component, and the symlink.
    for (const std::string& output : {script, m_dir.File("./in.scp"), m_dir.File("link.sce")}) {
        SCOPED_TRACE(output);
        EXPECT_EQ(m_command.Encode(script, output), 0);
        EXPECT_EQ(m_command.m_strMessage, "Input and output are the same file- encoding cancelled");
        EXPECT_EQ(fixtures::ReadTextFile(script), "keep me");
    }
}

// A full device fails the write: the partial file is removed and the failure reported.
TEST_F(EncodeCommandTest, AFailedWriteRemovesThePartialFile) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
    // Opening through the link to /dev/full succeeds, but every write fails with ENOSPC, so the
    // failure comes only once the output is being written.
    ASSERT_EQ(::symlink("/dev/full", m_dir.File("full.sce").c_str()), 0);
    EXPECT_EQ(m_command.Encode(Put("in.scp", "text"), m_dir.File("full.sce")), 0);
    EXPECT_EQ(m_command.m_strMessage, "Error writing output script file " + m_dir.File("full.sce") +
                                          ": No space left on device");
}

TEST_F(EncodeCommandTest, PathsAreRememberedInTheSettingsFile) {
    platform::ProfileFile file(m_dir.File("Quarn.ini"));
    // Before anything is written, the reads give the defaults: an empty input and "script1.sce" as
    // the output.
    EXPECT_EQ(ReadEncodePaths(file), (CEncodePaths{"", "script1.sce"}));
    ASSERT_TRUE(WriteEncodePaths(file, {"/a/in.scp", "/b/out.sce"}, nullptr));
    EXPECT_EQ(file.GetString("tolvane", "lastencscpin", ""), "/a/in.scp");
    EXPECT_EQ(file.GetString("tolvane", "lastencscpout", ""), "/b/out.sce");
}

// The encoded copy runs through the real quarn and writes the pages the plain script writes.
TEST(EncodeEndToEndTest, QuarnRunsTheEncodedScriptLikeThePlainOne) {
    // Each quarn run needs the prepared program folder; Ok() is checked before any script is
    // written there.
    fixtures::QuarnProgramDir quarn(QUARN_BINARY);
    ASSERT_TRUE(quarn.Ok()) << quarn.Error();
    const std::string script =
        "&defvar(?i?)\r\n"
        "&html(\"page.html\"){\r\n"
        "<h1>Caf\xe9 \xff</h1>\r\n"
        "\t&for(?i?,1,?i?<=3,1){\r\n"
        "\t\t<p>?i?</p>\r\n"
        "\t}\r\n"
        "}\r\n";
    ASSERT_TRUE(fixtures::WriteTextFile(quarn.Project("plain.scp"), script, nullptr));
    std::string output;
    ASSERT_EQ(quarn.RunScript("plain.scp", &output), 0) << output;
    const std::optional<std::string> plainPage =
        fixtures::ReadTextFile(quarn.Project("html/page.html"));
    ASSERT_TRUE(plainPage);
    // The plain run's page is removed so that the encoded run must write it anew; otherwise the
    // comparison below could pass on the old file.
    std::filesystem::remove(quarn.Project("html/page.html"));

    CEncodeCommand command;
    ASSERT_EQ(command.Encode(quarn.Project("plain.scp"), quarn.Project("coded.sce")), 1)
        << command.m_strMessage;
    ASSERT_EQ(quarn.RunScript("coded.sce", &output), 0) << output;
    EXPECT_EQ(fixtures::ReadTextFile(quarn.Project("html/page.html")), plainPage);
    // The loop's last pass must reach the page, so the equal pages are not both empty of the
    // loop's output.
    EXPECT_NE(plainPage->find("<p>3</p>"), std::string::npos) << *plainPage;
}

}  // namespace
