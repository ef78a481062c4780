#include "platform/utf8.h"

namespace platform {

namespace {
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at the start of `text` that encodes one code point above
// 127, with the code point; 0 when there is none.
std::size_t Utf8Sequence(std::string_view text, unsigned& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    unsigned minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte(i);
        if (!IsContinuation(static_cast<unsigned char>(next))) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

void CutAtUtf8Boundary(std::string& text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return;
    std::size_t cut = max_bytes;
    // Step back over at most three continuation bytes to the lead byte of the cut sequence.
    std::size_t lead = cut;
    while (lead > 0 && cut - lead < 3 && IsContinuation(static_cast<unsigned char>(text[lead])))
        --lead;
    if (lead < cut && !IsContinuation(static_cast<unsigned char>(text[lead])) &&
        static_cast<unsigned char>(text[lead]) >= 0xC0)
        cut = lead;
    text.resize(cut);
}

std::size_t AppendCharacterReference(std::string& out, std::string_view text) {
    if (text.empty()) return 1;
    unsigned value = 0;
    std::size_t length = Utf8Sequence(text, value);
    if (length == 0) {
        value = static_cast<unsigned char>(text[0]);
        length = 1;
    }
    out.append("&#").append(std::to_string(value)).append(";");
    return length;
}

}  // namespace platform
