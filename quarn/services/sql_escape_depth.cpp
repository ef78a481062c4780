#include "quarn/services/sql_escape_depth.h"

#include <algorithm>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Where the text that starts at `at` ends (one past its last character) when it is something
// PostgreSQL passes by: a comment, quoted text or a dollar body; `at` when it is none. Text left
// open runs to the end of the statement.
std::size_t PostgresPassedEnd(std::string_view sql, std::size_t at) {
    const std::size_t n = sql.size();
    const std::string_view rest = sql.substr(at);
    if (rest.starts_with("--")) {
        const std::size_t end = sql.find('\n', at);
        return end == std::string_view::npos ? n : end + 1;
    }
    if (rest.starts_with("/*")) {
        int depth = 0;
        for (std::size_t i = at; i < n; ++i) {
            if (sql.substr(i).starts_with("/*")) {
                ++depth;
                ++i;
            } else if (sql.substr(i).starts_with("*/")) {
                ++i;
                if (--depth == 0) return i + 1;
            }
        }
        return n;
    }
    const char c = sql[at];
    const bool identifierBefore = at > 0 && IsIdentifierChar(sql[at - 1]);
    if (c == '\'' || c == '"') {
        // E'...' (the E just before, itself not part of a longer word) takes backslash escapes.
        const bool escapes = c == '\'' && at > 0 && (sql[at - 1] == 'E' || sql[at - 1] == 'e') &&
                             !(at > 1 && IsIdentifierChar(sql[at - 2]));
        for (std::size_t i = at + 1; i < n; ++i) {
            if (escapes && sql[i] == '\\') {
                ++i;
            } else if (sql[i] == c) {
                // A doubled quote closes and reopens: the same as staying inside.
                return i + 1;
            }
        }
        return n;
    }
    if (c == '$' && !identifierBefore) {
        std::size_t close = at + 1;
        while (close < n && IsIdentifierChar(sql[close]))
            ++close;
        const bool tagged =
            close < n && sql[close] == '$' && !(close > at + 1 && IsDigit(sql[at + 1]));
        if (!tagged) return at;
        const std::string_view tag = sql.substr(at, close - at + 1);
        const std::size_t end = sql.find(tag, close + 1);
        return end == std::string_view::npos ? n : end + tag.size();
    }
    return at;
}

// The same for the plain dialect: quoted text only.
std::size_t PlainPassedEnd(std::string_view sql, std::size_t at) {
    const char c = sql[at];
    if (c != '\'' && c != '"') return at;
    const std::size_t end = sql.find(c, at + 1);
    return end == std::string_view::npos ? sql.size() : end + 1;
}

}  // namespace

SqlDialect DialectOfDbms(std::string_view dbmsName) {
    return dbmsName == "PostgreSQL" ? SqlDialect::kPostgres : SqlDialect::kPlain;
}

int SqlEscapeDepth(std::string_view statement, SqlDialect dialect) {
    int depth = 0;
    int deepest = 0;
    std::size_t i = 0;
    while (i < statement.size()) {
        const std::size_t passed = dialect == SqlDialect::kPostgres
                                       ? PostgresPassedEnd(statement, i)
                                       : PlainPassedEnd(statement, i);
        if (passed != i) {
            i = passed;
            continue;
        }
        if (statement[i] == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (statement[i] == '}' && depth > 0) {
            --depth;
        }
        ++i;
    }
    return deepest;
}
