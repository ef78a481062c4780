#pragma once
// How programs that write scripts select rows whose text column equals a text of the current row.
// The script language has no SQL quoting of its own, so the text is first copied into a variable
// with its single quotes doubled, and the statement compares with that variable between single
// quotes: exactly ("=", so "%" and "_" are only text), and a quote in the text cannot end the
// literal. Numeric keys are compared as they are and need none of this.

#include <string>
#include <string_view>

// Declares the variable; before the first fill.
inline constexpr std::string_view kQuotedKeyDefinition = "&defvar(?quotedkey?)";
// What follows the key column's name in the statement's condition.
inline constexpr std::string_view kQuotedKeyComparison = "='?quotedkey?'";
// Removes the variable once the statement's block has run.
inline constexpr std::string_view kQuotedKeyRelease = "&delete(?quotedkey?)";

// The call that fills the variable from the substitution ?`name`? (`name` escaped for a quoted
// argument).
inline std::string QuotedKeyFill(std::string_view name) {
    return "&replace(?quotedkey?,\"?" + std::string(name) + "?\",\"'\",\"''\")";
}
