#pragma once
// How deep the ODBC escape braces of a statement nest. Some drivers take time that doubles with
// every level to read nested or unclosed braces (a few dozen levels take minutes, inside one
// driver call that no cancel reaches), so a statement nested deeper than any escape clause needs
// is refused before a driver sees it.

#include <string_view>

// Escape clauses nest a few levels at most ({fn UCASE({fn LTRIM(x)})} is two).
inline constexpr int kMaxSqlEscapeDepth = 8;

// The most '{' open at once outside quoted text ('...' and "...", a doubled quote inside
// them included); an unmatched '}' closes nothing.
int SqlEscapeDepth(std::string_view statement);
