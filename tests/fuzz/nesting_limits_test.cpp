// Every way of nesting blocks and subroutine calls ends at the nesting limit with ERROR 125 on the
// task thread's stack, under the sanitizers too, instead of overflowing it. The family tests
// cover if, the tag-form if, repeat and a subroutine calling itself; these are the other block
// built-ins and call forms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/script/script_interpreter.h"
#include "quarn/script/testing/script_test_support.h"
#include "tests/fixtures/nested_text.h"
#include "tests/fixtures/odbc_env.h"
#include "tests/fuzz/watched_run.h"

namespace {

using script_testing::ScriptTestProject;

// The exact status line every nesting case must end with; it is compared whole, so any change to
// the interpreter's wording fails every case at once.
const std::string kError125 = "ERROR 125- script nesting too deep.";

// Puts "x" inside CScriptInterpreter::kMaxNesting copies of `open`, closed by as many copies of
// `close`, so each case goes as deep as the interpreter's own limit without hard-coding its value.
std::string Nested(const std::string& open, const std::string& close) {
    return fixtures::NestedText(open, "x", close, CScriptInterpreter::kMaxNesting);
}

TEST(NestingLimitsTest, EveryFormOfNestingEndsWithNestingTooDeep) {
    // The ODBC environment has to be in place before the project adds its SQLite data source,
    // which the foreachrow case reads from.
    ASSERT_TRUE(fixtures::OdbcEnvironment::Install().Ok());
    ScriptTestProject project;
    ASSERT_TRUE(project.Ok()) << project.Error();
    // One row, so that the foreachrow case has a row for which its body runs and nests further.
    const std::string dsn = project.AddSqliteDatabase(
        "CREATE TABLE one (n INTEGER);"
        "INSERT INTO one VALUES (1);");
    ASSERT_FALSE(dsn.empty());
    // Opens a page block; all cases but "pages inside pages" and the subroutine cases put their
    // nest inside it and close it with the trailing "}".
    const std::string onPage = "&html(\"p.html\"){";
    struct Case {
        const char* name;
        std::string script;
    };
    // The else and elseif forms put an always-false &if first so that the branch body is what runs
    // and nests; each do level closes with &while(0) so its body runs once. The last four cases
    // have no nest in their text: depth comes only from calls made at run time, by a tag, by
    // &gosub, with an argument or from on_error.
    const std::vector<Case> cases = {
        {"loop", onPage + Nested("&loop(1){", "}") + "}"},
        {"do", onPage + Nested("&do{", "}&while(0)") + "}"},
        {"else", onPage + Nested("&if(0){}&else{", "}") + "}"},
        {"elseif", onPage + Nested("&if(0){}&elseif(1){", "}") + "}"},
        {"tag-form else", onPage + Nested("<fif 0></fif><felse>", "</felse>") + "}"},
        {"pages inside pages", Nested("&html(\"p.html\"){", "}")},
        {"foreachrow", "&datasource(\"" + dsn + "\")&sql(\"SELECT n FROM one\"){" + onPage +
                           Nested("&foreachrow(){", "}") + "}}"},
        {"tag-form call of itself", "&defsub(\"r\"){<fr>}" + onPage + "<fr>}"},
        {"two subroutines calling each other by gosub",
         "&defsub(\"a\"){&gosub(\"b\")}&defsub(\"b\"){&gosub(\"a\")}" + onPage + "&a}"},
        {"recursion with a growing argument", "&defsub(\"r\"){&r(?argv?+1)}" + onPage + "&r(0)}"},
        {"recursion inside the error handler",
         "&defsub(\"on_error\"){&r}&defsub(\"r\"){&r}" + onPage + "&die()}"},
    };
    // Every case overwrites the same script file in the same project, so the database and the ODBC
    // setup are shared by all cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(project.WriteFile("nest.scp", c.script));
        // The run gets its own thread and a time limit, so a case that hangs shows up as finished
        // being false instead of blocking the whole suite.
        const fuzz::WatchedRun watched = fuzz::RunWatched(project, "nest.scp");
        // ASSERT rather than EXPECT: a hung run's thread is left detached and may still be using
        // the project, so the remaining cases are not run on it.
        ASSERT_TRUE(watched.finished) << "hung";
        EXPECT_FALSE(watched.cancelled);
        // Result 0 with ERROR 125 means the script was stopped at the limit; a stack overflow
        // would end the process before these checks.
        EXPECT_EQ(watched.run.result, 0);
        EXPECT_EQ(watched.run.message, kError125);
    }
}

}  // namespace

namespace {

// 100,000 levels: far past the limit, where a recursion per level would overflow any stack.
TEST(NestingLimitsTest, AHundredThousandLevelsEndWithAMessageNotACrash) {
    constexpr int kDepth = 100000;
    ASSERT_TRUE(fixtures::OdbcEnvironment::Install().Ok());
    ScriptTestProject project;
    ASSERT_TRUE(project.Ok()) << project.Error();
    const std::string dsn = project.AddSqliteDatabase(
        "CREATE TABLE item (n INTEGER);"
        "INSERT INTO item VALUES (1);");
    ASSERT_FALSE(dsn.empty());
    const std::string onPage = "&html(\"p.html\"){";
    // The fuzzed script: a statement holding the nest, then pages written from data.
    const std::string fuzzed = "&datasource(\"" + dsn + "\")\r\n&sqlnr(\"UPDATE item SET n " +
                               fixtures::NestedText("&if(1){", "x", "}", kDepth) + "\")\r\n" +
                               "&datawrite(\"y.bin\", \"abc\")\r\n";
    // Each case carries its own expected result and message, since not every deep input reaches
    // the nesting limit.
    struct Case {
        const char* name;
        std::string script;
        int result;
        std::string message;
    };
    // Blocks skipped by &if(0) never run their bodies, so going past the limit there is no error
    // and the script completes with result 1. The parentheses fail as an expression syntax error
    // (ERROR 32) rather than at the nesting limit. The nest inside the &sqlnr string is refused at
    // an escape-brace depth of 8, long before any block runs.
    const std::vector<Case> cases = {
        {"blocks that run", onPage + fixtures::NestedText("&if(1){", "x", "}", kDepth) + "}", 0,
         kError125},
        {"tag blocks that run",
         onPage + fixtures::NestedText("<fif 1>", "x", "</fif>", kDepth) + "}", 0, kError125},
        {"blocks that are skipped",
         onPage + fixtures::NestedText("&if(0){", "x", "}", kDepth) + "}", 1,
         "Script execution complete."},
        {"parentheses in a condition",
         onPage + "&if(" + fixtures::NestedText("(", "1", ")", kDepth) + "){x}}", 0,
         "ERROR 32- arithmetic/Boolean expression contains syntax errors."},
        {"blocks in a statement", fuzzed, 0, "ERROR 1- escape braces nested more than 8 deep"},
    };
    // Same loop as the first test; deep.scp is rewritten for each case in the one project.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(project.WriteFile("deep.scp", c.script));
        const fuzz::WatchedRun watched = fuzz::RunWatched(project, "deep.scp");
        // A hang stops the loop here, because the detached thread may still hold the project.
        ASSERT_TRUE(watched.finished) << "hung";
        EXPECT_FALSE(watched.cancelled);
        EXPECT_EQ(watched.run.result, c.result);
        EXPECT_EQ(watched.run.message, c.message);
    }
}

}  // namespace
