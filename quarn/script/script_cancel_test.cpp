// Cancel and the stop signal end a job inside every walk over the script text, not only when the
// next block starts: each walk below would otherwise read a text 1,000+ levels deep to its end.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quarn/script/script_interpreter.h"
#include "quarn/script/testing/script_test_support.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "shared/output_buffer.h"
#include "tests/fixtures/nested_text.h"

namespace {

using fixtures::NestedText;

constexpr int kDepth = 5000;
const std::string kCancelled = "Script execution terminated by user.";

class ScriptCancelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_project.Ok()) << m_project.Error(); }
    void TearDown() override { ClearCancelRequest(); }
    script_testing::ScriptTestProject m_project;
};

TEST_F(ScriptCancelTest, EveryLongWalkStopsAtTheCancel) {
    ASSERT_TRUE(m_project.WriteFile("x.inc", "included"));
    const std::string blocks = NestedText("&if(1){", "x", "}", kDepth);
    struct Case {
        const char* name;
        std::string text;
        int pos;
        int tagForm;
        std::function<int(CScriptInterpreter&)> walk;
    };
    const std::vector<Case> cases = {
        {"skipping a block", blocks + "}", 0, 0, [](auto& in) { return in.SkipBlock(); }},
        {"skipping a tag block", NestedText("<fif 1>", "x", "</fif>", kDepth) + "</fif>", 0, 1,
         [](auto& in) { return in.SkipBlock(); }},
        {"a quoted argument", "(\"" + blocks + "\")", 0, 0,
         [](auto& in) { return in.ParseArgs(); }},
        {"a plain argument", "(" + NestedText("(", "1", ")", kDepth) + ")", 0, 0,
         [](auto& in) { return in.ParseArgs(); }},
        {"the subroutine lookup", blocks + "&defsub(\"s\"){}", 0, 0,
         [](auto& in) { return in.m_subroutines.Find(in, "s"); }},
        {"the include pass", blocks + "&include(\"x.inc\")", 0, 0,
         [](auto& in) { return in.ExpandIncludes(in); }},
        {"the calls of a block", NestedText("", "", "&voidfunction()", kDepth), 0, 0,
         [](auto& in) { return in.RunBlock(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptInterpreter interp(nullptr);
        interp.m_strText = c.text;
        interp.m_nPos = c.pos;
        interp.m_bTagForm = c.tagForm;
        g_bCancelRequested = true;
        EXPECT_EQ(c.walk(interp), 0);
        EXPECT_EQ(interp.m_strMessage, kCancelled);
        ClearCancelRequest();
        // Without the cancel the same walk gets through.
        CScriptInterpreter again(nullptr);
        again.m_strText = c.text;
        again.m_nPos = c.pos;
        again.m_bTagForm = c.tagForm;
        EXPECT_NE(c.walk(again), 0) << again.m_strMessage;
    }
}

// A cancel that comes while a lookup reads a definition again ends the job as cancelled, not as
// a definition with a wrong number of arguments.
TEST_F(ScriptCancelTest, ACancelWhileALookupReadsADefinitionSaysSo) {
    CScriptInterpreter interp(nullptr);
    interp.m_strText = "&defsub(\"s\"){}";
    ASSERT_EQ(interp.m_subroutines.Prepare(interp), 1) << interp.m_strMessage;
    g_bCancelRequested = true;
    EXPECT_EQ(interp.m_subroutines.Find(interp, "s"), script_result::kFailed);
    EXPECT_EQ(interp.m_strMessage, kCancelled);
}

// The user presses Cancel while a message box of the script is up.
class CancellingPrompter : public CScriptedPrompter {
public:
    int MessageBox(platform::MessageQueue* owner, std::string_view text, std::string_view caption,
                   int type) override {
        g_bCancelRequested = true;
        return CScriptedPrompter::MessageBox(owner, text, caption, type);
    }
};

// A cancel raised by a call part-way through a long flat block stops the block right after that
// call: nothing after it is written or run, though no block starts that could see the cancel.
TEST_F(ScriptCancelTest, ACancelRaisedInsideAFlatBlockStopsTheRestOfIt) {
    std::string rest;
    for (int i = 0; i < 1000; ++i)
        rest += "after" + std::to_string(i) + "&voidfunction()";
    CancellingPrompter prompter;
    const CScopedPrompter install(prompter);
    CScriptInterpreter interp(nullptr);
    COutputBuffer output;
    interp.m_pOutput = &output;
    interp.m_strText = "before&voidfunction()&msgbox(\"stop\")" + rest;
    EXPECT_EQ(interp.RunBlock(), 0);
    EXPECT_EQ(interp.m_strMessage, kCancelled);
    EXPECT_EQ(prompter.Questions().size(), 1u);
    EXPECT_EQ(std::string(output.GetWrittenText()), "before");
}

}  // namespace
