/*
 * Table-driven tests of the two UTF-8 helpers, each row named through SCOPED_TRACE so a failure
 * shows which case broke. The cut cases check that a limit falling inside a multi-byte sequence
 * drops the whole sequence while bytes that are not UTF-8 are cut in place; the reference cases
 * walk a text by the lengths returned and compare the joined references.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace {

struct CutCase {
    const char* name;
    std::string text;
    std::size_t max;
    std::string expected;
};

TEST(CutAtUtf8Boundary, KeepsWholeSequences) {
    // Example: "\xF0\x9F\x98\x80x" with limit 3 steps back from index 3 over continuation bytes to
    // the lead 0xF0 at 0, so the cut becomes 0; five 0x80 bytes find no lead at or above 0xC0 and
    // stay cut at 4.
    const CutCase cases[] = {
        {"shorter than limit", "abc", 5, "abc"},
        {"exact limit", "abcde", 5, "abcde"},
        {"ascii cut", "abcdef", 3, "abc"},
        {"before two-byte char", "ab\xC3\xA4", 3, "ab"},
        {"after two-byte char", "a\xC3\xA4z", 3, "a\xC3\xA4"},
        {"inside three-byte char", "a\xE2\x82\xAC", 3, "a"},
        {"inside four-byte char", "\xF0\x9F\x98\x80x", 3, ""},
        {"latin-1 bytes cut where they are", "a\xE4\xE4\xE4", 2, "a\xE4"},
        {"stray continuation bytes", "\x80\x80\x80\x80\x80", 4, "\x80\x80\x80\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        platform::CutAtUtf8Boundary(text, c.max);
        EXPECT_EQ(text, c.expected);
    }
}

// One reference per character: UTF-8 sequences by their code point, any other byte by its
// Latin-1 value.
TEST(AppendCharacterReference, OneReferencePerCharacter) {
    const struct {
        const char* name;
        std::string text;
        std::string references;
    } cases[] = {
        {"ascii", "<", "&#60;"},
        {"two-byte UTF-8", "\xC3\xA9", "&#233;"},
        {"three-byte UTF-8", "\xE2\x82\xAC", "&#8364;"},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", "&#128512;"},
        {"Latin-1 bytes", "\xE9\xE8\xFF", "&#233;&#232;&#255;"},
        {"cut sequence", "\xE2\x82", "&#226;&#130;"},
        {"overlong form", "\xC0\xBC", "&#192;&#188;"},
        {"surrogate", "\xED\xA0\x80", "&#237;&#160;&#128;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        // Advances by each returned length, so a valid sequence is consumed whole and an invalid
        // one byte by byte: "\xC0\xBC" gives 192 then 188.
        for (std::size_t at = 0; at < c.text.size();)
            at += platform::AppendCharacterReference(out, std::string_view(c.text).substr(at));
        EXPECT_EQ(out, c.references);
    }
}

}  // namespace
