/*
 * Builds generated script text in one growing string, with each write optionally indented by
 * leading tabs. The higher-level helpers all go through Write and append in call order: a fixed
 * banner, field substitutions as a table row or as a plain list, forward and back navigation
 * links, and a single back link. WithCrLf then turns the finished text's line ends into CR LF.
 */
#include "kestrel/script_text.h"

#include "shared/script_escapes.h"

void CScriptText::Write(int tabs, std::string_view text) {
    // Tabs go only before the start of `text`, so a multi-line string is indented on its first
    // line alone.
    m_strText.append(static_cast<std::size_t>(tabs), '\t');
    m_strText.append(text);
}

void CScriptText::WriteLines(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) {
        Write(line);
        // Each line gets its own "\n", so an empty entry in the list produces a blank line.
        Write("\n");
    }
}

void CScriptText::TemplateBanner(std::initializer_list<std::string_view> about) {
    WriteLines({kBannerRule, "# *********KESTREL GENERATED TEMPLATE SCRIPT FILE*********", "#"});
    WriteLines(about);
    WriteLines({
        "# See the Quarn on-line help for more information on the",
        "# features of Quarn script language, which supports many",
        "# functions not included in this basic Kestrel script.",
        kBannerRule,
    });
    // Five line ends separate the banner from the script that follows it.
    Write("\n\n\n\n\n");
}

namespace {

// The substitution of the field `name`, escaped so that it also reads back inside an argument.
std::string Reference(const std::string& name) {
    return "?" + EscapedFor(name, kQuotedSpecials) + "?";
}

}  // namespace

void CScriptText::FieldTable(int tabs, const std::vector<std::string>& fields) {
    Write(tabs, "<TR>\n");
    for (const std::string& field : fields)
        Write(tabs, "<TD>" + Reference(field) + "</TD>\n");
    Write(tabs, "</TR>\n");
}

void CScriptText::FieldPlain(int tabs, const std::vector<std::string>& fields) {
    Write(tabs, "# TODO- Add HTML required to format the datasource\n");
    Write(tabs, "# data between the following datasource variables.\n");
    Write(tabs, "# (The datasource variables are the words enclosed\n");
    Write(tabs, "# in question marks.)\n\n\n");
    for (const std::string& field : fields)
        Write(tabs, Reference(field) + "\n\n");
}

void CScriptText::FieldList(int tabs, const std::vector<std::string>& fields, bool asTable) {
    if (asTable)
        FieldTable(tabs, fields);
    else
        FieldPlain(tabs, fields);
}

void CScriptText::Navigation(std::string_view before, std::string_view after) {
    const std::string back(before);
    const std::string forward(after);
    Write(2, "\n\n");
    Write(2, "# The following code adds Forward/Backward links to page.\n");
    Write(2, "<BR>\n");
    // Each link sets ?var1? to the neighbouring row number first. Row 1 therefore gets only the
    // forward link, and the row where ?rownumber? equals ?recordsetsize? gets only the back link.
    Write(2, "&if(?rownumber?>1)\n");
    Write(2, "{\n");
    Write(3, "&assign(?var1?,?rownumber?-1)\n");
    Write(3, "<A HREF=\"" + back + "\"><IMG SRC=\"back.gif\" BORDER=\"0\" ALT=\"Back\"></A>\n");
    Write(2, "}\n");
    Write(2, "&if(?rownumber?<?recordsetsize?)\n");
    Write(2, "{\n");
    Write(3, "&assign(?var1?,?rownumber?+1)\n");
    Write(3, "<A HREF=\"" + forward +
                 "\"><IMG SRC=\"forward.gif\" BORDER=\"0\" ALT=\"Forward\"></A>\n");
    Write(2, "}\n\n");
}

void CScriptText::BackLink(std::string_view target) {
    Write(2, "# The following code adds a link back to the Top level or Category Page.\n");
    Write(2, "<BR>\n");
    Write(2, "<A HREF=\"" + std::string(target) + "\">Back</A>\n");
    Write(2, "\n\n");
}

std::string WithCrLf(std::string_view text) {
    std::string bytes;
    // The reserve is only an estimate of one CR per sixteen bytes; the string still grows if there
    // are more.
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // A CR goes before every LF, so "a\nb" becomes "a\r\nb", and an existing "\r\n" becomes
        // "\r\r\n".
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}
