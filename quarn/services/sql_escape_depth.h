#pragma once
// How deep the ODBC escape braces of a statement nest. Some drivers take time that doubles with
// every level to read nested or unclosed braces (a few dozen levels take minutes, inside one
// driver call that no cancel reaches), so a statement nested deeper than any escape clause needs
// is refused before a driver sees it. Such a driver reads braces even in comments and dollar
// bodies; PostgreSQL's reads escape braces only where the server would see code.

#include <string_view>

// Escape clauses nest a few levels at most ({fn UCASE({fn LTRIM(x)})} is two).
inline constexpr int kMaxSqlEscapeDepth = 8;

enum class SqlDialect {
    // Only quoted text is passed: '...' and "...", a doubled quote inside them included.
    kPlain,
    // Also -- and (nested) /* */ comments, E'...' text with backslash escapes, and $tag$ bodies.
    kPostgres,
};

// The dialect for a connection whose SQL_DBMS_NAME is `dbmsName`.
SqlDialect DialectOfDbms(std::string_view dbmsName);

// The most '{' open at once outside what `dialect` passes; an unmatched '}' closes nothing.
int SqlEscapeDepth(std::string_view statement, SqlDialect dialect = SqlDialect::kPlain);
