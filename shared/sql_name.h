#pragma once
// How programs that write scripts name a table or column in an SQL statement so that the name
// survives blanks and punctuation. Used by the script wizard and the editor's insert commands.

#include <string>
#include <string_view>

// `name` as an SQL statement names a table or column. `quote` is the driver's identifier quote
// (SQL_IDENTIFIER_QUOTE_CHAR): the name goes between two of them, with each one inside doubled.
// A driver that has none (empty or a blank) gets the name in square brackets unless it is a plain
// identifier (ASCII letters, digits and "_").
std::string SqlName(std::string_view name, std::string_view quote = {});

// `name` as a statement of the script names a table or column: SqlName's form, escaped for the
// quoted argument that holds the statement.
std::string ScriptSqlName(std::string_view name, std::string_view quote = {});
