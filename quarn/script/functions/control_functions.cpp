/*
 * Implements the script language's control functions (conditions, loops, subroutine calls and
 * error-handler signals) as objects that work on one shared CScriptInterpreter. Each Execute
 * checks the argument list, usually requires an open block at interp.m_nPos, and returns a
 * ScriptResult. Loops run each pass through RunLoopPass and go on only while it returns kNextPass;
 * any other result (break, return, failure) passes straight up. The if/elseif/else chain lives in
 * interp.m_nIfState: if and elseif set it, and else reads it and closes the chain. gosub saves and
 * restores m_nPos, m_nErrorPos and m_bTagForm around running a subroutine elsewhere in the text.
 */
#include "quarn/script/functions/control_functions.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "quarn/script/functions/function_support.h"
#include "quarn/script/number_text.h"
#include "quarn/script/script_interpreter.h"
#include "quarn/services/messages.h"

using namespace script_result;
using namespace script_functions;

namespace {

// Message numbers given to Fail and LoadMessage for each error below.
constexpr int kDoWithoutWhile = 69;
constexpr int kUnknownSubroutine = 77;
constexpr int kBreakOutsideLoop = 84;
constexpr int kContinueOutsideLoop = 85;
constexpr int kUnknownOperator = 86;
constexpr int kDied = 87;
constexpr int kElseWithoutIf = 91;
constexpr int kOutsideHandler = 118;

// m_nIfState values: the last branch ran, it was skipped, or no chain is open.
constexpr int kBranchRan = 1;
constexpr int kBranchSkipped = 0;
constexpr int kNoChain = 3;

// The truth of if, elseif, loop and while: the number truncated toward zero, without wrapping,
// is not 0.
bool IsTrue(std::string_view number) {
    // For example "0.9" truncates to 0 and is false, while "-1.5" truncates to -1 and is true.
    return TruncateToInt(NumberFromText(number)) != 0;
}

// if and elseif once the block is open and the condition is known.
ScriptResult RunIfBranch(CScriptInterpreter& interp, bool isElseif, bool condition) {
    // An elseif needs an open chain. Once a branch has run, each later elseif skips its block and
    // leaves the state at kBranchRan, so a closing else skips too.
    if (isElseif) {
        if (interp.m_nIfState == kNoChain) return Fail(interp, kElseWithoutIf);
        if (interp.m_nIfState == kBranchRan) return SkipRestOfBlock(interp);
    }
    // The state is set after the block because ifs inside the block change m_nIfState; setting it
    // afterwards restores this level's chain. The block's result, such as a break, is returned
    // unchanged.
    if (condition) {
        const ScriptResult result = RunClosedBlock(interp);
        interp.m_nIfState = kBranchRan;
        return result;
    }
    if (!interp.SkipBlock()) return kFailed;
    // An elseif only reaches this point with the state already kBranchSkipped, so only if needs to
    // set it.
    if (!isElseif) interp.m_nIfState = kBranchSkipped;
    return kDone;
}

// A loop whose condition is false before a pass: skip its block from the body, done.
ScriptResult SkipLoopBody(CScriptInterpreter& interp, int body) {
    // The position goes back to the body start, because evaluating the condition can move it, and
    // SkipRestOfBlock skips from there.
    interp.m_nPos = body;
    return SkipRestOfBlock(interp);
}

}  // namespace

// --- if / elseif with one condition ---

CFnIf::CFnIf(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnIf::~CFnIf() = default;

// mode 1 is elseif. The block must open before the condition is evaluated, so a missing block is
// reported even when the condition would be false.
ScriptResult CFnIf::Execute(int mode) {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 1)) return kFailed;
    if (!interp.ExpectBlockOpen()) return kFailed;
    if (!interp.EvalNumberArg(Arg(interp, 0))) return kFailed;
    return RunIfBranch(interp, mode == 1, IsTrue(interp.m_strMessage));
}

// --- strcmp, and if / elseif with comparisons ---

CFnStrcmp::CFnStrcmp(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnStrcmp::~CFnStrcmp() = default;

// mode 0 is strcmp, which stores "1" or "0" in its first argument; mode 1 is if and mode 2 is
// elseif.
ScriptResult CFnStrcmp::Execute(int mode) {
    CScriptInterpreter& interp = *m_pInterp;
    const bool isStrcmp = mode == 0;
    // strcmp takes its result variable before the triples.
    m_nNextArg = isStrcmp ? 1 : 0;
    const int tripleArgs = interp.m_nArgCount - m_nNextArg;
    // Valid counts are one triple plus any number of join-and-triple groups: 3, 7, 11 and so on.
    // For example, 7 gives (7-3)%4 = 0 and passes, while 5 gives 2 and fails. strcmp's result
    // variable is not counted here.
    if (tripleArgs < 3 || (tripleArgs - 3) % 4 != 0) return Fail(interp, kArgumentCount);
    if (!EvaluateTriples()) return kFailed;
    if (isStrcmp) return interp.SetVariable(Arg(interp, 0), m_bResult ? "1" : "0");
    if (!interp.ExpectBlockOpen()) return kFailed;
    return RunIfBranch(interp, mode == 2, m_bResult);
}

// Starting at false and joined by "or" makes the first triple the result. Every triple is
// evaluated even after the result is settled, so a failing later operand still fails. Returns 1
// once the arguments run out.
int CFnStrcmp::EvaluateTriples() {
    CScriptInterpreter& interp = *m_pInterp;
    m_bResult = false;
    m_strJoin = "or";
    for (;;) {
        bool truth = false;
        if (!CompareTriple(truth)) return 0;
        // No precedence: each triple joins the result so far.
        if (m_strJoin == "or") {
            m_bResult = m_bResult || truth;
        } else if (m_strJoin == "and") {
            m_bResult = m_bResult && truth;
        } else {
            return Fail(interp, kUnknownOperator);
        }
        m_nNextArg += 3;
        if (m_nNextArg >= interp.m_nArgCount) return 1;
        // Join words are matched case-insensitively, so "AND" works.
        m_strJoin = platform::AsciiLowered(Arg(interp, m_nNextArg));
        ++m_nNextArg;
    }
}

// Both operands are evaluated before the operator is looked at, so an unknown operator is reported
// only after both evaluations succeed. The operator text itself is lowercased, not evaluated.
int CFnStrcmp::CompareTriple(bool& truth) {
    CScriptInterpreter& interp = *m_pInterp;
    const auto arg = [&](int offset) -> const std::string& {
        return Arg(interp, m_nNextArg + offset);
    };
    if (!interp.EvalStringArg(arg(0))) return 0;
    std::string left = interp.m_strMessage;
    if (!interp.EvalStringArg(arg(2))) return 0;
    std::string right = interp.m_strMessage;
    std::string op = platform::AsciiLowered(arg(1));
    constexpr std::string_view kNoCase = ".nc";
    if (op.size() >= kNoCase.size() &&
        op.compare(op.size() - kNoCase.size(), kNoCase.size(), kNoCase) == 0) {
        op.resize(op.size() - kNoCase.size());
        left = platform::AsciiLowered(left);
        right = platform::AsciiLowered(right);
    }
    // std::string compares bytes as unsigned values.
    if (op == "eq") {
        truth = left == right;
    } else if (op == "ne") {
        truth = left != right;
    } else if (op == "lt") {
        truth = left < right;
    } else if (op == "gt") {
        truth = left > right;
    } else if (op == "in") {
        // An empty left operand is always found, so "in" with "" is true and "ni" with "" is
        // false.
        truth = right.find(left) != std::string::npos;
    } else if (op == "ni") {
        truth = right.find(left) == std::string::npos;
    } else {
        return Fail(interp, kUnknownOperator);
    }
    return 1;
}

// --- else ---

CFnElse::CFnElse(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnElse::~CFnElse() = default;

ScriptResult CFnElse::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    // The chain is closed before the argument check, so even a failing else ends it, and a second
    // else reports else-without-if.
    const int oldState = interp.m_nIfState;
    interp.m_nIfState = kNoChain;
    if (!CheckArgCount(interp, 0, 0)) return kFailed;
    if (oldState == kNoChain) return Fail(interp, kElseWithoutIf);
    if (!interp.ExpectBlockOpen()) return kFailed;
    // Only kBranchSkipped runs the else block; kBranchRan skips it.
    if (oldState == kBranchSkipped) return RunClosedBlock(interp);
    return SkipRestOfBlock(interp);
}

// --- for ---

CFnFor::CFnFor(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnFor::~CFnFor() = default;

// The start value is evaluated once. The condition is evaluated before each pass and stops the
// loop when it is 0. The step is applied after each pass that returns kNextPass.
ScriptResult CFnFor::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 4, 4)) return kFailed;
    if (!interp.ExpectBlockOpen()) return kFailed;
    // The position just inside the block; every pass starts again from here.
    m_nBody = interp.m_nPos;
    // The body's calls overwrite the argument list; the texts are evaluated afresh each pass.
    m_strVarRef = Arg(interp, 0);
    m_strCond = Arg(interp, 2);
    m_strStep = Arg(interp, 3);
    if (!interp.EvalNumberArg(Arg(interp, 1))) return kFailed;
    if (!interp.SetVariable(m_strVarRef, interp.m_strMessage)) return kFailed;
    for (;;) {
        interp.m_nPos = m_nBody;
        double condition = 0;
        if (!EvalDoubleArg(interp, m_strCond, condition)) return kFailed;
        // The condition is tested as a double, so 0.5 keeps the loop going, unlike IsTrue, where
        // 0.5 truncates to 0.
        if (condition == 0.0) return SkipLoopBody(interp, m_nBody);
        const ScriptResult result = RunLoopPass(interp, m_nBody);
        if (result != kNextPass) return result;
        if (!ApplyStep()) return kFailed;
    }
}

// The variable is read back before stepping, so a change the body makes carries into the next
// value. For example, a body that sets it to 5 with a step of 1 gives 6.
int CFnFor::ApplyStep() {
    CScriptInterpreter& interp = *m_pInterp;
    double step = 0;
    if (!EvalDoubleArg(interp, m_strVarRef, m_dValue)) return 0;
    if (!EvalDoubleArg(interp, m_strStep, step)) return 0;
    m_dValue += step;
    return interp.SetVariable(m_strVarRef, FormatNumber(m_dValue));
}

// --- do ... while ---

CFnDo::CFnDo(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnDo::~CFnDo() = default;

// The body always runs at least once. After a pass that ends by break, the while is still parsed
// but not evaluated, so the position ends past it; after a normal pass, the while decides whether
// to repeat.
ScriptResult CFnDo::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 0, 0)) return kFailed;
    if (!interp.ExpectBlockOpen()) return kFailed;
    m_nBody = interp.m_nPos;
    for (;;) {
        const ScriptResult result = RunLoopPass(interp, m_nBody, m_nLast);
        if (m_nLast == kBreak && result == kDone) {
            m_bCondition = false;
            return ReadWhile(false) ? kDone : kFailed;
        }
        if (result != kNextPass) return result;
        if (!ReadWhile(true)) return kFailed;
        if (!m_bCondition) return kDone;
    }
}

// The block's closing character is skipped first, then white space. The while may be written as
// '&' or as a tag starting "<f"/"<F". The error position is moved to the while so that its errors
// point there. With evaluate false, the arguments are only parsed.
int CFnDo::ReadWhile(bool evaluate) {
    CScriptInterpreter& interp = *m_pInterp;
    const auto size = static_cast<int>(interp.m_strText.size());
    const auto at = [&](int pos) {
        // Reads past the end yield '\0', so a text ending right after the block fails as
        // do-without-while instead of indexing out of range.
        return pos < size ? interp.m_strText[static_cast<std::size_t>(pos)] : '\0';
    };
    // Past the block's last character and the white space after it.
    ++interp.m_nPos;
    // Every byte up to ' ' counts as white space, including control characters.
    while (interp.m_nPos < size && static_cast<unsigned char>(at(interp.m_nPos)) <= ' ')
        ++interp.m_nPos;
    const int start = interp.m_nPos;
    const char first = at(start);
    const bool isTag = first == '<' && (at(start + 1) == 'f' || at(start + 1) == 'F');
    if (first != '&' && !isTag) return Fail(interp, kDoWithoutWhile);
    interp.m_nErrorPos = start;
    interp.m_bTagForm = isTag ? 1 : 0;
    interp.m_nPos = start + (isTag ? 2 : 1);
    if (!interp.ReadFunctionName()) return 0;
    m_strName = platform::AsciiLowered(interp.m_strFuncName);
    if (m_strName != "while") return Fail(interp, kDoWithoutWhile);
    if (!interp.ParseArgs()) return 0;
    if (!evaluate) return 1;
    if (!CheckArgCount(interp, 1, 1)) return 0;
    if (!interp.EvalNumberArg(Arg(interp, 0))) return 0;
    m_bCondition = IsTrue(interp.m_strMessage);
    return 1;
}

// --- loop ---

CFnLoop::CFnLoop(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnLoop::~CFnLoop() = default;

// The condition text is kept because the body's calls overwrite the argument list; it is evaluated
// again before each pass, and a false first test skips the body.
ScriptResult CFnLoop::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 1)) return kFailed;
    if (!interp.ExpectBlockOpen()) return kFailed;
    m_nBody = interp.m_nPos;
    m_strCond = Arg(interp, 0);
    for (;;) {
        if (!interp.EvalNumberArg(m_strCond)) return kFailed;
        if (!IsTrue(interp.m_strMessage)) return SkipLoopBody(interp, m_nBody);
        const ScriptResult result = RunLoopPass(interp, m_nBody);
        if (result != kNextPass) return result;
    }
}

// --- repeat ---

CFnRepeat::CFnRepeat(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnRepeat::~CFnRepeat() = default;

ScriptResult CFnRepeat::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    // The count is taken before the body runs, because the body's calls overwrite m_nArgCount.
    const int argCount = interp.m_nArgCount;
    if (!CheckArgCount(interp, 1, 2)) return kFailed;
    if (!interp.ExpectBlockOpen()) return kFailed;
    m_nBody = interp.m_nPos;
    if (argCount == 2) m_strVarRef = Arg(interp, 0);
    int count = 0;
    if (!EvalIntArg(interp, Arg(interp, argCount - 1), count)) return kFailed;
    // A count of zero or less skips the body without setting the variable.
    if (count <= 0) return SkipLoopBody(interp, m_nBody);
    // With two arguments the variable takes 1..count before each pass; for example, a count of 3
    // sets 1, 2 and 3.
    for (int i = 1; i <= count; ++i) {
        if (argCount == 2 && !interp.SetVariable(m_strVarRef, std::to_string(i))) return kFailed;
        const ScriptResult result = RunLoopPass(interp, m_nBody);
        if (result != kNextPass) return result;
    }
    return kDone;
}

// --- break, continue, return ---

CFnBreak::CFnBreak(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnBreak::~CFnBreak() = default;

// These return only signals; loops and gosub decide what the signals mean.
ScriptResult CFnBreak::Execute() {
    return CheckArgCount(*m_pInterp, 0, 0) ? kBreak : kFailed;
}

CFnContinue::CFnContinue(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnContinue::~CFnContinue() = default;

ScriptResult CFnContinue::Execute() {
    return CheckArgCount(*m_pInterp, 0, 0) ? kContinue : kFailed;
}

CFnReturn::CFnReturn(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnReturn::~CFnReturn() = default;

ScriptResult CFnReturn::Execute() {
    return CheckArgCount(*m_pInterp, 0, 0) ? kReturn : kFailed;
}

// --- defsub ---

CFnDefsub::CFnDefsub(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnDefsub::~CFnDefsub() = default;

// The name is evaluated, so a failing name expression fails here, but the body is only skipped
// when execution reaches the definition.
ScriptResult CFnDefsub::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 1, 1) || !interp.EvalStringArg(Arg(interp, 0))) return kFailed;
    if (!interp.ExpectBlockOpen()) return kFailed;
    return SkipRestOfBlock(interp);
}

// --- gosub and calls of user subroutines ---

CFnGosub::CFnGosub(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnGosub::~CFnGosub() = default;

// An empty name is the gosub(name) form; a non-empty name is a call made directly by the
// subroutine's name. An unknown subroutine restores the call's position and returns kBlockEnd with
// the message set, rather than kFailed.
ScriptResult CFnGosub::Execute(std::string_view name) {
    CScriptInterpreter& interp = *m_pInterp;
    m_strName = name;
    m_nSavedErrorPos = interp.m_nErrorPos;
    m_bSavedTagForm = interp.m_bTagForm;
    m_nAfterName = interp.m_nPos;
    const bool isCallByName = !m_strName.empty();
    // The error handler's call reads no argument list and binds no argv: the position where
    // the failed call stopped holds the rest of the text, not arguments of on_error.
    const bool isHandlerCall = isCallByName && interp.m_bInErrorHandler &&
                               platform::EqualsIgnoringAsciiCase(m_strName, "on_error");
    if (isCallByName) {
        m_strWanted = platform::AsciiLowered(m_strName);
    } else {
        if (!CheckArgCount(interp, 1, 1) || !interp.EvalStringArg(Arg(interp, 0))) return kFailed;
        m_strWanted = platform::AsciiLowered(interp.m_strMessage);
    }

    const ScriptResult found = interp.m_subroutines.Find(interp, m_strWanted);
    if (found != kDone) {
        interp.m_bTagForm = m_bSavedTagForm;
        if (found == kFailed) return kFailed;
        interp.m_nErrorPos = m_nSavedErrorPos;
        interp.m_nPos = m_nAfterName;
        interp.m_strMessage = LoadMessage(kUnknownSubroutine, m_strWanted);
        return kBlockEnd;
    }
    // Find leaves the position and tag form at the definition; they are saved before the argument
    // parsing below moves them.
    const int definition = interp.m_nPos;
    const int definitionTagForm = interp.m_bTagForm;

    int afterCall = m_nAfterName;
    int bound = 0;
    if (isCallByName && !isHandlerCall) {
        // A failure in the call's own arguments is reported at the call, not at the definition.
        const int definitionErrorPos = interp.m_nErrorPos;
        interp.m_nErrorPos = m_nSavedErrorPos;
        interp.m_nPos = m_nAfterName;
        interp.m_bTagForm = m_bSavedTagForm;
        if (!interp.ParseArgs()) return kFailed;
        // Execution resumes after the call's argument list, not after its name.
        afterCall = interp.m_nPos;
        if (!BindArguments(bound)) return kFailed;
        interp.m_nErrorPos = definitionErrorPos;
    }

    interp.m_nPos = definition;
    interp.m_bTagForm = definitionTagForm;
    if (!interp.ExpectBlockOpen()) return kFailed;
    const ScriptResult result = RunClosedBlock(interp);
    // break or continue escaping a subroutine body is an error; any other result, return included,
    // ends the call normally.
    switch (result) {
        case kFailed:
            return kFailed;
        case kBreak:
            return Fail(interp, kBreakOutsideLoop);
        case kContinue:
            return Fail(interp, kContinueOutsideLoop);
        default:
            break;
    }
    interp.m_nPos = afterCall;
    interp.m_bTagForm = m_bSavedTagForm;
    if (!UnbindArguments(bound)) return kFailed;
    // retry and ignore pass through to whoever called the handler.
    return result == kRetry || result == kIgnore ? result : kDone;
}

// bound counts only successful definitions, so an unbind removes exactly those. On failure the
// message is saved first, because unbinding may overwrite it.
int CFnGosub::BindArguments(int& bound) {
    CScriptInterpreter& interp = *m_pInterp;
    // Every value is taken before the first is bound, so an argument that reads ?argv? sees the
    // caller's arguments, not this call's.
    std::vector<std::string> values;
    values.reserve(interp.m_astrArgs.size());
    for (const std::string& raw : interp.m_astrArgs) {
        if (!interp.EvalArg(raw)) return 0;
        values.push_back(interp.m_strMessage);
    }
    for (const std::string& value : values) {
        const bool defined = interp.DefineVariable("argv");
        if (defined) ++bound;
        if (!defined || !interp.SetVariable("?argv?", value)) {
            const std::string message = interp.m_strMessage;
            UnbindArguments(bound);
            bound = 0;
            interp.m_strMessage = message;
            return 0;
        }
    }
    return 1;
}

// Stops at the first failed delete, so the earlier deletes stay done.
int CFnGosub::UnbindArguments(int bound) {
    CScriptInterpreter& interp = *m_pInterp;
    for (int i = 0; i < bound; ++i)
        if (!interp.DeleteVariable("?argv?")) return 0;
    return 1;
}

// --- retry, ignore ---

CFnRetry::CFnRetry(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnRetry::~CFnRetry() = default;

ScriptResult CFnRetry::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 0, 0)) return kFailed;
    // Outside an error handler, retry and ignore are errors.
    return interp.m_bInErrorHandler ? kRetry : Fail(interp, kOutsideHandler);
}

CFnIgnore::CFnIgnore(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnIgnore::~CFnIgnore() = default;

ScriptResult CFnIgnore::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 0, 0)) return kFailed;
    return interp.m_bInErrorHandler ? kIgnore : Fail(interp, kOutsideHandler);
}

// --- die ---

CFnDie::CFnDie(CScriptInterpreter& interp) : m_pInterp(&interp) {}
CFnDie::~CFnDie() = default;

ScriptResult CFnDie::Execute() {
    CScriptInterpreter& interp = *m_pInterp;
    if (!CheckArgCount(interp, 0, 1)) return kFailed;
    // With no argument, die fails with the fixed message.
    if (interp.m_nArgCount == 0) return Fail(interp, kDied);
    // The given text, or the failure of evaluating it, is the message.
    interp.EvalStringArg(Arg(interp, 0));
    return kFailed;
}
