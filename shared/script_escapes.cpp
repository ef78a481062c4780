/*
 * Converts between user text and the script language's backslash escapes: writers add escapes with
 * EscapedFor or EscapeTextKeepingReferences, and UnescapedScriptText reads each escape back
 * through ScriptEscapeByte.
 */
#include "shared/script_escapes.h"

char ScriptEscapeByte(char c) {
    switch (c) {
        case '0':
            return 0;
        case 'a':
            return 7;
        case 'b':
            return 8;
        case 'f':
            return 12;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        case 'v':
            return 11;
        default:
            // So "\\" reads back as a backslash and "\"" as a double quote.
            return c;
    }
}

std::string UnescapedScriptText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the end fails the bound check and is copied as it is; e.g. "a\nb"
        // becomes 'a', byte 10, 'b'.
        if (text[i] == '\\' && i + 1 < text.size()) {
            plain += ScriptEscapeByte(text[++i]);
        } else {
            plain += text[i];
        }
    }
    return plain;
}

std::string EscapedFor(std::string_view text, std::string_view specials) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (specials.find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string EscapeTextKeepingReferences(std::string_view text) {
    // '?' is left out because it is escaped only where it opens no substitution.
    static constexpr std::string_view kSpecials = "\\\"#&{}";
    const auto isReferenceName = [](std::string_view name) {
        return !name.empty() && name.front() != ' ' && name.back() != ' ' &&
               name.find('"') == std::string_view::npos;
    };
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '?') {
            // E.g. in "1? 2?x?" the first '?' pairs with the second, but " 2" begins with a blank,
            // so it becomes "\?"; the second '?' then opens "?x?", which is copied whole.
            const std::size_t close = text.find('?', i + 1);
            if (close != std::string_view::npos &&
                isReferenceName(text.substr(i + 1, close - i - 1))) {
                escaped += text.substr(i, close - i + 1);
                i = close;
                continue;
            }
            escaped += '\\';
        } else if (kSpecials.find(c) != std::string_view::npos) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}
