// The subroutine lookup reads the script once per run however many calls it makes and however
// deep its blocks nest, and fails where the whole-text search fails.

#include "quarn/script/subroutine_index.h"

#include <gtest/gtest.h>

#include <string>

#include "quarn/script/script_interpreter.h"
#include "quarn/script/testing/script_test_support.h"
#include "quarn/services/program_context.h"
#include "tests/fixtures/nested_text.h"

namespace {

using fixtures::NestedText;
using script_testing::ScriptTestProject;

// Each test starts only if the test project could be set up, and shows its error otherwise.
class SubroutineIndexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_project.Ok()) << m_project.Error(); }
    ScriptTestProject m_project;
};

TEST_F(SubroutineIndexTest, ManyCallsAndDeepBlocksReadTheScriptOnce) {
    constexpr int kDepth = 2000;
    constexpr int kCalls = 500;
    // The definition stands behind a skipped nest of kDepth blocks; every call walks to it.
    std::string script =
        "&defvar(?n?)&assign(?n?,0)&if(0){" + NestedText("&if(1){", "x", "}", kDepth) + "}\r\n";
    for (int i = 0; i < kCalls; ++i)
        script += "&count()";
    script += "\r\n&defsub(\"count\"){&inc(?n?)}";
    // defvar, assign, if, the nest, the calls, defsub and inc.
    const int callsInText = 3 + kDepth + kCalls + 2;

    CScriptInterpreter interp(nullptr);
    interp.m_strText = script;
    ASSERT_EQ(interp.RunBlock(), 1) << interp.m_strMessage;
    // The last walk read each call in the text exactly once, the nest's calls and every &count()
    // included.
    EXPECT_EQ(interp.m_subroutines.CallsWalked(), callsInText);
    ASSERT_TRUE(interp.ExpandText("?n?")) << interp.m_strMessage;
    // ?n? equals kCalls, so every &count() found the defsub and ran its body once.
    EXPECT_EQ(interp.m_strMessage, std::to_string(kCalls));
}

TEST_F(SubroutineIndexTest, FailsWhereTheSearchCannotReadTheText) {
    struct Case {
        const char* name;
        std::string script;
        std::string message;
    };
    const std::string e77 = "ERROR 77- function/subroutine nosuch not recognised.";
    // Each script must fail with the listed message; where &die runs, its text names the
    // definition that was reached.
    const Case cases[] = {
        {"a defsub after an unreadable call is still found",
         "&if(0){&x(\"open\r\n}&defsub(\"s\"){&die(\"found\")}\r\n&s\r\n", "found"},
        {"a defsub whose arguments do not parse ends the search", "&s\r\n&defsub(\"s\"\r\n",
         "ERROR 49- premature end of script."},
        {"a match before the broken defsub is found",
         "&defsub(\"s\"){&die(\"first\")}\r\n&s\r\n&defsub(", "first"},
        {"a defsub with two names", "&s\r\n&defsub(\"s\",\"t\"){}",
         "ERROR 68- illegal number of arguments in function."},
        {"no definition", "&nosuch\r\n&defsub(\"s\"){}", e77},
    };
    // Each case runs its whole script through the test project, which reports the result code and
    // the message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const script_testing::ScriptRun run = m_project.Run(c.script);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.message, c.message);
    }
}

// The name is evaluated at each call: &a and then &b find the definition, but once ?name? is "b",
// &a is not recognised.
TEST_F(SubroutineIndexTest, DefinitionNamesAreEvaluatedAtEachCall) {
    const script_testing::ScriptRun run = m_project.Run(
        "&defvar(?name?)&assign(?name?,\"a\")&defsub(\"?name?\"){&inc(?n?)}&defvar(?n?)"
        "&assign(?n?,0)\r\n&a\r\n&assign(?name?,\"b\")\r\n&b\r\n&a\r\n");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, "ERROR 77- function/subroutine a not recognised.");
}

}  // namespace
