/*
 * Indexes where the defsub calls of a script's text stand and looks subroutine names up among
 * them. Build scans the parser's text for call starts ('&', or '<' followed by 'f' or 'F'),
 * passing over backslash-escaped characters, and reads each call through ReadCall. It records
 * every defsub it reads whole, and remembers the first call whose name, or a defsub's arguments,
 * cannot be read, ending the walk there. Prepare runs the walk and restores the parser state it
 * disturbs; Find walks only when no walk finished, then rereads each recorded definition,
 * evaluates its one name argument and compares it ignoring ASCII case.
 */
#include "quarn/script/subroutine_index.h"

#include <utility>

#include "platform/ascii.h"
#include "quarn/services/messages.h"

namespace {

// ERROR 68: a defsub names one subroutine.
constexpr int kArgumentCount = 68;

// Uses the name the last ReadCallName read, so it holds only right after a ReadCall; "DefSub" or
// "DEFSUB" also match.
bool IsDefsub(const CSubroutineScript& script) {
    return platform::EqualsIgnoringAsciiCase(script.CallName(), "defsub");
}

}  // namespace

int CSubroutineIndex::ReadCall(CSubroutineScript& script, const Call& call, int& afterName,
                               bool& argsRead) {
    CScriptArgParser& parser = script.ArgParser();
    // Errors raised while reading this call point at its start.
    script.ErrorPos() = call.pos;
    parser.m_bTagForm = call.tagForm;
    // Puts the position on the name's first character, past the '<' and 'f' of the tag form or
    // past the '&' of the plain form.
    parser.m_nPos = call.pos + (call.tagForm ? 2 : 1);
    argsRead = false;
    if (!script.ReadCallName()) return 0;
    afterName = parser.m_nPos;
    // The call still counts as read when only its arguments fail; the caller chooses between
    // passing it after its name and stopping.
    argsRead = parser.ParseArgs() != 0;
    return 1;
}

int CSubroutineIndex::Build(CSubroutineScript& script) {
    CScriptArgParser& parser = script.ArgParser();
    const std::string& text = parser.m_strText;
    const auto size = static_cast<int>(text.size());
    // Reset first, so that a walk cut short by a cancel leaves m_bBuilt false and the next Find
    // walks again.
    m_bBuilt = false;
    m_definitions.clear();
    m_bStops = false;
    m_nCallsWalked = 0;
    int pos = 0;
    while (pos < size) {
        if (parser.CancelRequested()) return 0;
        const char c = text[static_cast<std::size_t>(pos)];
        if (c == '\\') {
            // The backslash and the character after it are passed together, so "\&" starts no
            // call.
            pos += 2;
            continue;
        }
        // At the end of the text, next is '\0', so a lone '<' is not a tag.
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
        const int nameRead = ReadCall(script, call, afterName, argsRead);
        // A cancel during the read returns 0 without marking the index built.
        if (!nameRead && parser.CancelRequested()) return 0;
        // An unreadable name stops the walk, and so does a defsub whose arguments do not parse;
        // the stop is kept so that Find fails there the same way.
        if (!nameRead || (!argsRead && IsDefsub(script))) {
            if (!argsRead && parser.CancelRequested()) return 0;
            m_bStops = true;
            m_stop = call;
            break;
        }
        // Any other call with unparsed arguments is passed only as far as its name, so the scan
        // goes on inside its argument text.
        if (!argsRead) {
            pos = afterName;
            continue;
        }
        if (IsDefsub(script)) m_definitions.push_back(call);
        // ParseArgs leaves the position one before the first character after the call.
        pos = parser.m_nPos + 1;
    }
    m_bBuilt = true;
    return 1;
}

int CSubroutineIndex::Prepare(CSubroutineScript& script) {
    CScriptArgParser& parser = script.ArgParser();
    const int pos = parser.m_nPos;
    const int errorPos = script.ErrorPos();
    const int tagForm = parser.m_bTagForm;
    std::string message = parser.m_strMessage;
    if (!Build(script)) return 0;
    parser.m_nPos = pos;
    script.ErrorPos() = errorPos;
    parser.m_bTagForm = tagForm;
    parser.m_strMessage = std::move(message);
    return 1;
}

ScriptResult CSubroutineIndex::Find(CSubroutineScript& script, const std::string& wanted) {
    // Walks now when no Prepare ran; a walk fails only on a cancel.
    if (!m_bBuilt && !Build(script)) return script_result::kFailed;
    CScriptArgParser& parser = script.ArgParser();
    int afterName = 0;
    bool argsRead = false;
    for (const Call& definition : m_definitions) {
        // The walk read every definition whole, so only a cancel stops one now.
        if (!ReadCall(script, definition, afterName, argsRead) || !argsRead)
            return script_result::kFailed;
        // A defsub with no name or with two, e.g. &defsub("s","t"), fails with the ERROR 68
        // message.
        if (parser.m_nArgCount != 1) {
            parser.m_strMessage = LoadMessage(kArgumentCount);
            return script_result::kFailed;
        }
        // The name is evaluated at each lookup, so a name holding a variable matches its current
        // value; the result lands in m_strMessage, which is what is compared.
        if (!parser.EvalStringArg(parser.m_astrArgs[0])) return script_result::kFailed;
        if (platform::EqualsIgnoringAsciiCase(parser.m_strMessage, wanted))
            return script_result::kDone;
    }
    // Read again, the call the walk stopped at fails as it did then.
    if (m_bStops && !ReadCall(script, m_stop, afterName, argsRead)) return script_result::kFailed;
    // A stop whose name reads but whose arguments do not fails here too.
    if (m_bStops && !argsRead) return script_result::kFailed;
    // No definition matched and the walk reached the end of the text.
    return script_result::kBlockEnd;
}
