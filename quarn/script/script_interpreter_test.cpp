/*
 * Tests the script interpreter through the ScriptTestProject fixture, which runs scripts in a
 * scratch project and lets tests read back pages, project keys, the run listing and the
 * generated-file lists. Some tests drive CScriptInterpreter directly and poke its public fields:
 * the keyword tables, comment stripping, escaping, include lookup and the include pass. Others run
 * whole scripts at level 0 (top-level) or level 1 (child) to check result codes, messages, the
 * recorded error line, captions and the listing. The rest check how the pending lists
 * (htmlgen.new, dirgen.new) and the committed lists (htmlgen.log, dirgen.log) are kept or dropped
 * when runs succeed, fail or are cut short.
 */
#include "quarn/script/script_interpreter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/script/listing_archive.h"
#include "quarn/script/testing/script_test_support.h"
#include "quarn/services/frame_caption.h"
#include "quarn/services/messages.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "shared/sce_codec.h"

namespace {

using script_testing::GrowingValueScript;
using script_testing::ListingSection;
using script_testing::ListingSections;
using script_testing::ScriptRun;
using script_testing::ScriptTestProject;

// Exact message a run leaves in m_strMessage when it finishes with result 1; tests compare against
// it rather than only checking the result code.
const std::string kComplete = "Script execution complete.";

// A page holding `body` exactly (no compaction).
std::string OnPage(std::string_view body) {
    // Wraps body in an html block writing p.html with mode 2, so the test can read back exactly
    // what the block produced via Page("p.html").
    return "&html(\"p.html\",2){" + std::string(body) + "}";
}

// Each test gets a fresh scratch project from m_project; the interpreter reads the project and
// global settings from it, so tests set keys through m_project before running.
class ScriptInterpreterTest : public ::testing::Test {
protected:
    // Stops the test at once if the scratch project could not be built, since every later step
    // would fail with unrelated errors.
    void SetUp() override { ASSERT_TRUE(m_project.Ok()) << m_project.Error(); }

    // The text the include pass makes of the file `path`, with the include-line table.
    struct Expansion {
        // Stays 0 when LoadScript fails; otherwise it holds ExpandIncludes' return value, so a
        // test can tell a load failure from an expansion failure only through the message.
        int ok = 0;
        std::string message;
        std::string text;
        // Include-line table entries of the form "file|line"; the pass appends one when an include
        // starts and one when the including file resumes.
        std::vector<std::string> map;
    };
    // Runs only the load, comment strip and include pass, with no listing, lists or execution, so
    // tests can inspect the spliced text and the line table alone.
    Expansion Expand(std::string_view path) {
        CScriptInterpreter interp(nullptr);
        Expansion expansion;
        if (!interp.LoadScript(path)) {
            expansion.message = interp.m_strMessage;
            return expansion;
        }
        interp.StripComments();
        interp.m_astrIncludeMap.push_back(std::string(path) + "|1");
        // The interpreter is passed as its own argument, so nested includes expand within the same
        // object and share its text and table.
        expansion.ok = interp.ExpandIncludes(interp);
        expansion.message = interp.m_strMessage;
        expansion.text = interp.m_strExpanded;
        expansion.map = interp.m_astrIncludeMap;
        return expansion;
    }

    ScriptTestProject m_project;
};

// Checks the fixed tables a fresh interpreter starts with and the lookups built on them.
TEST_F(ScriptInterpreterTest, ConstructorPresetsTablesAndMessage) {
    CScriptInterpreter interp(nullptr);
    // 88 is kKeywordCount; the spot checks below pin a few indices, since scripts and code
    // elsewhere refer to keywords by position.
    ASSERT_EQ(interp.m_astrKeywords.size(), 88u);
    EXPECT_EQ(interp.m_astrKeywords[0], "sql");
    EXPECT_EQ(interp.m_astrKeywords[34], "while");
    EXPECT_EQ(interp.m_astrKeywords[74], "elseif");
    EXPECT_EQ(interp.m_astrKeywords[87], "voidfunction");
    // Each keyword must map back to its own index, so the table holds no duplicates that would
    // shadow a later entry.
    for (int i = 0; i < CScriptInterpreter::kKeywordCount; ++i)
        EXPECT_EQ(interp.KeywordIndex(interp.m_astrKeywords[static_cast<std::size_t>(i)]), i);
    // Includes are handled by the include pass before execution, so "include" is not a keyword.
    EXPECT_EQ(interp.KeywordIndex("include"), -1);
    // The lookup is case-sensitive: an upper-case spelling is not found.
    EXPECT_EQ(interp.KeywordIndex("HTML"), -1);
    // Each entry is an "f" followed by the function name, with spaces on both sides of it.
    EXPECT_EQ(interp.m_strBlockFuncs,
              " fsql fhtml fforeachrow fif felse fdefsub floop fgetdata ffor fdo frepeat fdialup "
              "fpop3session fgetmails fsendmail fftpsession felseif ");
    // Space-delimited, like the block list, so whole entries can be matched.
    EXPECT_EQ(interp.m_strFTagExclusions, " ont orm rame rameset n ieldset ");
    EXPECT_EQ(interp.m_strMessage,
              "ERROR65- an undefined error occurred whilst running script file.");
    EXPECT_TRUE(interp.IsBlockFunction("html"));
    EXPECT_TRUE(interp.IsBlockFunction("elseif"));
    // Whole names only: "htm" and "ql" are inside listed names, but are none.
    EXPECT_FALSE(interp.IsBlockFunction("htm"));
    EXPECT_FALSE(interp.IsBlockFunction("ql"));
    EXPECT_FALSE(interp.IsBlockFunction(""));
    EXPECT_FALSE(interp.IsBlockFunction("cls"));
}

// An empty script still runs the full job: it starts the lists, writes the listing and clears the
// error line.
TEST_F(ScriptInterpreterTest, EmptyScriptCompletes) {
    m_project.SetProjectKey(project_key::htmltop, "top.html");
    // Run writes the text to the fixture's script file and runs it as a top-level job.
    const ScriptRun run = m_project.Run("");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.message, kComplete);
    // A top-level run starts new lists, htmltop included.
    EXPECT_EQ(m_project.ProjectKey(project_key::htmltop), "");
    EXPECT_EQ(m_project.LastErrorLine(), -1);

    m_project.SetProjectKey(project_key::htmltop, "top.html");
    // Level 1 runs the same file as a child, which must not reset the parent's project state such
    // as htmltop.
    const ScriptRun child = m_project.RunFile(ScriptTestProject::kScriptName, 1);
    EXPECT_EQ(child.result, 1);
    EXPECT_EQ(child.message, kComplete);
    EXPECT_EQ(m_project.ProjectKey(project_key::htmltop), "top.html");
}

// A successful top-level run clears resetupload, resets the global last error line from 7 to -1,
// commits the generated list and folds the working listing lt0 into the run listing.
TEST_F(ScriptInterpreterTest, SuccessResetsRunState) {
    m_project.SetProjectKey(project_key::resetupload, 1);
    // A stale error line from an earlier run, set so the reset to -1 can be seen.
    g_settings.Set(kGlobalSection, global_key::lasterrorline, 7);
    const ScriptRun run = m_project.Run(OnPage("hello"));
    EXPECT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(run.message, kComplete);
    EXPECT_EQ(m_project.Page("p.html"), "hello");
    // Cleared only on success; FailureKeepsResetUpload checks that a failed run leaves it at 1.
    EXPECT_EQ(m_project.ProjectKey(project_key::resetupload), 0);
    EXPECT_EQ(m_project.LastErrorLine(), -1);
    // The committed list holds one page per line, each ending in CRLF.
    EXPECT_EQ(m_project.GeneratedFiles(), "p.html\r\n");
    // The working listing is removed once its text is folded into the run listing.
    EXPECT_FALSE(m_project.Exists("lt0"));
    EXPECT_NE(m_project.Listing().find("+ Script file: script.scp\r\n"), std::string::npos);
}

TEST_F(ScriptInterpreterTest, FailureKeepsResetUpload) {
    m_project.SetProjectKey(project_key::resetupload, 1);
    const ScriptRun run = m_project.Run("\r\n{");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, "ERROR 73- opening curly braces found without owner function.");
    EXPECT_EQ(m_project.ProjectKey(project_key::resetupload), 1);
    EXPECT_EQ(m_project.LastErrorLine(), 2);
}

// A failed child's pages stay listed for its parent, with those of the last complete lists (its
// failure cut the work short); a failed top-level run leaves the lists of the last one that
// completed and drops the pending ones.
TEST_F(ScriptInterpreterTest, FailedRunsKeepTheLastCompleteLists) {
    ASSERT_EQ(m_project.Run(OnPage("a")).result, 1);
    ASSERT_EQ(m_project.GeneratedFiles(), "p.html\r\n");
    ASSERT_TRUE(m_project.WriteFile(ScriptTestProject::kScriptName, "&html(\"q.html\",2){b}\r\n{"));
    const ScriptRun child = m_project.RunFile(ScriptTestProject::kScriptName, 1);
    EXPECT_EQ(child.result, 0);
    // The child's pending list holds its own page first, followed by those of the last complete
    // lists.
    EXPECT_EQ(m_project.ReadFile("htmlgen.new"), "q.html\r\np.html\r\n");
    EXPECT_EQ(m_project.GeneratedFiles(), "p.html\r\n");

    // The same failing file run at top level; this time the pending lists must be dropped.
    const ScriptRun top = m_project.RunFile(ScriptTestProject::kScriptName, 0);
    EXPECT_EQ(top.result, 0);
    EXPECT_EQ(m_project.GeneratedFiles(), "p.html\r\n");
    // Neither pending nor old lists remain after a failed top-level run, while p.html stays on
    // disk because nothing was deleted.
    EXPECT_FALSE(m_project.Exists("htmlgen.new"));
    EXPECT_FALSE(m_project.Exists("htmlgen.o"));
    EXPECT_TRUE(m_project.Exists("html/p.html"));
}

// A run in which an error cut work short (a failed child that its parent's handler ignored, an
// error ignored in the run itself) deletes nothing that the last complete run made, locally or
// through its lists: "c.html" and its directory stay on disk and listed. A retry that succeeded
// cut nothing short. The next run that completes with nothing cut short deletes them.
TEST_F(ScriptInterpreterTest, ARunCutShortDeletesNothingStale) {
    const std::string connect =
        m_project.AddSqliteDatabase("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);");
    ASSERT_FALSE(connect.empty());
    const std::string source = "&datasource(\"" + connect + "\")";
    const std::string ignore = "&defsub(\"on_error\"){&ignore()}";
    const std::string pageA = "&html(\"a.html\", 2){A}";
    const std::string pageB = "&html(\"b.html\", 2){B}";
    const std::string partC = "&directory(\"dc\")&html(\"dc/c.html\", 2){C}";
    // Each case runs a first, whole run that makes a, b and dc/c, then a second run that does not
    // make dc/c, then a plain run with only a and b.
    struct Case {
        const char* name;
        std::string whole;     // main.scp of the first run, which makes a, b and dc/c
        std::string cut;       // main.scp of the second run
        std::string child;     // child.scp of the first run
        std::string cutChild;  // child.scp of the second run
        bool keepsC;
    };
    // In the first two cases the second run completes despite an error its handler ignored, so
    // dc/c must survive; in the third the handler creates the missing table and retries, the retry
    // succeeds, and dc/c is deleted as stale.
    const Case cases[] = {
        {"a failed child, ignored", ignore + pageA + "&runscript(\"child.scp\")",
         ignore + pageA + "&runscript(\"child.scp\")", pageB + partC, pageB + "&die()" + partC,
         true},
        {"an error ignored in the run",
         source + ignore + pageA + pageB + "&sql(\"SELECT * FROM t\"){" + partC + "}",
         source + ignore + pageA + pageB + "&sql(\"SELECT * FROM missing\"){" + partC + "}", "", "",
         true},
        {"a retry that succeeded", source + pageA + pageB + partC,
         source + "&defsub(\"on_error\"){&sqlnr(\"CREATE TABLE later (a INTEGER)\")&retry()}" +
             pageA + pageB + "&sql(\"SELECT * FROM later\"){}",
         "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty html root and no lists, so a case cannot see pages or
        // list entries left by the one before.
        std::filesystem::remove_all(m_project.PathOf("html"));
        std::filesystem::create_directory(m_project.PathOf("html"));
        for (const char* list : {"htmlgen.log", "htmlgen.o", "dirgen.log", "dirgen.o"})
            std::filesystem::remove(m_project.PathOf(list));
        ASSERT_TRUE(m_project.WriteFile("child.scp", c.child));
        ASSERT_EQ(m_project.Run(c.whole, "main.scp").result, 1);
        // Confirms the whole run made the page the later runs decide about.
        ASSERT_TRUE(m_project.Page("dc/c.html"));

        ASSERT_TRUE(m_project.WriteFile("child.scp", c.cutChild));
        const ScriptRun cut = m_project.Run(c.cut, "main.scp");
        EXPECT_EQ(cut.result, 1);
        EXPECT_EQ(cut.message, kComplete);
        EXPECT_EQ(m_project.Page("dc/c.html").has_value(), c.keepsC);
        EXPECT_EQ(m_project.GeneratedFiles().find("dc/c.html") != std::string::npos, c.keepsC);
        EXPECT_EQ(m_project.ReadFile("dirgen.log").value_or("").find("dc") != std::string::npos,
                  c.keepsC);
        EXPECT_TRUE(m_project.Page("a.html"));
        EXPECT_TRUE(m_project.Page("b.html"));
        EXPECT_FALSE(m_project.Exists("htmlgen.new"));
        EXPECT_FALSE(m_project.Exists("dirgen.new"));

        // This run completes with nothing cut short, so everything not made again, dc/c.html and
        // the dc directory, is deleted and dropped from both lists.
        const ScriptRun clean = m_project.Run(pageA + pageB, "main.scp");
        EXPECT_EQ(clean.result, 1) << clean.message;
        EXPECT_FALSE(m_project.Exists("html/dc"));
        EXPECT_EQ(m_project.GeneratedFiles(), "a.html\r\nb.html\r\n");
        // The directory list ends empty because this run made no directory.
        EXPECT_EQ(m_project.ReadFile("dirgen.log"), "");
    }
}

// The pending lists belong to the job that wrote them: a top-level run that fails, after a child
// that failed or one that completed, leaves none behind.
TEST_F(ScriptInterpreterTest, PendingListsEndWithTheirRun) {
    // A first complete run leaves p.html as the committed list both cases compare against.
    ASSERT_EQ(m_project.Run(OnPage("a")).result, 1);
    struct Case {
        const char* name;
        std::string child;
        std::string main;
    };
    // In both cases the top-level run fails, once because of the child's error and once after a
    // child that completed; the child's page and directory must not reach the committed lists.
    const Case cases[] = {
        {"a failed child", "&directory(\"d\")&html(\"c.html\"){c}&die()",
         "&runscript(\"child.scp\")"},
        {"a complete child, then an error", "&directory(\"d\")&html(\"c.html\"){c}",
         "&runscript(\"child.scp\")&die()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_project.WriteFile("child.scp", c.child));
        const ScriptRun run = m_project.Run(c.main, "main.scp");
        EXPECT_EQ(run.result, 0);
        EXPECT_FALSE(m_project.Exists("htmlgen.new"));
        EXPECT_FALSE(m_project.Exists("dirgen.new"));
        EXPECT_EQ(m_project.GeneratedFiles(), "p.html\r\n");
        // The child's page stays on disk: the failed run deletes nothing, it only discards the
        // pending lists.
        EXPECT_TRUE(m_project.Page("c.html"));
    }
}

// A relative root is taken from the current directory, the project's.
TEST_F(ScriptInterpreterTest, HtmlRootDirIsTheProjectsRoot) {
    // The interpreter is built before the key changes, so each call reads roothtml afresh; an
    // empty key gives "html".
    CScriptInterpreter interp(nullptr);
    EXPECT_EQ(interp.HtmlRootDir(), "html");
    m_project.SetProjectKey(project_key::roothtml, "site\\pages/./");
    // Backslashes become slashes, "./" parts and the trailing slash are removed.
    EXPECT_EQ(interp.HtmlRootDir(), "site/pages");
    m_project.SetProjectKey(project_key::roothtml, "/srv/www/");
    EXPECT_EQ(interp.HtmlRootDir(), "/srv/www");
}

TEST_F(ScriptInterpreterTest, TopLevelReturnSucceeds) {
    // return at the top level ends the whole run with success; the stray brace after it raises no
    // error.
    const ScriptRun run = m_project.Run(OnPage("a") + "&return()\r\n{ never run");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.message, kComplete);
    EXPECT_EQ(m_project.Page("p.html"), "a");
}

// A script that cannot be opened fails with error 66 before the caption is set or the working
// listing is folded.
TEST_F(ScriptInterpreterTest, MissingScriptFailsBeforeAnythingElse) {
    std::vector<std::string> captions;
    SetFrameCaptionHook([&](const std::string& caption) { captions.push_back(caption); });
    const ScriptRun run = m_project.RunFile("nosuch.scp");
    SetFrameCaptionHook({});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, "ERROR 66- the script file nosuch.scp could not be opened.");
    // No caption at all: the caption is set only after the script is loaded.
    EXPECT_TRUE(captions.empty());
    // The listing stays as created; nothing was folded into the run listing.
    EXPECT_TRUE(m_project.Exists("lt0"));
    EXPECT_FALSE(m_project.Exists("listfile.txt"));
}

// The caption shows the base name of the running script and goes back to the bare title when the
// run ends.
TEST_F(ScriptInterpreterTest, CaptionNamesTheRunningScript) {
    std::vector<std::string> captions;
    SetFrameCaptionHook([&](const std::string& caption) { captions.push_back(caption); });
    ASSERT_TRUE(m_project.WriteFile("sub/page.scp", ""));
    // The path is given with a backslash; the run still finds sub/page.scp and the caption uses
    // only the base name.
    const ScriptRun run = m_project.RunFile("sub\\page.scp");
    SetFrameCaptionHook({});
    EXPECT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(captions, (std::vector<std::string>{"Quarn Pro- page.scp", "Quarn Pro"}));
}

// A directory named lt0 blocks the working listing, so the run fails with error 67 and the reason
// from the system.
TEST_F(ScriptInterpreterTest, ListingThatCannotBeCreatedFails) {
    // Writing a file inside lt0 makes lt0 a directory.
    ASSERT_TRUE(m_project.WriteFile("lt0/blocker", ""));
    std::vector<std::string> captions;
    SetFrameCaptionHook([&](const std::string& caption) { captions.push_back(caption); });
    const ScriptRun run = m_project.Run("");
    SetFrameCaptionHook({});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, "ERROR 67- file could not be opened for writing. The file " +
                               m_project.PathOf("lt0") + " could not be written: is a directory.");
    EXPECT_EQ(captions, std::vector<std::string>{"Quarn Pro"});
}

TEST_F(ScriptInterpreterTest, ListingThatLosesBytesFailsTheRun) {
    // Linking lt0 to /dev/full makes every write to it fail with no space left, which must fail
    // the run even though the script itself succeeds.
    ASSERT_EQ(::symlink("/dev/full", m_project.PathOf("lt0").c_str()), 0);
    const ScriptRun run = m_project.Run(OnPage("text for the listing"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, "ERROR 67- file could not be opened for writing. The file " +
                               m_project.PathOf("lt0") +
                               " could not be written: no space left on device.");
    // The partial listing is not folded into the run listing as if it were whole.
    EXPECT_EQ(m_project.Listing().find("text for the listing"), std::string::npos);
}

// A script running a child in a loop, each child logging a growing value: the children's
// listings and their sections together stay within the limit, with one closing line where the
// listing was cut, and every run goes to its end.
TEST_F(ScriptInterpreterTest, ListingOfAJobAndItsChildrenStopsAtTheLimit) {
    // Small limit so 50 children, each logging a growing value, go past it well before the job
    // ends.
    constexpr std::size_t kLimit = 16384;
    constexpr int kChildren = 50;
    ASSERT_TRUE(m_project.WriteFile("child.scp", GrowingValueScript(20, "child.html")));
    ASSERT_TRUE(m_project.WriteFile(
        "main.scp", "&defvar(?n?)&for(?n?,1,?n?<=" + std::to_string(kChildren) +
                        ",1){&runscript(\"child.scp\")}" + GrowingValueScript(20, "main.html")));
    CScriptInterpreter interp(nullptr);
    // Set on this interpreter directly, so the limit covers the main job and every child it runs.
    interp.m_nListingLimit = kLimit;
    EXPECT_EQ(interp.RunScript("main.scp", 0), 1);
    EXPECT_EQ(interp.m_strMessage, kComplete);
    for (const char* page : {"child.html", "main.html"})
        EXPECT_EQ(m_project.Page(page).value_or("").size(), 60u) << page;
    EXPECT_FALSE(m_project.Exists("lt0"));
    EXPECT_FALSE(m_project.Exists("lt1"));

    const std::string cutLine = CListingArchive::CutLine(kLimit);
    const std::string listing = m_project.Listing();
    // The listing may pass the limit only by the CRLF and the single cut line placed where it was
    // cut.
    EXPECT_LE(listing.size(), kLimit + 2 + cutLine.size());
    const std::vector<ListingSection> sections = ListingSections(listing);
    ASSERT_GT(sections.size(), 1u);
    // More than one child fits before the cut, but not all 50, so the cut happens partway through
    // the loop.
    ASSERT_LT(sections.size(), static_cast<std::size_t>(kChildren));
    for (const ListingSection& section : sections)
        EXPECT_EQ(section.script, "child.scp");
    EXPECT_TRUE(sections.back().body.ends_with("\r\n" + cutLine));
    // The first and last match are the same, so the cut line is written once, not once per child
    // that runs after the cut.
    EXPECT_EQ(listing.find(cutLine), listing.rfind(cutLine));
}

TEST_F(ScriptInterpreterTest, ListingOffWritesNoListing) {
    // With listen set to 0, no working listing is created and the run listing stays empty.
    m_project.SetProjectKey(project_key::listen, 0);
    const ScriptRun run = m_project.Run(OnPage("a") + "\r\n{");
    EXPECT_EQ(run.result, 0);
    EXPECT_FALSE(m_project.Exists("lt0"));
    EXPECT_EQ(m_project.Listing(), "");
    // The error line is still recorded without a listing.
    EXPECT_EQ(m_project.LastErrorLine(), 2);
}

TEST_F(ScriptInterpreterTest, ListsThatCannotStartStopTheRun) {
    // A pending list cannot go while a non-empty directory holds its name.
    ASSERT_TRUE(m_project.WriteFile("htmlgen.new/keep", ""));
    const ScriptRun run = m_project.Run("");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, "ERROR 67- file could not be opened for writing. The file " +
                               m_project.PathOf("htmlgen.new") +
                               " could not be removed: is a directory.");
}

// The job that runs a script clears the flag; a run at any level stops on a set one.
TEST_F(ScriptInterpreterTest, RunsLeaveTheCancelFlagAsFound) {
    // A one-space script, so the run has something to load.
    ASSERT_TRUE(m_project.WriteFile(ScriptTestProject::kScriptName, " "));
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        // Set before each run; both the top-level and the child run stop at once with the
        // termination message.
        g_bCancelRequested = true;
        const ScriptRun run = m_project.RunFile(ScriptTestProject::kScriptName, level);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.message, "Script execution terminated by user.");
        EXPECT_TRUE(g_bCancelRequested);
    }
    // Cleared here because the flag is global and would stop every later test's runs.
    g_bCancelRequested = false;
}

TEST_F(ScriptInterpreterTest, PlainScriptEndsAtItsFirstZeroByte) {
    // Text after the NUL byte is ignored, so the stray brace never reaches the parser and the page
    // holds only "ab".
    const ScriptRun run = m_project.Run(OnPage("ab") + std::string(1, '\0') + "{");
    EXPECT_EQ(run.result, 1) << run.message;
    EXPECT_EQ(m_project.Page("p.html"), "ab");
}

TEST_F(ScriptInterpreterTest, EncodedScriptsAreDecodedByTheirExtension) {
    std::string encoded;
    ASSERT_EQ(EncodeScript(OnPage("decoded"), encoded), SceEncodeResult::kOk);
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        int result;
        std::string message;
    };
    // Flipping the low bit of the first byte after the header spoils the file's check, which must
    // be refused as not encoded.
    std::string badCheck = encoded;
    // kSceHeader.size() indexes the byte just past the header.
    badCheck[kSceHeader.size()] = static_cast<char>(badCheck[kSceHeader.size()] ^ 1);
    // The .sce extension is matched in any case and only as the last extension; a .sce.txt file is
    // read as plain text, so its encoded bytes are taken as page text outside any html block and
    // fail with error 74.
    const std::vector<Case> cases = {
        {"lower case", "a.sce", encoded, 1, kComplete},
        {"upper case", "b.SCE", encoded, 1, kComplete},
        {"mixed case", "c.ScE", encoded, 1, kComplete},
        {"further extension is plain text", "d.sce.txt", encoded, 0,
         "ERROR 74- attempt made to write HTML without open file."},
        {"too short", "e.sce", encoded.substr(0, kScePreambleSize), 0,
         "ERROR 121- script file not encoded."},
        {"wrong header", "f.sce", "X" + encoded.substr(1), 0,
         "ERROR 121- script file not encoded."},
        {"wrong check byte", "g.sce", badCheck, 0, "ERROR 121- script file not encoded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_project.WriteFile(c.file, c.bytes));
        const ScriptRun run = m_project.RunFile(c.file);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.message, c.message);
        if (c.result) {
            EXPECT_EQ(m_project.Page("p.html"), "decoded");
        }
    }
}

// Each "#" starts a comment that runs to the LF; the comment with its line ending becomes CRLF, so
// line counts stay the same.
TEST_F(ScriptInterpreterTest, StripCommentsKeepsLinesAndEscapes) {
    struct Case {
        const char* name;
        std::string text;
        std::string stripped;
    };
    // A backslash before "#" keeps it as text, but a doubled backslash escapes only itself; quotes
    // do not protect "#"; text with no comment keeps its bare LF.
    const std::vector<Case> cases = {
        {"text, blank and comment", "text #comment\nnext", "text \r\nnext"},
        {"CR before LF goes with the comment", "a#b\r\nc", "a\r\nc"},
        {"escaped hash kept with its backslash", "a\\#b #c\n", "a\\#b \r\n"},
        {"escaped backslash before hash", "a\\\\#b\nc", "a\\\\\r\nc"},
        {"no LF drops the rest", "keep # drop", "keep "},
        {"hash inside quotes starts a comment", "&x(\"a#b\")\nz", "&x(\"a\r\nz"},
        {"backslash at the end", "a\\", "a\\"},
        {"no comment", "a\nb", "a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptInterpreter interp(nullptr);
        interp.m_strText = c.text;
        interp.StripComments();
        EXPECT_EQ(interp.m_strText, c.stripped);
    }
}

// Each flag bit escapes one kind of character with a backslash: 1 "#", 2 "&", 4 "?", 8 "\", 16 "{"
// and "}"; 31 sets all five.
TEST_F(ScriptInterpreterTest, EscapeSpecialsMarksTheFlaggedCharacters) {
    const std::string text = "#&?\\{}x";
    struct Case {
        int flags;
        std::string escaped;
    };
    // With 16 the brace already behind a backslash still gets its own backslash; the old backslash
    // escapes nothing unless bit 8 doubles it.
    const std::vector<Case> cases = {
        {0, text},
        {1, "\\#&?\\{}x"},
        {2, "#\\&?\\{}x"},
        {4, "#&\\?\\{}x"},
        {8, "#&?\\\\{}x"},
        {16, "#&?\\\\{\\}x"},
        {31, "\\#\\&\\?\\\\\\{\\}x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CScriptInterpreter interp(nullptr);
        interp.m_strText = text;
        EXPECT_EQ(interp.EscapeSpecials(c.flags), 1);
        EXPECT_EQ(interp.m_strText, c.escaped);
    }
}

// The count is the number of LF bytes plus one, so an empty text has one line and a lone LF has
// two.
TEST_F(ScriptInterpreterTest, CountLinesCountsLineFeeds) {
    EXPECT_EQ(CScriptInterpreter::CountLines(""), 1);
    EXPECT_EQ(CScriptInterpreter::CountLines("a\r\nb\nc"), 3);
    EXPECT_EQ(CScriptInterpreter::CountLines("\n"), 2);
}

// FindInclude returns the position of the "&" or "<" that starts an include, or -1, and sets
// m_bTagForm to 1 for the tag form.
TEST_F(ScriptInterpreterTest, FindIncludeInBothFormsOnly) {
    struct Case {
        const char* name;
        std::string text;
        int pos;
        int tagForm;
    };
    // The name is matched in any case and only when a non-letter follows; a backslash before it
    // does not hide it; only "<finclude" counts as the tag form.
    const std::vector<Case> cases = {
        {"ampersand", "ab&include(\"x\")", 2, 0},
        {"upper case", "&INCLUDE(\"x\")", 0, 0},
        {"tag form", "x<finclude \"x\">", 1, 1},
        {"tag form upper F", "<FInclude \"x\">", 0, 1},
        {"behind a backslash", "\\&include(\"x\")", 1, 0},
        {"longer name", "&includes(\"x\")&include (\"y\")", 14, 0},
        {"tag without f", "<include \"x\">", -1, 1},
        {"closer is no include", "</finclude>", -1, 1},
        {"name at the end", "&include", 0, 0},
        {"none", "text", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptInterpreter interp(nullptr);
        interp.m_strText = c.text;
        EXPECT_EQ(interp.FindInclude(0), c.pos);
        if (c.pos >= 0) {
            EXPECT_EQ(interp.m_bTagForm, c.tagForm);
        }
    }
}

TEST_F(ScriptInterpreterTest, IncludesAreSplicedWithTheirLineTable) {
    ASSERT_TRUE(m_project.WriteFile("main.scp", "m1\r\nm2\r\nx&include(\"inc.scp\") y\r\nm4"));
    ASSERT_TRUE(m_project.WriteFile("inc.scp", "i1\r\ni2\r\ni3\r\ni4\r\ni5"));
    // The call is replaced by CRLF and the included text; the rest of the calling line, " y",
    // follows the include's last line.
    const Expansion e = Expand("main.scp");
    ASSERT_EQ(e.ok, 1) << e.message;
    EXPECT_EQ(e.text, "m1\r\nm2\r\nx\r\ni1\r\ni2\r\ni3\r\ni4\r\ni5 y\r\nm4");
    EXPECT_EQ(e.map, (std::vector<std::string>{"main.scp|1", "inc.scp|4", "main.scp|9"}));
}

// Each case rewrites main.scp and expands it alone, checking how the include's text is spliced.
TEST_F(ScriptInterpreterTest, IncludePassCases) {
    ASSERT_TRUE(m_project.WriteFile("plain.inc", "P"));
    ASSERT_TRUE(m_project.WriteFile("specials.inc", "&?\\{}#c\n"));
    ASSERT_TRUE(m_project.WriteFile("comment.inc", "c #gone\nd"));
    ASSERT_TRUE(m_project.WriteFile("outer.inc", "<o&include(\"plain.inc\")o>"));
    ASSERT_TRUE(m_project.WriteFile("a)b.inc", "AB"));
    ASSERT_TRUE(m_project.WriteFile("sub/deep.inc", "D"));
    std::string encoded;
    ASSERT_EQ(EncodeScript("E", encoded), SceEncodeResult::kOk);
    ASSERT_TRUE(m_project.WriteFile("enc.sce", encoded));
    struct Case {
        const char* name;
        std::string main;
        std::string expanded;
    };
    // The optional second argument is an expression giving the escape flags used by
    // EscapeSpecials; without bit 1 the include's comments are stripped and its LF becomes CRLF.
    const std::vector<Case> cases = {
        {"plain", "[&include(\"plain.inc\")]", "[\r\nP]"},
        {"tag form", "[<finclude \"plain.inc\">]", "[\r\nP]"},
        {"blanks before the list", "[&include (\"plain.inc\")]", "[\r\nP]"},
        {"encoded include", "[&include(\"enc.sce\")]", "[\r\nE]"},
        {"flags 0", "[&include(\"specials.inc\",0)]", "[\r\n&?\\{}\r\n]"},
        // With bit 1 the comment of the include is kept as text.
        {"flags 31", "[&include(\"specials.inc\",31)]", "[\r\n\\&\\?\\\\\\{\\}\\#c\n]"},
        {"flags as an expression", "[&include(\"specials.inc\",1+1)]", "[\r\n\\&?\\{}\r\n]"},
        {"comments of the include stripped", "[&include(\"comment.inc\")]", "[\r\nc \r\nd]"},
        {"nested", "[&include(\"outer.inc\")]", "[\r\n<o\r\nPo>]"},
        {"two includes", "&include(\"plain.inc\")-&include(\"plain.inc\")", "\r\nP-\r\nP"},
        {"backslash path", "[&include(\"sub\\\\deep.inc\")]", "[\r\nD]"},
        {"include behind a backslash", "[\\&include(\"plain.inc\")]", "[\\\r\nP]"},
        // The text resumes after the first ")" from the call, inside the file name.
        {"name holding )", "[&include(\"a)b.inc\")]", "[\r\nABb.inc\")]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_project.WriteFile("main.scp", c.main));
        const Expansion e = Expand("main.scp");
        EXPECT_EQ(e.ok, 1) << e.message;
        EXPECT_EQ(e.text, c.expanded);
    }
}

// Each failing include fails the run, with the error line taken from the file that holds the
// failing call.
TEST_F(ScriptInterpreterTest, IncludeFailuresStopTheRunAtTheCall) {
    ASSERT_TRUE(m_project.WriteFile("self.inc", "x\r\n&include(\"self.inc\")"));
    ASSERT_TRUE(m_project.WriteFile("ping.inc", "&include(\"./sub/../pong.inc\")"));
    ASSERT_TRUE(m_project.WriteFile("pong.inc", "&include(\"ping.inc\")"));
    ASSERT_TRUE(m_project.WriteFile("plain.inc", "P"));
    // Creates the sub directory so that "./sub/../pong.inc" resolves to pong.inc and the loop is
    // seen through a differently spelled path.
    ASSERT_TRUE(m_project.WriteFile("sub/other", ""));
    const std::string k116 = "ERROR 116- unable to open include file.";
    struct Case {
        const char* name;
        std::string main;
        std::string message;
        int line;
    };
    // Including a file already in the chain, the main script included, is refused with error 116
    // rather than expanding forever.
    const std::vector<Case> cases = {
        {"missing file", "\r\n&include(\"nosuch.inc\")",
         "ERROR 66- the script file nosuch.inc could not be opened.", 2},
        {"no arguments", "&include()", "ERROR 68- illegal number of arguments in function.", 1},
        {"three arguments", "&include(\"plain.inc\",1,2)",
         "ERROR 68- illegal number of arguments in function.", 1},
        {"name not quoted", "&include(plain.inc)", "ERROR 47- syntax error in text string.", 1},
        {"includes itself", "&include(\"self.inc\")", k116, 2},
        {"main script included", "&include(\"script.scp\")", k116, 1},
        {"loop through another name", "&include(\"ping.inc\")", k116, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptRun run = m_project.Run(c.main);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.message, c.message);
        EXPECT_EQ(m_project.LastErrorLine(), c.line);
    }
}

// A chain may hold the main script and up to 31 includes; the 32nd include is refused.
TEST_F(ScriptInterpreterTest, IncludeChainHoldsAtMost32Files) {
    // level<n>.inc includes level<n+1>.inc; the last one is plain text.
    const auto writeChain = [&](int files) {
        for (int i = 1; i < files; ++i) {
            ASSERT_TRUE(
                m_project.WriteFile("level" + std::to_string(i) + ".inc",
                                    "&include(\"level" + std::to_string(i + 1) + ".inc\")"));
        }
        ASSERT_TRUE(m_project.WriteFile("level" + std::to_string(files) + ".inc", "deep"));
    };
    // The main script and 31 includes.
    writeChain(31);
    // 31 include files below the main script, the deepest plain text.
    ScriptRun run = m_project.Run(OnPage("&include(\"level1.inc\")"));
    EXPECT_EQ(run.result, 1) << run.message;
    std::string page;
    // Each level adds a CRLF ahead of its text, so 31 levels give 31 CRLFs before "deep".
    for (int i = 0; i < 31; ++i)
        page += "\r\n";
    EXPECT_EQ(m_project.Page("p.html"), page + "deep");

    // One more file makes 33 in the chain with the main script, which fails with error 116.
    writeChain(32);
    run = m_project.Run(OnPage("&include(\"level1.inc\")"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, "ERROR 116- unable to open include file.");
}

// An error inside an included file is reported with that file's name and its own line number,
// found through the include-line table.
TEST_F(ScriptInterpreterTest, ErrorsInIncludesReportTheirOwnFileAndLine) {
    // The main script includes a five-line file on its line 3.
    ASSERT_TRUE(m_project.WriteFile("inc.scp", "\r\n{\r\n\r\n\r\n"));
    ASSERT_TRUE(m_project.WriteFile("blank.scp", "\r\n\r\n\r\n\r\n"));
    struct Case {
        const char* name;
        std::string main;
        std::string report;
        int line;
    };
    const std::vector<Case> cases = {
        {"line 2 of the include", "\r\n\r\n&include(\"inc.scp\")\r\n",
         "{\r\n^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^\r\n"
         "Error in or near above line. (Line 2 of file \"inc.scp\")\r\n",
         2},
        {"line 4 of the main script after the include", "\r\n\r\n&include(\"blank.scp\")\r\n{\r\n",
         "{\r\n^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^ ^\r\n"
         "Error in or near above line. (Line 4 of file \"script.scp\")\r\n",
         4},
    };
    const std::string k73 = "ERROR 73- opening curly braces found without owner function.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptRun run = m_project.Run(c.main);
        EXPECT_EQ(run.result, 0);
        // The message stays bare; the report goes to the listing.
        EXPECT_EQ(run.message, k73);
        EXPECT_EQ(m_project.LastErrorLine(), c.line);
        const std::string listing = m_project.Listing();
        EXPECT_NE(listing.find(c.report), std::string::npos) << listing;
        EXPECT_NE(listing.find("\r\n" + k73 + "\r\nProcessing halted.\r\n"), std::string::npos)
            << listing;
    }
}

}  // namespace
