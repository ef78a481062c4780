#include "quarn/services/sql_escape_depth.h"

#include <algorithm>

int SqlEscapeDepth(std::string_view statement) {
    int depth = 0;
    int deepest = 0;
    char quote = '\0';  // the quote that opened the text being passed, if any
    for (const char c : statement) {
        if (quote != '\0') {
            // A doubled quote closes and reopens: the same as staying inside.
            if (c == quote) quote = '\0';
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' && depth > 0) {
            --depth;
        }
    }
    return deepest;
}
