/*
 * Tests the output built-ins by writing a script into a temporary project, running it through a
 * fresh CScriptInterpreter and checking the pages, directories, change lists and settings it
 * leaves. Run captures the run's result, its message and the four name lists. FileStamp tells a
 * rewritten file from one left alone, and PassTimeStampGranularity makes sure a rewrite would
 * show. UtcTimeZone pins local time for the filetest checks. Several tests run a script twice to
 * show that unchanged output is neither rewritten nor listed as changed, and FileSizeLimit makes
 * writes fail so their side effects can be checked.
 */
#include "quarn/script/functions/output_functions.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarn/script/testing/script_test_support.h"
#include "quarn/services/settings.h"
#include "quarn/services/settings_keys.h"

namespace {

using script_testing::FileSizeLimit;
using script_testing::ScriptTestProject;
using ::testing::HasSubstr;
using ::testing::Not;

using Variables = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// The expected messages are compared whole, so any change in the interpreter's wording breaks
// these tests.
const std::string kIllegalPath = "ERROR 95- illegal file path.";
const std::string kRootMissing =
    "ERROR 94- local HTML directory could not be opened. Check program settings.";
const std::string kPageNotWritten =
    "ERROR 81- unable to write HTML file to disk. Check directory path.";
const std::string kComplete = "Script execution complete.";

// One run and the bookkeeping lists the interpreter held at its end.
struct OutputRun {
    // 1 for success and 0 for failure, as RunScript returns; it also stays 0 when the script file
    // could not be written.
    int result = 0;
    std::string message;
    // Each list entry ends in "\r\n", as the expectations below show.
    Names genFiles;
    Names chgFiles;
    Names genDirs;
    Names chgDirs;
};

// Identity and time stamp of a file, to tell a rewrite from a file left alone.
struct FileStamp {
    ino_t inode = 0;
    timespec mtime{};
    // Equal only when both the inode and the nanosecond modification time match, so either a
    // replaced file or a new write in place shows as different.
    bool operator==(const FileStamp& other) const {
        return inode == other.inode && mtime.tv_sec == other.mtime.tv_sec &&
               mtime.tv_nsec == other.mtime.tv_nsec;
    }
};

// Local time as UTC while this lives.
class UtcTimeZone {
public:
    // TZ is saved, if set, before being overridden. m_hadOld tells an unset TZ from an empty one,
    // so the destructor can unset it rather than set it empty. tzset makes localtime_r see each
    // change.
    UtcTimeZone() {
        if (const char* old = std::getenv("TZ")) m_old = old;
        m_hadOld = std::getenv("TZ") != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~UtcTimeZone() {
        if (m_hadOld) {
            ::setenv("TZ", m_old.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string m_old;
    bool m_hadOld = false;
};

class OutputFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_project.Ok()) << m_project.Error(); }

    // Runs `script` at level 0 with `variables` defined beforehand.
    OutputRun Run(std::string_view script, const Variables& variables = {}) {
        OutputRun run;
        // A script that cannot be written returns the default run, whose result of 0 fails the
        // test at its first check.
        if (!m_project.WriteFile(ScriptTestProject::kScriptName, script)) return run;
        CScriptInterpreter interp(nullptr);
        // Each variable is defined, then set through its "?name?" form, the same form the scripts
        // use.
        for (const auto& [name, value] : variables) {
            EXPECT_EQ(interp.DefineVariable(name), 1);
            EXPECT_EQ(interp.SetVariable("?" + name + "?", value), 1) << interp.m_strMessage;
        }
        run.result = interp.RunScript(ScriptTestProject::kScriptName, 0);
        run.message = interp.m_strMessage;
        run.genFiles = interp.m_astrGenFiles;
        run.chgFiles = interp.m_astrChgFiles;
        run.genDirs = interp.m_astrGenDirs;
        run.chgDirs = interp.m_astrChgDirs;
        return run;
    }

    std::string Page(std::string_view name) const {
        // "<missing>" keeps an absent file from matching any expected page, including an empty
        // one.
        return m_project.Page(name).value_or("<missing>");
    }
    std::string ProjectFile(std::string_view name) const {
        return m_project.ReadFile(name).value_or("<missing>");
    }
    FileStamp Stamp(std::string_view name) const {
        struct stat info {};
        EXPECT_EQ(::stat(m_project.PathOf(name).c_str(), &info), 0) << name;
        return {info.st_ino, info.st_mtim};
    }
    bool IsDirectory(std::string_view name) const {
        struct stat info {};
        return ::stat(m_project.PathOf(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    // Makes the next write to a file visibly newer than an earlier one.
    static void PassTimeStampGranularity() { ::usleep(20'000); }

    ScriptTestProject m_project;
};

// --- html: page bytes ---

TEST_F(OutputFunctionsTest, CompactionIsChosenByFlags) {
    // The block mixes tabs, spaces, blank lines and CR LF to show what each mode keeps. When the
    // bit of 2 is set (2, 3, -1, 1e10), the block is written exactly as it stands. The bit of 1
    // alone keeps the leading tabs of the text lines. With neither bit set (no flags, 0, 64),
    // indentation and empty lines all go.
    const std::string block = "\n\t  x <b>\r\n\n  \t\r\n\ty\n  ";
    struct Case {
        const char* flags;
        std::string page;
    } cases[] = {
        {"", "x <b>\r\ny\n"},
        {", 0", "x <b>\r\ny\n"},
        {", format", "x <b>\r\ny\n"},
        {", 1", "\t  x <b>\r\n\t\r\n\ty\n"},
        {", formatcr", "\t  x <b>\r\n\t\r\n\ty\n"},
        {", 2", block},
        {", formatnone", block},
        {", 3", block},
        {", 2.9", block},   // truncated toward zero
        {", 1e10", block},  // saturates: every bit set
        {", -1", block},
        {", 64", "x <b>\r\ny\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const OutputRun run = Run("&html(\"a.html\"" + std::string(c.flags) + "){" + block + "}");
        ASSERT_EQ(run.result, 1) << run.message;
        EXPECT_EQ(Page("a.html"), c.page);
    }
}

TEST_F(OutputFunctionsTest, SubstitutedValuesFollowLineAndEntityModes) {
    // cr2br adds <BR> before CR LF and before a lone CR, leaving a lone LF alone. cr2brstrip drops
    // the breaks, leaving <BR> for CR LF and the lone LF only. hiascii turns the quote, ampersand
    // and angle brackets into numeric references, while the brackets typed in the template stay as
    // written.
    const std::string value = "a\"&<>\r\nb\nc\rd";
    struct Case {
        const char* flags;
        std::string page;
    } cases[] = {
        {"2", "[a\"&<>\r\nb\nc\rd]"},
        {"2 + cr2br", "[a\"&<><BR>\r\nb\nc<BR>\rd]"},
        {"2 + cr2brstrip", "[a\"&<><BR>b<BR>cd]"},
        {"2 + cr2br + cr2brstrip", "[a\"&<><BR>b<BR>cd]"},  // strip wins
        {"2 + hiascii", "[a&#34;&#38;&#60;&#62;\r\nb\nc\rd]"},
        {"2 + cr2br + hiascii", "[a&#34;&#38;&#60;&#62;<BR>\r\nb\nc<BR>\rd]"},
        {"2 + cr2brstrip + hiascii", "[a&#34;&#38;&#60;&#62;<BR>b<BR>cd]"},
        {"cr2br", "[a\"&<><BR>\r\nb\nc<BR>\rd]"},  // compaction keeps what has content
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const OutputRun run =
            Run("&html(\"a.html\", " + std::string(c.flags) + "){[?v?]}", {{"v", value}});
        ASSERT_EQ(run.result, 1) << run.message;
        EXPECT_EQ(Page("a.html"), c.page);
    }
}

TEST_F(OutputFunctionsTest, EntityModeTurnsHighBytesAndUtf8IntoReferences) {
    // Under flags 66, a well-formed UTF-8 sequence becomes one reference to its code point, and a
    // lone byte of 161 or above becomes a reference to its own value. Lower bytes pass unchanged,
    // so in the truncated case the lead byte becomes &#226; and the continuation byte after it
    // passes as it is.
    struct Case {
        const char* name;
        std::string value;
        std::string page;
    } cases[] = {
        {"ascii untouched", "plain text 0-9 ~", "plain text 0-9 ~"},
        {"two-byte utf-8", "caf\xC3\xA9", "caf&#233;"},
        {"three-byte utf-8",
         "\xE2\x82\xAC"
         "5",
         "&#8364;5"},
        {"four-byte utf-8", "\xF0\x9F\x98\x80", "&#128512;"},
        {"latin-1 bytes", "\xA1\xE9\xFF", "&#161;&#233;&#255;"},
        {"byte below 161 alone", "x\x85y", "x\x85y"},
        {"truncated sequence",
         "\xE2\x82"
         "z",
         "&#226;\x82z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputRun run = Run("&html(\"a.html\", 66){?v?}", {{"v", c.value}});
        ASSERT_EQ(run.result, 1) << run.message;
        EXPECT_EQ(Page("a.html"), c.page);
    }
}

TEST_F(OutputFunctionsTest, TemplateTextIsNeverTurnedIntoReferences) {
    // Entity and strip modes touch substituted values only. The quotes, the two-byte character and
    // the CR LF typed in the block come out unchanged, and the script's "\&" escape yields a
    // literal "&amp;".
    const OutputRun run =
        Run("&html(\"a.html\", 2 + hiascii + cr2brstrip){<p>\"\xC3\xA9\"\\&amp;\r\n</p>}");
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(Page("a.html"), "<p>\"\xC3\xA9\"&amp;\r\n</p>");
}

TEST_F(OutputFunctionsTest, WrittenPageEndsAtFirstZeroByte) {
    // The zero byte inside the value ends the page after "abx", so neither "y", "cd" nor anything
    // after the script's "\0" escape is written.
    const OutputRun first =
        Run("&html(\"a.html\", 2){ab?v?cd\\0ef}", {{"v", std::string("x\0y", 3)}});
    ASSERT_EQ(first.result, 1) << first.message;
    EXPECT_EQ(Page("a.html"), "abx");
    const FileStamp written = Stamp("html/a.html");

    // The part that is written is what counts as unchanged.
    PassTimeStampGranularity();
    const OutputRun second = Run("&html(\"a.html\", 2){ab?v?zz}", {{"v", std::string("x\0y", 3)}});
    ASSERT_EQ(second.result, 1) << second.message;
    EXPECT_EQ(Stamp("html/a.html"), written);
    EXPECT_EQ(second.chgFiles, Names{});
}

TEST_F(OutputFunctionsTest, TagFormWritesThePage) {
    // The tag form takes the same name and flags as &html.
    const OutputRun run = Run("<fhtml \"t.html\", 2>text</fhtml>");
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(Page("t.html"), "text");
}

// --- html: nesting and modes of the enclosing page ---

TEST_F(OutputFunctionsTest, NestedBlocksWriteSeparateFiles) {
    // genFiles follows the order in which pages are opened and chgFiles the order in which they
    // are stored, so the inner page, closed first, comes first there. The outer page keeps only
    // the text around the nested block.
    const OutputRun run = Run("&html(\"outer.html\", 2){a&html(\"inner.html\", 2){b}c}");
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(Page("outer.html"), "ac");
    EXPECT_EQ(Page("inner.html"), "b");
    EXPECT_EQ(run.genFiles, (Names{"outer.html\r\n", "inner.html\r\n"}));
    EXPECT_EQ(run.chgFiles, (Names{"inner.html\r\n", "outer.html\r\n"}));
}

TEST_F(OutputFunctionsTest, InnerBlockModesEndWithIt) {
    struct Case {
        const char* outerFlags;
        const char* innerFlags;
        std::string outer;
        std::string inner;
    } cases[] = {
        {"2", "2 + hiascii", "<\r\n|<\r\n", "&#60;\r\n"},
        {"2 + hiascii", "2", "&#60;\r\n|&#60;\r\n", "<\r\n"},
        {"2", "2 + cr2brstrip", "<\r\n|<\r\n", "<<BR>"},
        {"2 + cr2br", "2", "<<BR>\r\n|<<BR>\r\n", "<\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outerFlags) + " / " + c.innerFlags);
        const OutputRun run = Run("&html(\"o.html\", " + std::string(c.outerFlags) +
                                      "){?v?&html(\"i.html\", " + c.innerFlags + "){?v?}|?v?}",
                                  {{"v", "<\r\n"}});
        ASSERT_EQ(run.result, 1) << run.message;
        EXPECT_EQ(Page("o.html"), c.outer);
        EXPECT_EQ(Page("i.html"), c.inner);
    }
}

TEST_F(OutputFunctionsTest, ReturnInsideBlockStillWritesThePage) {
    // &return ends the run inside the block and the text after it is never run, yet the page
    // holding "a" is stored and listed as changed.
    const OutputRun run = Run("&html(\"a.html\", 2){a&return b}c");
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(Page("a.html"), "a");
    EXPECT_EQ(run.chgFiles, Names{"a.html\r\n"});
}

TEST_F(OutputFunctionsTest, VisibleTextAfterBlockNeedsAnOpenFile) {
    // The " y" after the closed block is output with no page open, so the run fails with 74, while
    // the page already stored keeps "x".
    const OutputRun run = Run("&html(\"a.html\"){x} y");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, "ERROR 74- attempt made to write HTML without open file.");
    EXPECT_EQ(Page("a.html"), "x");
}

// --- html: names ---

// Refused with ERROR 95 wherever a name below the root is taken (written as in a script).
const char* const kRefusedNames[] = {
    "",
    ":",
    "c:page.html",
    "/page.html",
    "\\\\page.html",
    "../page.html",
    "..\\\\page.html",
    "./page.html",
    ".\\\\page.html",
    "sub/../page.html",
    "sub/../../page.html",
    "sub/..",
    ".",
    "/tmp/page.html",
};

TEST_F(OutputFunctionsTest, RefusedNamesTouchNothing) {
    // Each refused name is tried through all four built-ins, and with leading spaces for &html.
    // The name check comes before any list entry, so genFiles and genDirs stay empty.
    for (const char* name : kRefusedNames) {
        for (const std::string& call :
             {"&html(\"" + std::string(name) + "\", 2){x}",
              "&html(\"  " + std::string(name) + "\", 2){x}",
              "&directory(\"" + std::string(name) + "\")", "&mkldir(\"" + std::string(name) + "\")",
              "&filelink(\"src.txt\", \"" + std::string(name) + "\")"}) {
            SCOPED_TRACE(call);
            ASSERT_TRUE(m_project.WriteFile("html/src.txt", "x"));
            const OutputRun run = Run(call);
            EXPECT_EQ(run.result, 0);
            EXPECT_EQ(run.message, kIllegalPath);
            EXPECT_EQ(run.genFiles, Names{});
            EXPECT_EQ(run.genDirs, Names{});
        }
    }
    EXPECT_FALSE(m_project.Exists("page.html"));
}

TEST_F(OutputFunctionsTest, PageNamesAreNormalised) {
    // "html/sub/keep" exists only to create the directory sub, since pages are not placed into
    // missing directories.
    ASSERT_TRUE(m_project.WriteFile("html/sub/keep", ""));
    struct Case {
        const char* name;  // as written in the script
        const char* normalised;
    } cases[] = {
        {"page.html", "page.html"},
        {" \t page.html", "page.html"},
        {"sub/page.html", "sub/page.html"},
        {"sub\\\\page.html", "sub/page.html"},
        {"sub//./page.html", "sub/page.html"},
        {"a..b.html", "a..b.html"},
        {".page.html", ".page.html"},
        {"%s%n%d.html", "%s%n%d.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputRun run = Run("&html(\"" + std::string(c.name) + "\", 2){x}");
        ASSERT_EQ(run.result, 1) << run.message;
        EXPECT_EQ(Page(c.normalised), "x");
        EXPECT_EQ(run.genFiles, Names{std::string(c.normalised) + "\r\n"});
        EXPECT_EQ(run.chgFiles, Names{std::string(c.normalised) + "\r\n"});
        // Each page is removed, so the next case is written and listed as changed again.
        ASSERT_EQ(::unlink(m_project.PathOf("html/" + std::string(c.normalised)).c_str()), 0);
    }
}

TEST_F(OutputFunctionsTest, FirstPageOfRunBecomesHtmltop) {
    ASSERT_TRUE(m_project.WriteFile("html/sub/keep", ""));
    // Only the first page sets htmltop, because the second finds it filled; the stored value is
    // normalised.
    const OutputRun run = Run("&html(\"sub\\\\first.html\"){a}&html(\"second.html\"){b}");
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(m_project.ProjectKey(project_key::htmltop), "sub/first.html");
}

// --- html: rewriting and the lists ---

TEST_F(OutputFunctionsTest, UnchangedPageIsNotRewrittenOnSecondRun) {
    const std::string script = "&directory(\"d\")&html(\"d\\\\a.html\"){a}&html(\"b.html\"){b}";
    const OutputRun first = Run(script);
    ASSERT_EQ(first.result, 1) << first.message;
    // The first run lists everything as both generated and changed, and writes the four project
    // files with CR LF entries.
    EXPECT_EQ(first.genFiles, (Names{"d/a.html\r\n", "b.html\r\n"}));
    EXPECT_EQ(first.chgFiles, (Names{"d/a.html\r\n", "b.html\r\n"}));
    EXPECT_EQ(first.genDirs, Names{"d\r\n"});
    EXPECT_EQ(first.chgDirs, Names{"d\r\n"});
    EXPECT_EQ(ProjectFile("htmlgen.log"), "d/a.html\r\nb.html\r\n");
    EXPECT_EQ(ProjectFile("htmlgen.chg"), "d/a.html\r\nb.html\r\n");
    EXPECT_EQ(ProjectFile("dirgen.log"), "d\r\n");
    EXPECT_EQ(ProjectFile("dirgen.chg"), "d\r\n");
    const FileStamp a = Stamp("html/d/a.html");
    const FileStamp b = Stamp("html/b.html");

    PassTimeStampGranularity();
    const OutputRun second = Run(script);
    ASSERT_EQ(second.result, 1) << second.message;
    // The second run generates the same names but changes nothing: no file is rewritten, and the
    // .chg files keep their first-run contents.
    EXPECT_EQ(second.genFiles, first.genFiles);
    EXPECT_EQ(second.chgFiles, Names{});
    EXPECT_EQ(second.genDirs, Names{"d\r\n"});
    EXPECT_EQ(second.chgDirs, Names{});
    EXPECT_EQ(Stamp("html/d/a.html"), a);
    EXPECT_EQ(Stamp("html/b.html"), b);
    EXPECT_EQ(ProjectFile("htmlgen.log"), "d/a.html\r\nb.html\r\n");
    EXPECT_EQ(ProjectFile("htmlgen.chg"), "d/a.html\r\nb.html\r\n");

    // A changed page alone is rewritten and listed.
    const OutputRun third = Run("&directory(\"d\")&html(\"d\\\\a.html\"){A}&html(\"b.html\"){b}");
    ASSERT_EQ(third.result, 1) << third.message;
    EXPECT_EQ(third.chgFiles, Names{"d/a.html\r\n"});
    EXPECT_EQ(Page("d/a.html"), "A");
    EXPECT_EQ(Stamp("html/b.html"), b);
}

TEST_F(OutputFunctionsTest, ResetUploadMakesEveryOutputChanged) {
    const std::string script = "&directory(\"d\")&html(\"d/a.html\"){a}";
    ASSERT_EQ(Run(script).result, 1);
    const FileStamp before = Stamp("html/d/a.html");
    // Setting resetupload to 1 makes the next run treat unchanged outputs as changed.
    m_project.SetProjectKey(project_key::resetupload, 1);

    PassTimeStampGranularity();
    const OutputRun run = Run(script);
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(run.chgFiles, Names{"d/a.html\r\n"});
    EXPECT_EQ(run.chgDirs, Names{"d\r\n"});
    // The page is rewritten even though its text is the same, and the run clears resetupload back
    // to 0.
    EXPECT_FALSE(Stamp("html/d/a.html") == before);
    EXPECT_EQ(Page("d/a.html"), "a");
    EXPECT_EQ(m_project.ProjectKey(project_key::resetupload), 0);
}

TEST_F(OutputFunctionsTest, ListingNamesEveryPageAsWritten) {
    ASSERT_TRUE(m_project.WriteFile("html/sub/keep", ""));
    // The leading space is trimmed, but the backslash of "sub\a.html" stays in both listing lines.
    const OutputRun run = Run("&html(\" sub\\\\a.html\"){x}");
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_THAT(m_project.Listing(), HasSubstr("Generating \"sub\\a.html\" HTML file.\r\n"));
    EXPECT_THAT(m_project.Listing(), HasSubstr("HTML file \"sub\\a.html\" closed\r\n"));
}

// --- html: failures ---

TEST_F(OutputFunctionsTest, PageThatCannotBeWrittenFails) {
    // dir.html is made a directory, so a page of that name cannot be written.
    ASSERT_TRUE(m_project.WriteFile("html/dir.html/keep", ""));
    struct Case {
        const char* script;
        const char* page;
        const char* reason;
    } cases[] = {
        {"&html(\"missing/a.html\"){x}", "missing/a.html", "no such file or directory"},
        {"&html(\"dir.html\"){x}", "dir.html", "is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const OutputRun run = Run(c.script);
        EXPECT_EQ(run.result, 0);
        // The message adds the full path and the system's reason to the base text of 81. The name
        // is listed as generated but not as changed, and no htmlgen.chg is created.
        EXPECT_EQ(run.message, kPageNotWritten + " The file " +
                                   m_project.PathOf("html/" + std::string(c.page)) +
                                   " could not be written: " + c.reason + ".");
        EXPECT_EQ(run.genFiles, Names{std::string(c.page) + "\r\n"});
        EXPECT_EQ(run.chgFiles, Names{});
    }
    EXPECT_TRUE(IsDirectory("html/dir.html"));
    EXPECT_FALSE(m_project.Exists("htmlgen.chg"));
}

TEST_F(OutputFunctionsTest, FailedWriteLeavesOldPageWholeAndUnlisted) {
    ASSERT_TRUE(m_project.WriteFile("html/a.html", "old"));
    m_project.SetProjectKey(project_key::listen, 0);  // the listing would meet the limit too
    OutputRun run;
    {
        // Under a 4096-byte limit the 10000-byte page cannot be written; the scope lifts the limit
        // before the checks.
        const FileSizeLimit limit(4096);
        run = Run("&html(\"a.html\", 2){?v?}", {{"v", std::string(10000, 'n')}});
    }
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, kPageNotWritten + " The file " + m_project.PathOf("html/a.html") +
                               " could not be written: file too large.");
    EXPECT_EQ(run.chgFiles, Names{});
    // The old page survives whole, not cut at the limit.
    EXPECT_EQ(Page("a.html"), "old");
    EXPECT_FALSE(m_project.Exists("htmlgen.chg"));
}

// Every output built-in puts its change on the change list before it writes: when the list
// cannot be written (here the file size limit refuses it, as a full disk would), the output stays
// as it was, the list stays whole and the run fails naming the list and the reason. Once the list
// can be written, the change is made and listed. A list that was only added to in place lost the
// change while the output was new already, or was left empty.
TEST_F(OutputFunctionsTest, AChangeIsOnRecordBeforeItsOutput) {
    m_project.SetProjectKey(project_key::listen, 0);  // the listing would meet the limit too
    std::string bigList;
    // bigList grows until it passes 4096 bytes, so rewriting it under the 4096 limit fails.
    for (int i = 0; bigList.size() <= 4096; ++i)
        bigList += "old" + std::to_string(i) + ".html\r\n";
    const std::string longName = std::string(200, 'p') + ".html";
    struct Case {
        std::string script;
        std::string list;
        std::optional<std::string> listBefore;  // nullopt: no list yet
        rlim_t limit;
        std::string output;
        std::optional<std::string> outputBefore;  // nullopt: none yet
    };
    // In the second case no list exists yet, but the limit is 100 bytes. The 207-byte entry for
    // the 205-character name exceeds it on its own, while the three-byte page fits.
    const Case cases[] = {
        {"&html(\"a.html\",2){new}", "htmlgen.chg", bigList, 4096, "a.html", "old"},
        {"&html(\"?n?\",2){new}", "htmlgen.chg", std::nullopt, 100, longName, "old"},
        {"&filelink(\"src.txt\", \"b.txt\")", "htmlgen.chg", bigList, 4096, "b.txt", "old"},
        {"&datawrite(\"c.txt\", ?v?)", "htmlgen.chg", bigList, 4096, "c.txt", "old"},
        {"&directory(\"d\")", "dirgen.chg", bigList, 4096, "d", std::nullopt},
    };
    ASSERT_TRUE(m_project.WriteFile("html/src.txt", "new"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::filesystem::remove(m_project.PathOf(c.list));
        if (c.listBefore) {
            ASSERT_TRUE(m_project.WriteFile(c.list, *c.listBefore));
        }
        if (c.outputBefore) {
            ASSERT_TRUE(m_project.WriteFile("html/" + c.output, *c.outputBefore));
        }
        OutputRun refused;
        {
            const FileSizeLimit limit(c.limit);
            // v supplies the content for &datawrite and n the long page name.
            refused = Run(c.script, {{"v", "new"}, {"n", longName}});
        }
        EXPECT_EQ(refused.result, 0);
        EXPECT_EQ(refused.message, "ERROR 67- file could not be opened for writing. The file " +
                                       m_project.PathOf(c.list) +
                                       " could not be written: file too large.");
        if (c.outputBefore) {
            EXPECT_EQ(m_project.Page(c.output), c.outputBefore);
        } else {
            EXPECT_FALSE(m_project.Exists("html/" + c.output));
        }
        EXPECT_EQ(m_project.ReadFile(c.list), c.listBefore);

        const OutputRun made = Run(c.script, {{"v", "new"}, {"n", longName}});
        EXPECT_EQ(made.result, 1) << made.message;
        EXPECT_TRUE(m_project.Exists("html/" + c.output));
        if (c.outputBefore) {
            EXPECT_EQ(Page(c.output), "new");
        }
        // Once writes are allowed, the list holds its old content plus one entry for the output.
        EXPECT_EQ(m_project.ReadFile(c.list), c.listBefore.value_or("") + c.output + "\r\n");
    }
}

TEST_F(OutputFunctionsTest, MissingRootFailsEveryOutputCall) {
    m_project.SetProjectKey(project_key::roothtml, "nowhere");
    ASSERT_TRUE(m_project.WriteFile("html/a.txt", "a"));
    ASSERT_TRUE(m_project.WriteFile("plainfile", ""));
    const char* scripts[] = {
        "&html(\"a.html\"){x}",
        "&directory(\"d\")",
        "&mkldir(\"d\")",
        "&filelink(\"a.txt\", \"b.txt\")",
        "&filetest(?v?, \"a.txt\")",
    };
    // A root that does not exist and a root that is a plain file both fail every call with 94, and
    // neither &directory nor &mkldir creates the root.
    for (const char* root : {"nowhere", "plainfile"}) {
        m_project.SetProjectKey(project_key::roothtml, root);
        for (const char* script : scripts) {
            SCOPED_TRACE(std::string(root) + ": " + script);
            const OutputRun run = Run(script, {{"v", ""}});
            EXPECT_EQ(run.result, 0);
            EXPECT_EQ(run.message, kRootMissing);
        }
    }
    EXPECT_FALSE(m_project.Exists("nowhere"));
}

TEST_F(OutputFunctionsTest, BlockLeftOpenFails) {
    // Without the closing "}" the page is never stored.
    const OutputRun run = Run("&html(\"a.html\"){abc");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, "ERROR 79- end of script reached before program block closed.");
    EXPECT_FALSE(m_project.Exists("html/a.html"));
}

TEST_F(OutputFunctionsTest, WrongArgumentCountsFail) {
    // One case each below and above the accepted counts: html 1 to 2, directory 1, mkldir 1,
    // filelink 2, filetest 2 to 3, htmlrootdir 1.
    const char* scripts[] = {
        "&html(){x}",
        "&html(\"a.html\", 2, 3){x}",
        "&directory(\"a\", \"b\")",
        "&mkldir()",
        "&filelink(\"a\")",
        "&filelink(\"a\", \"b\", \"c\")",
        "&filetest(?v?)",
        "&filetest(?v?, \"a\", 5, 5)",
        "&htmlrootdir(\"a\", \"b\")",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const OutputRun run = Run(script, {{"v", ""}});
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.message, "ERROR 68- illegal number of arguments in function.");
    }
    EXPECT_FALSE(m_project.Exists("html/a.html"));
}

// --- directory and mkldir ---

TEST_F(OutputFunctionsTest, DirectoryOnExistingDirectoryIsNoChange) {
    ASSERT_TRUE(m_project.WriteFile("html/old/keep", ""));
    // "old" exists beforehand, so both names are generated but only "old/new" is made and listed
    // as changed; the listing shows that name as written, with its backslash.
    const OutputRun run = Run("&directory(\"old\")&directory(\"old\\\\new\")");
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(run.genDirs, (Names{"old\r\n", "old/new\r\n"}));
    EXPECT_EQ(run.chgDirs, Names{"old/new\r\n"});
    EXPECT_TRUE(IsDirectory("html/old/new"));
    EXPECT_THAT(m_project.Listing(), HasSubstr("Creating \"old\\new\"  directory.\r\n"));
}

TEST_F(OutputFunctionsTest, DirectoryWithOtherAttributesIsStillADirectory) {
    ASSERT_TRUE(m_project.WriteFile("html/ro/keep", ""));
    ASSERT_TRUE(m_project.WriteFile("html/.hidden/keep", ""));
    ASSERT_EQ(::chmod(m_project.PathOf("html/ro").c_str(), 0555), 0);
    const OutputRun run = Run("&directory(\"ro\")&directory(\".hidden\")");
    ::chmod(m_project.PathOf("html/ro").c_str(), 0755);
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(run.genDirs, (Names{"ro\r\n", ".hidden\r\n"}));
    // A read-only directory and a hidden directory both still count as found, so nothing is listed
    // as changed.
    EXPECT_EQ(run.chgDirs, Names{});
}

TEST_F(OutputFunctionsTest, DirectoryThatCannotBeMadeFails) {
    ASSERT_TRUE(m_project.WriteFile("html/file", ""));
    // A missing parent and a plain file in the way both give 122, after the name has already
    // joined genDirs.
    for (const char* name : {"missing/d", "file"}) {
        SCOPED_TRACE(name);
        const OutputRun run = Run("&directory(\"" + std::string(name) + "\")");
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.message, "ERROR 122- unable to create directory.");
        EXPECT_EQ(run.genDirs, Names{std::string(name) + "\r\n"});
        EXPECT_EQ(run.chgDirs, Names{});
    }
}

TEST_F(OutputFunctionsTest, MkldirMakesUnrecordedDirectory) {
    // The third call finds "local" already there and succeeds; none of the calls touches the
    // lists.
    const OutputRun run = Run("&mkldir(\"local\")&mkldir(\"local\\\\inner\")&mkldir(\"local\")");
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_TRUE(IsDirectory("html/local/inner"));
    EXPECT_EQ(run.genDirs, Names{});
    EXPECT_EQ(run.chgDirs, Names{});
}

TEST_F(OutputFunctionsTest, MkldirRefusesNamesAndReportsFailure) {
    ASSERT_TRUE(m_project.WriteFile("html/file", ""));
    // ".hidden" is refused here although &directory accepts it, and "a/../../d" would leave the
    // root. "missing/d" and "file" pass the name check and fail only at creation.
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "ERROR 95- illegal file path."},
        {"a:b", "ERROR 95- illegal file path."},
        {".hidden", "ERROR 95- illegal file path."},
        {"./d", "ERROR 95- illegal file path."},
        {"/tmp/d", "ERROR 95- illegal file path."},
        {"\\\\d", "ERROR 95- illegal file path."},
        {"a/../../d", "ERROR 95- illegal file path."},
        {"missing/d", "ERROR 122- unable to create directory."},
        {"file", "ERROR 122- unable to create directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputRun run = Run("&mkldir(\"" + std::string(c.name) + "\")");
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.message, c.message);
    }
    EXPECT_FALSE(m_project.Exists("d"));
}

// --- filelink ---

TEST_F(OutputFunctionsTest, FilelinkCopiesOnlyWhatChanged) {
    ASSERT_TRUE(m_project.WriteFile("html/src.txt", "source bytes"));
    const OutputRun first = Run("&filelink(\"src.txt\", \"copy.txt\")");
    ASSERT_EQ(first.result, 1) << first.message;
    EXPECT_EQ(Page("copy.txt"), "source bytes");
    EXPECT_EQ(first.genFiles, Names{"copy.txt\r\n"});
    EXPECT_EQ(first.chgFiles, Names{"copy.txt\r\n"});
    EXPECT_THAT(m_project.Listing(), HasSubstr("copy.txt linked."));
    const FileStamp copied = Stamp("html/copy.txt");

    PassTimeStampGranularity();
    // The second run sees equal bytes and skips both the copy and the change entry.
    const OutputRun same = Run("&filelink(\"src.txt\", \"copy.txt\")");
    ASSERT_EQ(same.result, 1) << same.message;
    EXPECT_EQ(same.genFiles, Names{"copy.txt\r\n"});
    EXPECT_EQ(same.chgFiles, Names{});
    EXPECT_EQ(Stamp("html/copy.txt"), copied);

    // Same size, different bytes.
    ASSERT_TRUE(m_project.WriteFile("html/src.txt", "SOURCE bytes"));
    const OutputRun changed = Run("&filelink(\"src.txt\", \"copy.txt\")");
    ASSERT_EQ(changed.result, 1) << changed.message;
    // The sizes match, so only the byte comparison tells these contents apart.
    EXPECT_EQ(changed.chgFiles, Names{"copy.txt\r\n"});
    EXPECT_EQ(Page("copy.txt"), "SOURCE bytes");
}

TEST_F(OutputFunctionsTest, FilelinkTakesAbsoluteSourceAndChecksTarget) {
    ASSERT_TRUE(m_project.WriteFile("outside.txt", "from outside"));
    // The source may be an absolute path outside the root, but the target "sub\..\in.txt" is
    // refused even though it would land inside it.
    const OutputRun run =
        Run("&filelink(\"" + m_project.PathOf("outside.txt") + "\", \"sub\\\\..\\\\in.txt\")");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, kIllegalPath);
    EXPECT_EQ(run.genFiles, Names{});

    for (const char* target : {"../x.txt", "/tmp/x.txt", "a:x.txt", "./x.txt", ""}) {
        SCOPED_TRACE(target);
        const OutputRun refused =
            Run("&filelink(\"" + m_project.PathOf("outside.txt") + "\", \"" + target + "\")");
        EXPECT_EQ(refused.result, 0);
        EXPECT_EQ(refused.message, kIllegalPath);
    }

    ASSERT_TRUE(m_project.WriteFile("html/sub/keep", ""));
    const OutputRun copied =
        Run("&filelink(\"" + m_project.PathOf("outside.txt") + "\", \"sub\\\\in.txt\")");
    ASSERT_EQ(copied.result, 1) << copied.message;
    EXPECT_EQ(Page("sub/in.txt"), "from outside");
    EXPECT_EQ(copied.genFiles, Names{"sub/in.txt\r\n"});
}

TEST_F(OutputFunctionsTest, FilelinkOntoItselfCopiesNothing) {
    ASSERT_TRUE(m_project.WriteFile("html/a.txt", "precious"));
    // link.txt is a link to a.txt, so each script names the same file twice, directly or through
    // the link.
    ASSERT_EQ(::symlink("a.txt", m_project.PathOf("html/link.txt").c_str()), 0);
    m_project.SetProjectKey(project_key::delh, 0);  // each run names only one of the two
    const FileStamp original = Stamp("html/a.txt");
    for (const char* script :
         {"&filelink(\"a.txt\", \"a.txt\")", "&filelink(\"link.txt\", \"a.txt\")",
          "&filelink(\"a.txt\", \"link.txt\")"}) {
        SCOPED_TRACE(script);
        // With resetupload set, every run records a change, so only the same-file check keeps the
        // copy from running; the stamp and the link show nothing was rewritten.
        m_project.SetProjectKey(project_key::resetupload, 1);
        const OutputRun run = Run(script);
        ASSERT_EQ(run.result, 1) << run.message;
        EXPECT_EQ(run.chgFiles.size(), 1u);
        EXPECT_EQ(Page("a.txt"), "precious");
        EXPECT_EQ(Stamp("html/a.txt"), original);
        struct stat link {};
        ASSERT_EQ(::lstat(m_project.PathOf("html/link.txt").c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
    }
}

TEST_F(OutputFunctionsTest, FilelinkFailures) {
    ASSERT_TRUE(m_project.WriteFile("html/src.txt", "x"));
    // dir is a directory, used both as a source and as a target that cannot be copied.
    ASSERT_TRUE(m_project.WriteFile("html/dir/keep", ""));
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"&filelink(\"missing.txt\", \"t.txt\")",
         "ERROR 11- filelink function could not open source file."},
        {"&filelink(\"dir\", \"t.txt\")",
         "ERROR 11- filelink function could not open source file."},
        {"&filelink(\"src.txt\", \"missing/t.txt\")",
         "ERROR 12- filelink function could not write to target directory."},
        {"&filelink(\"src.txt\", \"dir\")",
         "ERROR 12- filelink function could not write to target directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const OutputRun run = Run(c.script);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.message, c.message);
        EXPECT_EQ(run.chgFiles, Names{});
    }
    EXPECT_FALSE(m_project.Exists("html/t.txt"));
}

TEST(FilelinkFilesEqualTest, ComparesSizeAndBytes) {
    fixtures::TempDir dir;
    ASSERT_TRUE(dir.Ok()) << dir.Error();
    // The 5000 bytes span three 2048-byte chunks (0 to 2047, 2048 to 4095 and 4096 to 4999), so
    // index 4500 differs only in the last read.
    const std::string big(5000, 'b');
    std::string bigChanged = big;
    bigChanged[4500] = 'c';  // in the third chunk
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        bool equal;
    } cases[] = {
        {"both empty", "", "", true},
        {"equal", "abc", "abc", true},
        {"equal over chunks", big, big, true},
        {"differ in a later chunk", big, bigChanged, false},
        {"differ in size", "abc", "abcd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(fixtures::WriteTextFile(dir.File("a"), c.first, &error)) << error;
        ASSERT_TRUE(fixtures::WriteTextFile(dir.File("b"), c.second, &error)) << error;
        EXPECT_EQ(
            CFnFilelink::FilesEqual(CReadOnlyFile(dir.File("a")), CReadOnlyFile(dir.File("b"))),
            c.equal);
    }
    // A missing file and a directory are never equal, not even to themselves.
    EXPECT_FALSE(
        CFnFilelink::FilesEqual(CReadOnlyFile(dir.File("a")), CReadOnlyFile(dir.File("missing"))));
    EXPECT_FALSE(CFnFilelink::FilesEqual(CReadOnlyFile(dir.Path()), CReadOnlyFile(dir.Path())));
}

// --- filetest ---

TEST_F(OutputFunctionsTest, FiletestReportsFacts) {
    // Holding UTC makes the formatted times the same on any machine.
    const UtcTimeZone utc;
    ASSERT_TRUE(m_project.WriteFile("html/sub/f.txt", "12345"));
    ASSERT_TRUE(m_project.WriteFile("html/ro.txt", ""));
    ASSERT_TRUE(m_project.WriteFile("html/.hidden", ""));
    // ro.txt loses owner write permission, which gives attribute 33 = 32 + 1.
    ASSERT_EQ(::chmod(m_project.PathOf("html/ro.txt").c_str(), 0444), 0);
    // 2026-01-02 03:04:05 UTC modified, 2025-12-31 23:59:59 UTC accessed.
    const timespec times[2] = {{1767225599, 0}, {1767323045, 0}};
    // utimensat takes the access time first and the modification time second.
    ASSERT_EQ(::utimensat(AT_FDCWD, m_project.PathOf("html/sub/f.txt").c_str(), times, 0), 0);
    // As used here, code 5 or no code tests existence, 1 gives the modification time, 2 the access
    // time, 3 the size (3.7 is cut to 3) and 4 the attribute byte: 32 for a plain file, 16 for a
    // directory, 33 read-only, 34 hidden. An absolute path works as well.
    struct Case {
        std::string args;
        std::string value;
    } cases[] = {
        {"\"sub/f.txt\"", "1"},
        {"\"sub\\\\f.txt\", 5", "1"},
        {"\"missing.txt\"", "0"},
        {"\"missing/f.txt\", 5", "0"},
        {"\"sub\", exist", "1"},
        {"\"sub/f.txt\", 1", "2026-01-02 03:04:05"},
        {"\"sub/f.txt\", 2", "2025-12-31 23:59:59"},
        {"\"sub/f.txt\", 3", "5"},
        {"\"sub/f.txt\", 3.7", "5"},
        {"\"sub/f.txt\", 4", "32"},
        {"\"sub\", 4", "16"},
        {"\"ro.txt\", 4", "33"},
        {"\".hidden\", 4", "34"},
        {"\"" + m_project.PathOf("html/sub/f.txt") + "\", 3", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const OutputRun run =
            Run("&filetest(?v?, " + c.args + ")&html(\"out.html\", 2){[?v?]}", {{"v", "unset"}});
        ASSERT_EQ(run.result, 1) << run.message;
        EXPECT_EQ(Page("out.html"), "[" + c.value + "]");
    }
}

TEST_F(OutputFunctionsTest, FiletestCreationTimeIsATime) {
    ASSERT_TRUE(m_project.WriteFile("html/f.txt", ""));
    // The creation time depends on the file system, so only its format is checked.
    const OutputRun run =
        Run("&filetest(?v?, \"f.txt\", 0)&html(\"out.html\", 2){?v?}", {{"v", ""}});
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_THAT(Page("out.html"), ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} "
                                                          "[0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

TEST_F(OutputFunctionsTest, FiletestFailures) {
    ASSERT_TRUE(m_project.WriteFile("html/f.txt", ""));
    // A missing file gives 89 whatever the code, even the illegal 9. Only an existing file reaches
    // 123, for 9 and -1, and an undefined result variable gives 54.
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"&filetest(?v?, \"missing.txt\", 3)", "ERROR 89- file could not be opened."},
        {"&filetest(?v?, \"missing.txt\", 0)", "ERROR 89- file could not be opened."},
        {"&filetest(?v?, \"missing.txt\", 9)", "ERROR 89- file could not be opened."},
        {"&filetest(?v?, \"f.txt\", 9)", "ERROR 123- illegal code in argument."},
        {"&filetest(?v?, \"f.txt\", -1)", "ERROR 123- illegal code in argument."},
        {"&filetest(?nosuch?, \"f.txt\")", "ERROR 54- unrecognised variable name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const OutputRun run = Run(c.script, {{"v", ""}});
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.message, c.message);
    }
}

// --- htmlrootdir ---

TEST_F(OutputFunctionsTest, HtmlrootdirMovesLaterOutput) {
    ASSERT_TRUE(m_project.WriteFile("site/keep", ""));
    // The page before &htmlrootdir goes below the old root, while the later page and directory go
    // below "site", and the setting keeps the new value.
    const OutputRun run =
        Run("&html(\"a.html\"){old}&htmlrootdir(\"site\")&html(\"a.html\"){new}&directory(\"d\")");
    ASSERT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(Page("a.html"), "old");
    EXPECT_EQ(ProjectFile("site/a.html"), "new");
    EXPECT_TRUE(IsDirectory("site/d"));
    EXPECT_EQ(m_project.ProjectKey(project_key::roothtml), "site");
    EXPECT_THAT(m_project.Listing(), HasSubstr("Root HTML directory set to: \"site\"\r\n"));
}

TEST_F(OutputFunctionsTest, HtmlrootdirStoresPathUnchecked) {
    // The path is stored as given, backslash and colon included; only the next output call fails,
    // with 94.
    const OutputRun run = Run("&htmlrootdir(\"no\\\\such:dir\")&html(\"a.html\"){x}");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, kRootMissing);
    EXPECT_EQ(m_project.ProjectKey(project_key::roothtml), "no\\such:dir");
}

TEST_F(OutputFunctionsTest, HtmlrootdirFailsWhenTheRootCannotBeStored) {
    // The settings file cannot be written, so later pages would go below the old root.
    g_settings.SetPath(m_project.PathOf("missing/Quarn.ini"));
    const OutputRun run = Run("&htmlrootdir(\"site\")");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, "ERROR 67- file could not be opened for writing.");
}

}  // namespace
