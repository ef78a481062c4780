/*
 * Splits the argument list of one call in m_strText into raw argument texts, and expands and
 * evaluates a single raw argument on request. ParseArgs moves m_nPos through the list and hands
 * each argument to ReadQuotedArg or ReadPlainArg. Both readers append to m_astrArgs and check
 * CancelRequested on every character. The Eval functions first run ExpandText on a raw argument,
 * then strip its quotes or evaluate the expanded text that is left in m_strMessage.
 */
#include "quarn/script/script_arg_parser.h"

#include "platform/ascii.h"
#include "quarn/services/messages.h"
#include "quarn/services/program_context.h"

namespace {

// Message numbers passed to Fail: 49 when the text runs out inside a list, 44 for a list that is
// not well formed.
constexpr int kEndOfScript = 49;
constexpr int kArgumentSyntax = 44;

bool IsBlankByte(char c) {
    // Every byte up to and including the space is blank, so control characters and line ends
    // count. The unsigned cast keeps bytes 128 and above out.
    return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

CScriptArgParser::CScriptArgParser(platform::MessageQueue* hNotifyWnd)
    : CScriptContext(hNotifyWnd) {}

CScriptArgParser::~CScriptArgParser() = default;

bool CScriptArgParser::SkipBlankBytes() {
    while (!AtEnd() && IsBlankByte(Current()))
        ++m_nPos;
    return !AtEnd();
}

bool CScriptArgParser::CancelRequested() {
    if (!g_bCancelRequested) return false;
    m_strMessage = WithProgramTitle(kCancelledText);
    return true;
}

int CScriptArgParser::SkipBlanks() {
    return SkipBlankBytes() ? 1 : Fail(kEndOfScript);
}

int CScriptArgParser::ParseArgs() {
    m_astrArgs.clear();
    m_nArgCount = 0;
    SkipBlankBytes();
    // No list at all: m_nPos stays on the '{' or at the end, and there are zero arguments.
    if (AtEnd() || Current() == '{') return 1;
    if (!m_bTagForm) {
        if (Current() != '(') {
            // The caller's next step lands on this character.
            --m_nPos;
            return 1;
        }
        ++m_nPos;
    }
    if (!SkipBlanks()) return 0;
    // An empty list, "()" or a bare ">" in the tag form, gives zero arguments.
    if (Current() == ListEnd()) return FinishList();
    for (;;) {
        const char first = Current();
        // A comma or list end where an argument should start is an empty argument, as in "(a,,b)"
        // or "(a,)".
        if (first == ListEnd() || first == ',') return Fail(kArgumentSyntax);
        if (!(first == '"' ? ReadQuotedArg() : ReadPlainArg())) return 0;
        ++m_nArgCount;
        // Both readers stop on a character of the text, never at its end.
        const char after = Current();
        if (after == ListEnd()) return FinishList();
        // Anything else after an argument, such as the b in "(\"a\" b)", is message 44.
        if (after != ',') return Fail(kArgumentSyntax);
        ++m_nPos;
        if (!SkipBlanks()) return 0;
    }
}

int CScriptArgParser::FinishList() {
    ++m_nPos;
    // Blanks and line ends after a call are not part of the page.
    SkipBlankBytes();
    // At the end of the text this leaves m_nPos on the last byte, so the caller's step reaches the
    // end.
    --m_nPos;
    return 1;
}

int CScriptArgParser::ReadQuotedArg() {
    const int start = m_nPos;
    ++m_nPos;
    for (;;) {
        if (AtEnd()) return Fail(kEndOfScript);
        if (CancelRequested()) return 0;
        const char c = Current();
        ++m_nPos;
        if (c == '\\') {
            // The escaped character goes with the backslash, so \" does not end the text.
            if (AtEnd()) return Fail(kEndOfScript);
            ++m_nPos;
        } else if (c == '\n') {
            // A line end inside quotes is message 45.
            return Fail(45);
        } else if (c == '"') {
            break;
        }
    }
    // The stored text keeps both quotes and every backslash pair, and the evaluators expand it
    // later.
    m_astrArgs.emplace_back(m_strText, static_cast<std::size_t>(start),
                            static_cast<std::size_t>(m_nPos - start));
    return SkipBlanks();
}

int CScriptArgParser::ReadPlainArg() {
    const int start = m_nPos;
    int depth = 0;
    for (;; ++m_nPos) {
        if (AtEnd()) return Fail(kEndOfScript);
        if (CancelRequested()) return 0;
        const char c = Current();
        // The comma test comes first, so a comma ends the argument at any depth. Parentheses are
        // counted only in the ampersand form, so "(f(1))" gives f(1).
        if (c == ',') break;
        if (m_bTagForm) {
            if (c == '>') break;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) break;
            --depth;
        }
        // A line end is message 46, tested only after the characters that end an argument.
        if (c == '\n') return Fail(46);
    }
    const std::string_view text(m_strText);
    m_astrArgs.emplace_back(platform::TrimAsciiSpace(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(m_nPos - start))));
    return 1;
}

void CScriptArgParser::StripQuotes() {
    // Text shorter than two characters cannot hold both quotes, so it becomes empty.
    if (m_strMessage.size() < 2) {
        m_strMessage.clear();
        return;
    }
    m_strMessage.pop_back();
    m_strMessage.erase(0, 1);
}

int CScriptArgParser::EvaluateMessage() {
    // The evaluator's text, whether a number or an error, replaces m_strMessage, and its result is
    // passed on unchanged.
    const int result = Evaluate(m_strMessage);
    m_strMessage.assign(m_strResult);
    return result;
}

int CScriptArgParser::EvalStringArg(std::string_view raw) {
    // The quotes are checked on the raw text, so a quote that comes out of a reference does not
    // count.
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return Fail(47);
    if (!ExpandText(raw)) return 0;
    StripQuotes();
    return 1;
}

int CScriptArgParser::EvalNumberArg(std::string_view raw) {
    if (!ExpandText(raw)) return 0;
    return EvaluateMessage();
}

int CScriptArgParser::EvalArg(std::string_view raw) {
    // Read before the expansion, which rewrites m_strMessage (the raw text may view it).
    const bool opensQuoted = !raw.empty() && raw.front() == '"';
    // A lone quote character opens but does not close, so "\"" gives message 47.
    const bool closesQuoted = raw.size() >= 2 && raw.back() == '"';
    if (!ExpandText(raw)) return 0;
    if (!opensQuoted) return EvaluateMessage();
    if (!closesQuoted) return Fail(47);
    StripQuotes();
    return 1;
}
