/*
 * Builds the text of the HTML tag commands: fixed tags for the commands with no dialog, and FONT,
 * IMG, A and TABLE from dialog answers. Attribute values pass through WithQuoteReferences and then
 * the script escaping, and an optional attribute is left out when its value is empty.
 */
#include "tolvane/html_tag_text.h"

#include <array>

#include "shared/script_escapes.h"
#include "tolvane/insert_statements.h"

namespace {

// These ids must match the HTML entries of the insert command table, whose default branch looks
// each id up in this list.
constexpr std::array<HtmlTagCommand, 13> kPlainTags = {{
    {32774, "<HTML>"},
    {32775, "<HEAD>"},
    {32786, "<TITLE>"},
    {32776, "<BODY>"},
    {32824, "<B>"},
    {32825, "<I>"},
    {32782, "<P>"},
    {32781, "<BR>"},
    {32823, "<HR>"},
    {32819, "<CENTER>"},
    {32820, "<OL>"},
    {32821, "<UL>"},
    {32822, "<LI>"},
}};

// Indexed by the alignment radio's button id; index 0 adds nothing.
constexpr std::array<std::string_view, 6> kAlignments = {
    "", " ALIGN=LEFT", " ALIGN=RIGHT", " ALIGN=TOP", " ALIGN=MIDDLE", " ALIGN=BOTTOM"};

// A typed double quote would end the attribute: the page gets its character reference.
std::string WithQuoteReferences(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (char c : value)
        text += c == '"' ? std::string_view("&quot;") : std::string_view(&c, 1);
    return text;
}

std::string AttributeValue(std::string_view value) {
    // Quotes are replaced before escaping, so the '&' of each "&quot;" is escaped too, and "B" in
    // quotes comes out as \&quot;B\&quot; in the tests.
    return EscapedFor(WithQuoteReferences(value), kQuotedSpecials);
}

// ` NAME="value"` when the value is not empty.
std::string Attribute(std::string_view name, std::string_view value) {
    if (value.empty()) return {};
    return " " + std::string(name) + "=\"" + AttributeValue(value) + "\"";
}

}  // namespace

std::span<const HtmlTagCommand> PlainHtmlTagCommands() {
    return kPlainTags;
}

std::string HtmlTagPrompt(std::string_view menuText) {
    return "Insert " + std::string(menuText) + " tag. Press shift to insert closing tag.";
}

std::string FontTag(std::string_view face, std::string_view color, std::string_view size) {
    return "<FONT" + Attribute("FACE", face) + Attribute("COLOR", color) + Attribute("SIZE", size) +
           ">";
}

std::string ImageTag(std::string_view file, int align, std::string_view alt) {
    // A negative or too large alignment, such as the -1 of no checked button, falls back to 0,
    // which adds no ALIGN.
    const std::size_t at = align >= 0 && align < 6 ? static_cast<std::size_t>(align) : 0;
    // SRC is written even when the file name is empty.
    return "<IMG SRC=\"" + AttributeValue(file) + "\"" + std::string(kAlignments[at]) +
           Attribute("ALT", alt) + ">";
}

std::vector<std::string> HyperlinkEntries(const std::vector<std::string>& htmlStatements) {
    std::vector<std::string> entries = QuotedNames(htmlStatements);
    for (std::string& entry : entries)
        entry = UnescapedScriptText(entry);
    return entries;
}

std::string HyperlinkTag(std::string_view url) {
    // A substitution's name holds no double quote, so the references stay whole.
    return "<A HREF=\"" + EscapeTextKeepingReferences(WithQuoteReferences(url)) + "\">";
}

InsertResult TableText(const TableAnswers& answers, const InsertContext& ctx) {
    // With an indent of 2, each line ends in "\r\n\t\t", and the last line gets the same ending.
    const std::string lineEnd = std::string(kCrlf) + Tabs(ctx.indent);
    std::string text = "<TABLE" + Attribute("CELLPADDING", answers.cellpadding) +
                       Attribute("CELLSPACING", answers.cellspacing) +
                       Attribute("BORDER", answers.border) + ">" + lineEnd;
    // Zero rows writes no TR lines; zero columns writes rows with no cells.
    for (int row = 0; row < answers.rows; ++row) {
        text += "<TR>" + lineEnd;
        for (int column = 0; column < answers.columns; ++column)
            text += "<TD></TD>" + lineEnd;
        text += "</TR>" + lineEnd;
    }
    text += "</TABLE>" + lineEnd;
    // AtEnd puts the caret after the text; the tests check that the caret equals the text size.
    return AtEnd(std::move(text));
}
