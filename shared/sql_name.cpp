/*
 * Forms SQL names with the driver's identifier quote or square brackets, and escapes them for a
 * script's quoted argument.
 */
#include "shared/sql_name.h"

#include <algorithm>

#include "shared/script_escapes.h"

std::string SqlName(std::string_view name, std::string_view quote) {
    if (!quote.empty() && quote != " ") {
        std::string quoted(quote);
        for (std::size_t i = 0; i < name.size(); ++i) {
            // Matches the whole quote, which may be several characters; e.g. quote "``" around
            // "a``b" gives "``a````b``".
            if (name.substr(i).starts_with(quote)) {
                quoted.append(quote);
                i += quote.size() - 1;
                quoted.append(quote);
            } else {
                quoted += name[i];
            }
        }
        return quoted.append(quote);
    }
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
    // An empty name passes all_of and comes back empty, without brackets.
    return plain ? std::string(name) : "[" + std::string(name) + "]";
}

std::string ScriptSqlName(std::string_view name, std::string_view quote) {
    return EscapedFor(SqlName(name, quote), kQuotedSpecials);
}
