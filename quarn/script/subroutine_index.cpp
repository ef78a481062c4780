#include "quarn/script/subroutine_index.h"

#include <utility>

#include "platform/ascii.h"
#include "quarn/script/functions/function_support.h"
#include "quarn/script/script_interpreter.h"

namespace {

bool IsDefsub(const CScriptInterpreter& interp) {
    return platform::EqualsIgnoringAsciiCase(interp.m_strFuncName, "defsub");
}

}  // namespace

int CSubroutineIndex::ReadCall(CScriptInterpreter& interp, const Call& call, int& afterName,
                               bool& argsRead) {
    interp.m_nErrorPos = call.pos;
    interp.m_bTagForm = call.tagForm;
    interp.m_nPos = call.pos + (call.tagForm ? 2 : 1);
    argsRead = false;
    if (!interp.ReadFunctionName()) return 0;
    afterName = interp.m_nPos;
    argsRead = interp.ParseArgs() != 0;
    return 1;
}

int CSubroutineIndex::Build(CScriptInterpreter& interp) {
    const std::string& text = interp.m_strText;
    const auto size = static_cast<int>(text.size());
    m_bBuilt = false;
    m_definitions.clear();
    m_bStops = false;
    m_nCallsWalked = 0;
    int pos = 0;
    while (pos < size) {
        if (interp.CancelRequested()) return 0;
        const char c = text[static_cast<std::size_t>(pos)];
        if (c == '\\') {
            pos += 2;
            continue;
        }
        const char next = pos + 1 < size ? text[static_cast<std::size_t>(pos + 1)] : '\0';
        const bool isTag = c == '<' && (next == 'f' || next == 'F');
        if (c != '&' && !isTag) {
            ++pos;
            continue;
        }
        const Call call{pos, isTag ? 1 : 0};
        ++m_nCallsWalked;
        int afterName = 0;
        bool argsRead = false;
        const int nameRead = ReadCall(interp, call, afterName, argsRead);
        if (!nameRead && interp.CancelRequested()) return 0;
        if (!nameRead || (!argsRead && IsDefsub(interp))) {
            if (!argsRead && interp.CancelRequested()) return 0;
            m_bStops = true;
            m_stop = call;
            break;
        }
        if (!argsRead) {
            pos = afterName;
            continue;
        }
        if (IsDefsub(interp)) m_definitions.push_back(call);
        // ParseArgs leaves the position one before the first character after the call.
        pos = interp.m_nPos + 1;
    }
    m_bBuilt = true;
    return 1;
}

int CSubroutineIndex::Prepare(CScriptInterpreter& interp) {
    const int pos = interp.m_nPos;
    const int errorPos = interp.m_nErrorPos;
    const int tagForm = interp.m_bTagForm;
    std::string message = interp.m_strMessage;
    if (!Build(interp)) return 0;
    interp.m_nPos = pos;
    interp.m_nErrorPos = errorPos;
    interp.m_bTagForm = tagForm;
    interp.m_strMessage = std::move(message);
    return 1;
}

ScriptResult CSubroutineIndex::Find(CScriptInterpreter& interp, const std::string& wanted) {
    if (!m_bBuilt && !Build(interp)) return script_result::kFailed;
    int afterName = 0;
    bool argsRead = false;
    for (const Call& definition : m_definitions) {
        // The walk read every definition whole, so only a cancel stops one now.
        if (!ReadCall(interp, definition, afterName, argsRead) || !argsRead)
            return script_result::kFailed;
        if (!script_functions::CheckArgCount(interp, 1, 1) ||
            !interp.EvalStringArg(script_functions::Arg(interp, 0)))
            return script_result::kFailed;
        if (platform::EqualsIgnoringAsciiCase(interp.m_strMessage, wanted))
            return script_result::kDone;
    }
    // Read again, the call the walk stopped at fails as it did then.
    if (m_bStops && !ReadCall(interp, m_stop, afterName, argsRead)) return script_result::kFailed;
    if (m_bStops && !argsRead) return script_result::kFailed;
    return script_result::kBlockEnd;
}
