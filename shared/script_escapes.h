#pragma once
// The script language's backslash escapes: how a program that writes a script puts a user's text
// into it so that the script engine reads back exactly that text, and how that text is read back.
// Written by the script wizard and the editor's insert commands; read by the script engine and,
// for texts cut out of statements, by the ODBC catalog.

#include <string>
#include <string_view>

// The script language's special characters, escaped in names written into substitutions.
inline constexpr std::string_view kScriptSpecials = "\\&{}#?";
// Escaped in any other text the script should hand on exactly as typed: a quoted argument or the
// page text around calls (where a double quote would end an argument or an HTML attribute).
inline constexpr std::string_view kQuotedSpecials = "\\&{}#?\"";

// The byte the escape "\c" stands for: '0' 0, 'a' 7, 'b' 8, 'f' 12, 'n' 10, 'r' 13, 't' 9,
// 'v' 11, any other character itself. The script engine reads every escape by this rule.
char ScriptEscapeByte(char c);

// A text cut out of a script statement (a connection string, a query) as the script engine
// hands it to the database: every "\c" becomes the byte it stands for; a backslash that ends the
// text stays. Substitutions are left as written.
std::string UnescapedScriptText(std::string_view text);

// A backslash before every character of `specials` in `text`.
std::string EscapedFor(std::string_view text, std::string_view specials);

// User text that may hold substitutions ("?name?"), made to read back as typed between double
// quotes: a backslash goes before each \ " # & { } outside the substitutions and before a "?" that
// opens none. A substitution's name neither begins nor ends with a blank and holds no double
// quote; other text between two typed question marks is taken as written.
std::string EscapeTextKeepingReferences(std::string_view text);
