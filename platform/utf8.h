#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Cuts `text` to at most `max_bytes` bytes without splitting a UTF-8 sequence: when the cut
// would fall inside one, the whole sequence goes. Bytes that are not UTF-8 are cut where they are.
void CutAtUtf8Boundary(std::string& text, std::size_t max_bytes);

// Whether a value's byte is written as a character reference in a page: the double quote, "&",
// "<", ">" and every byte from 161 on (which may begin a UTF-8 sequence).
inline bool NeedsCharacterReference(char c) {
    return c == '"' || c == '&' || c == '<' || c == '>' || static_cast<unsigned char>(c) >= 161;
}

// Appends the HTML character reference ("&#N;") of the character at the start of `text`: the code
// point of a valid UTF-8 sequence, or else the first byte's value (read as Latin-1). Returns the
// bytes that character takes in `text` (1 for an empty text, which appends nothing).
std::size_t AppendCharacterReference(std::string& out, std::string_view text);

}  // namespace platform
