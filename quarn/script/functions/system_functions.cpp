/*
 * Implements the script built-ins for dialogs (msgbox, input), status output (print, cls), the
 * event log, shell commands, sleep, nested scripts (runscript) and reading back the last error
 * (geterror). Each class keeps a pointer to the interpreter it was built with, and its Execute
 * works the same way: CheckArgCount first, then EvalStringArg or EvalIntArg for each argument,
 * with the text landing in the interpreter's m_strMessage, then the action, and a result of kDone
 * or kFailed. Results meant for the script are written into a target variable through StoreIn.
 * Errors found here go through Fail with a number, and long waits watch g_bCancelRequested.
 */
#include "quarn/script/functions/system_functions.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/shell_command.h"
#include "quarn/script/functions/function_support.h"
#include "quarn/script/script_interpreter.h"
#include "quarn/services/event_log.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "quarn/services/settings.h"
#include "quarn/services/settings_keys.h"

using namespace script_result;
using namespace script_functions;

namespace {

// Error number handed to Fail when the shell cannot be started. The tests show it as "ERROR 93-
// command line failed."
constexpr int kCommandFailed = 93;
// Error number handed to Fail when a child script fails or the depth limit stops runscript. The
// tests show it as "ERROR 99- child script terminated with errors."
constexpr int kChildFailed = 99;

// The number of a numbered message: the digits after "ERROR" and an optional blank; "0" for a
// message that does not begin with "ERROR" or has no digits there.
std::string ErrorNumber(std::string_view message) {
    constexpr std::string_view kError = "ERROR";
    if (!message.starts_with(kError)) return "0";
    message.remove_prefix(kError.size());
    if (message.starts_with(' ')) message.remove_prefix(1);
    // Example: "ERROR 47- syntax" becomes " 47- syntax" after the prefix, then "47- syntax" after
    // the blank, so 2 digits are found and the result is "47". Only one blank is skipped, so
    // "ERROR  5" gives "0". The prefix test is case-sensitive, so "error 5" also gives "0".
    std::size_t digits = 0;
    while (digits < message.size() && message[digits] >= '0' && message[digits] <= '9')
        ++digits;
    return digits == 0 ? "0" : std::string(message.substr(0, digits));
}

// The target is the raw argument text as written, such as "?a?". SetVariable fails for a malformed
// or undefined name, and the tests show ERROR 48 or 54 in those cases.
ScriptResult StoreIn(CScriptInterpreter& interp, std::string_view target, std::string_view value) {
    return interp.SetVariable(target, value) ? kDone : kFailed;
}

}  // namespace

// --- msgbox ---

CFnMsgbox::CFnMsgbox(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnMsgbox::~CFnMsgbox() = default;

// Accepts (text), (text, type) or (target, text, type). The type is the last argument whenever
// there are two or more. With 3 arguments, the type is at index 2, the text at 1 and the target at
// 0; with 2, the type is at 1 and the text at 0.
ScriptResult CFnMsgbox::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 3)) return kFailed;
    const int count = interp.m_nArgCount;
    int type = 0;
    // The type and the text are both evaluated before the dialog, so an error in either one ends
    // the call with no question asked.
    if (count > 1 && !EvalIntArg(interp, Arg(interp, count - 1), type)) return kFailed;
    if (!interp.EvalStringArg(Arg(interp, count == 1 ? 0 : count - 2))) return kFailed;
    // The text is copied out of m_strMessage, which each later evaluation overwrites.
    const std::string text = interp.m_strMessage;
    const int button =
        CurrentPrompter().MessageBox(interp.m_hNotifyWnd, text, g_strProgramTitle.Get(), type);
    // Only the three-argument form stores the button, as decimal text: in the tests, No is stored
    // as "7". Because the target is checked only after the dialog, a bad target fails with the
    // question already asked.
    return count == 3 ? StoreIn(interp, Arg(interp, 0), std::to_string(button)) : kDone;
}

// --- input ---

CFnInput::CFnInput(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnInput::~CFnInput() = default;

// The target is argument 0 and the prompt, optional, is argument 1. With no prompt the prompt is
// empty. The default answer is always empty.
ScriptResult CFnInput::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 2)) return kFailed;
    std::string prompt;
    if (interp.m_nArgCount == 2) {
        if (!interp.EvalStringArg(Arg(interp, 1))) return kFailed;
        prompt = interp.m_strMessage;
    }
    const std::optional<std::string> answer =
        CurrentPrompter().Input(interp.m_hNotifyWnd, prompt, g_strProgramTitle.Get(), "");
    // A cancelled input (nullopt) leaves the target unchanged and still succeeds. An empty answer
    // is a value, so it is stored as "".
    return answer ? StoreIn(interp, Arg(interp, 0), *answer) : kDone;
}

// --- print, cls ---

CFnPrint::CFnPrint(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnPrint::~CFnPrint() = default;

// With no argument the line is a single blank. The argument is evaluated even without a window, so
// a syntax error still fails the call.
ScriptResult CFnPrint::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 0, 1)) return kFailed;
    std::string line = " ";
    if (interp.m_nArgCount == 1) {
        if (!interp.EvalStringArg(Arg(interp, 0))) return kFailed;
        line = interp.m_strMessage;
    }
    // A main window that does not take the line holds the job only until Cancel or the stop
    // signal: the line is dropped then.
    if (interp.m_hNotifyWnd != nullptr)
        PostStatusText(*interp.m_hNotifyWnd, std::move(line), &g_bCancelRequested);
    return kDone;
}

CFnCls::CFnCls(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnCls::~CFnCls() = default;

// Posts a clear request with no payload. It does not use the mailbox, so unlike print it never
// waits.
ScriptResult CFnCls::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 0, 0)) return kFailed;
    if (interp.m_hNotifyWnd != nullptr)
        interp.m_hNotifyWnd->Post(WM_FRAMENOTIFY, FRAME_CLEAR_VIEW, 0);
    return kDone;
}

// --- log ---

CFnLog::CFnLog(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnLog::~CFnLog() = default;

// No result of the append is checked, so the call succeeds whenever its argument evaluates.
ScriptResult CFnLog::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 1)) return kFailed;
    if (!interp.EvalStringArg(Arg(interp, 0))) return kFailed;
    AppendEventLog(interp.m_strMessage);
    return kDone;
}

// --- exec, sleep ---

CFnExec::CFnExec(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnExec::~CFnExec() = default;

// Only whether the shell could be started counts. The command's own exit status is not looked at,
// so "exit 3" still succeeds.
ScriptResult CFnExec::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 1)) return kFailed;
    if (!interp.EvalStringArg(Arg(interp, 0))) return kFailed;
    const bool started =
        platform::RunShellCommand(interp.m_strMessage, &g_bCancelRequested).has_value();
    // A cancel ended the command (and whatever it started): the job ends as cancelled.
    if (interp.CancelRequested()) return kFailed;
    return started ? kDone : Fail(interp, kCommandFailed);
}

CFnSleep::CFnSleep(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnSleep::~CFnSleep() = default;

// Zero or negative times put the end at or before now, so the loop never runs. Example: 250 ms
// sleeps for 100, 100 and then 50.
ScriptResult CFnSleep::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 1)) return kFailed;
    int milliseconds = 0;
    if (!EvalIntArg(interp, Arg(interp, 0), milliseconds)) return kFailed;
    // In steps, so that Cancel and the stop signal end even a sleep of weeks.
    constexpr auto kStep = std::chrono::milliseconds(100);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (auto now = std::chrono::steady_clock::now(); now < end && !g_bCancelRequested;
         now = std::chrono::steady_clock::now())
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, kStep));
    // A cancel raised during the sleep or just before it ends the job here, even after the whole
    // time has passed.
    return interp.CancelRequested() ? kFailed : kDone;
}

// --- runscript ---

CFnRunscript::CFnRunscript(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnRunscript::~CFnRunscript() = default;

// The depth check comes after the name is evaluated but before the child exists. A parent at
// kMaxLevel would start a child at kMaxLevel + 1, so it fails with 99 instead; levels 0 to
// kMaxLevel can run.
ScriptResult CFnRunscript::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 1)) return kFailed;
    if (!interp.EvalStringArg(Arg(interp, 0))) return kFailed;
    if (interp.m_nLevel >= kMaxLevel) return Fail(interp, kChildFailed);
    const std::string file = interp.m_strMessage;
    // On the heap: a chain of children keeps every level's interpreter alive at once.
    auto child = std::make_unique<CScriptInterpreter>(interp.m_hNotifyWnd);
    child->m_pParentListing = interp.m_pListingBudget;
    const int ok = child->RunScript(file, interp.m_nLevel + 1);
    // The child's final message becomes the parent's, so a good child leaves its completion text
    // in the parent. This happens before the result is checked.
    interp.m_strMessage = std::move(child->m_strMessage);
    return ok ? kDone : Fail(interp, kChildFailed);
}

// --- geterror ---

CFnGeterror::CFnGeterror(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnGeterror::~CFnGeterror() = default;

// When the second argument is nonzero or absent, the whole message is stored; when it is 0, only
// its number is. Because it is read through EvalIntArg, 0.5 counts as 0 in the tests. The message
// is the current project's lstprojerrmsg setting, which the tests show as empty when it was never
// set.
ScriptResult CFnGeterror::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 2)) return kFailed;
    int full = 1;
    if (interp.m_nArgCount == 2 && !EvalIntArg(interp, Arg(interp, 1), full)) return kFailed;
    const std::string message = g_settings.Get(g_strProject.Get(), project_key::lstprojerrmsg);
    return StoreIn(interp, Arg(interp, 0), full == 0 ? ErrorNumber(message) : message);
}
