// The generators of the four HTML site kinds: single page, multiple page, basic and advanced
// relational.

#include "kestrel/generators.h"
#include "kestrel/output_files.h"
#include "kestrel/script_text.h"
#include "kestrel/wizard_answers.h"
#include "shared/script_escapes.h"
#include "shared/sql_text_key.h"

namespace {

constexpr std::string_view kAboveData = "# TODO- Add any HTML that you wish to appear above\n";
constexpr std::string_view kBelowData = "# TODO- Add any HTML that you wish to appear below\n";

// The call that opens the page `page` (script text): the values it shows are written as character
// references, so the database's text shows as text and never as markup.
std::string HtmlCall(std::string_view page) {
    return "&html(\"" + std::string(page) + "\",hiascii)";
}

// The page named `name` as a link's target: every byte but letters, digits, "-._~" and "/" as
// %XX, so blanks, "#", "?", "&" and quotes neither cut the link nor end the attribute.
std::string LinkTarget(std::string_view name) {
    constexpr std::string_view kKept =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/";
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string target;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (kKept.find(c) != std::string_view::npos) {
            target += c;
        } else {
            target += '%';
            target += kHex[byte >> 4];
            target += kHex[byte & 15];
        }
    }
    return target;
}

// A TODO note of two lines, `first` and "# " + `what`, then ten line ends.
void TodoBlock(CScriptText& text, int tabs, std::string_view first, std::string_view what) {
    text.Write(tabs, first);
    text.Write(tabs, "# " + std::string(what) + std::string(kTenLineEnds));
}

void SubroutineHeading(CScriptText& text, std::string_view pages, std::string_view linkedTo) {
    text.Write(std::string(kBannerRule) + "\n# The following subroutine is used to generate the " +
               std::string(pages) + " HTML\n# pages (The pages linked to the " +
               std::string(linkedTo) + " page)\n\n\n\n");
}

// The top page's opening, up to its loop over `table`.
void TopPageOpening(CScriptText& text, const std::string& htmlFile, std::string_view links,
                    const std::string& table) {
    text.Write("&print(\"Generating HTML...\")\n\n");
    text.Write(HtmlCall(EscapedFor(htmlFile, kQuotedSpecials)) + "\n{\n\n");
    text.Write(1, "<HTML>\n\n");
    TodoBlock(text, 1, kAboveData, links);
    text.Write(1, "&getdata(\"SELECT * FROM " + EscapedFor(table, kQuotedSpecials) + "\")\n");
    text.Write(1, "{\n");
}

void TopPageClosing(CScriptText& text, std::string_view links) {
    text.Write(1, "}\n\n");
    TodoBlock(text, 1, kBelowData, links);
    text.Write(1, "</HTML>\n");
    text.Write("}\n\n");
    text.Write(kThirteenLineEnds);
}

// A data page's fields: the table (when asked for) or the plain list, at indent 2.
void DataPageFields(CScriptText& text, const std::vector<std::string>& fields, bool asTable) {
    if (asTable) {
        text.Write(2, "<TABLE WIDTH=\"100%\">\n");
        text.FieldTable(2, fields);
        text.Write(2, "</TABLE>\n");
    } else {
        text.FieldPlain(2, fields);
    }
}

void PageEnd(CScriptText& text) {
    text.Write(2, "</HTML>\n");
    text.Write(1, "}\n");
}

// A subroutine that writes one page per row of the loop that calls it.
struct SubPage {
    std::string_view pages;     // what the heading calls the pages
    std::string_view linkedTo;  // the page that links to them
    std::string_view name;      // the subroutine's
    std::string_view file;      // the page's file name
    std::string_view navFile;   // the page file that the navigation links name
    std::string_view what;      // what the TODO notes add
};

constexpr SubPage kDataPage = {"DATA",
                               "top-level",
                               "datapage",
                               "content?rownumber?.html",
                               "content?var1?.html",
                               "the datasource data here."};

// The subroutine's heading and opening, up to its page's TODO note above the data.
void SubPageOpening(CScriptText& text, const SubPage& page) {
    SubroutineHeading(text, page.pages, page.linkedTo);
    text.Write("&defsub(\"" + std::string(page.name) + "\")\n");
    text.Write("{\n");
    text.Write(1, HtmlCall(page.file) + "\n");
    text.Write(1, "{\n");
    text.Write(2, "<HTML>\n\n");
    TodoBlock(text, 2, kAboveData, page.what);
}

// The page's end from the TODO note below the data: the links asked for and the closing of the
// page; the subroutine's closing brace is the caller's.
void SubPageClosing(CScriptText& text, const SubPage& page, bool navLinks, bool backLink,
                    std::string_view backFile) {
    text.Write(2, "\n\n");
    TodoBlock(text, 2, kBelowData, page.what);
    if (navLinks) text.Navigation(page.navFile, page.navFile);
    if (backLink) text.BackLink(backFile);
    PageEnd(text);
}

// The opening of a generated site script: its banner and the data source, then the copies of
// `links`, made once per run.
void DataSourceLines(CScriptText& text, const WizardAnswers& answers,
                     const std::vector<FileLink>& links) {
    text.TemplateBanner({
        "# This script has been generated with a minimum of HTML,",
        "# so you will probably need to go over the script and add",
        "# HTML to customize the appearance of the web pages",
        "# generated when the script is run. The most likely places",
        "# where you will want to add extra HTML are marked with",
        "# TODO lines.",
    });
    text.Write("&datasource(\"" + answers.m_strConnect + "\")\n\n");
    if (links.empty()) return;
    text.Write("# The pictures of the navigation links, copied into the HTML directory\n");
    for (const FileLink& link : links)
        text.Write("&filelink(\"" + EscapedFor(link.source, kQuotedSpecials) + "\",\"" +
                   EscapedFor(link.target, kQuotedSpecials) + "\")\n");
    text.Write("\n");
}

// The recordset of the main table's rows of the current category row, at indent 2. A text key is
// compared exactly, through the variable that holds it quoted for SQL.
void KeyCondition(CScriptText& text, const WizardAnswers& answers) {
    const std::string select = "&getdata(\"SELECT * FROM " +
                               EscapedFor(answers.m_strTable, kQuotedSpecials) + " WHERE (" +
                               answers.m_strTableKey;
    if (answers.m_bNumericKey) {
        text.Write(2, select + "=?" + answers.m_strCategoryKey + "?)\")\n");
        return;
    }
    text.Write(2, QuotedKeyFill(answers.m_strCategoryKey) + "\n");
    text.Write(2, select + std::string(kQuotedKeyComparison) + ")\")\n");
}

// The script's opening and the top page of a relational site: a link to each row of the category
// table, whose page the subroutine of `page` writes (the `what` page).
void CategoryTopPage(CScriptText& text, const WizardAnswers& answers,
                     const std::vector<FileLink>& fileLinks, std::string_view links,
                     const SubPage& page, std::string_view what) {
    DataSourceLines(text, answers, fileLinks);
    if (!answers.m_bNumericKey) text.Write(std::string(kQuotedKeyDefinition) + "\n\n");
    if (answers.m_bDataNavLinks) text.Write("&defvar(?var1?)\n\n");
    TopPageOpening(text, answers.m_strHtmlFile, links, answers.m_strCategoryTable);
    text.Write(2, "<A HREF=\"" + std::string(page.file) + "\">?" + answers.m_strCategoryLinkField +
                      "?</A><BR>\n");
    text.Write(2, "&print(\"Generating category ?" + answers.m_strCategoryLinkField + "?\")\n\n");
    text.Write(2, "# Subroutine &" + std::string(page.name) + " generates the " +
                      std::string(what) + " page HTML\n");
    text.Write(2, "&" + std::string(page.name) + "\n");
    TopPageClosing(text, links);
}

}  // namespace

int WriteSinglePageScript(const WizardAnswers& answers, COutputFiles& files) {
    CScriptText text;
    DataSourceLines(text, answers, {});
    text.Write("&print(\"Generating HTML...\")\n\n");
    text.Write(HtmlCall(EscapedFor(answers.m_strHtmlFile, kQuotedSpecials)) + "\n{\n\n");
    text.Write(1, "<HTML>\n\n");
    TodoBlock(text, 1, kAboveData, "the datasource data here.");
    if (answers.m_bFormatTable) text.Write(1, "<TABLE WIDTH=\"100%\">\n\n");
    text.Write(
        1, "&getdata(\"SELECT * FROM " + EscapedFor(answers.m_strTable, kQuotedSpecials) + "\")\n");
    text.Write(1, "{\n");
    text.FieldList(2, answers.m_arrFields, answers.m_bFormatTable);
    text.Write(1, "}\n\n");
    if (answers.m_bFormatTable) text.Write(1, "</TABLE>\n\n");
    TodoBlock(text, 1, kBelowData, "the datasource data here.");
    text.Write(1, "</HTML>\n");
    text.Write("}\n\n");
    return files.SaveText(answers.m_strScriptFile, text);
}

int WriteMultiPageScript(const WizardAnswers& answers, const std::vector<FileLink>& fileLinks,
                         COutputFiles& files) {
    constexpr std::string_view kLinks = "the links to the second-level HTML pages here.";
    CScriptText text;
    DataSourceLines(text, answers, fileLinks);
    if (answers.m_bDataNavLinks) text.Write("&defvar(?var1?)\n\n");
    TopPageOpening(text, answers.m_strHtmlFile, kLinks, answers.m_strTable);
    text.Write(2,
               "<A HREF=\"content?rownumber?.html\">?" + answers.m_strLinkField + "?</A><BR>\n\n");
    text.Write(2, "# Subroutine &datapage generates the data page HTML\n");
    text.Write(2, "&datapage\n");
    TopPageClosing(text, kLinks);
    SubPageOpening(text, kDataPage);
    DataPageFields(text, answers.m_arrFields, answers.m_bFormatTable);
    SubPageClosing(text, kDataPage, answers.m_bDataNavLinks, answers.m_bDataBackLink,
                   LinkTarget(answers.m_strHtmlFile));
    text.Write("}\n");
    return files.SaveText(answers.m_strScriptFile, text);
}

int WriteBasicRelationalScript(const WizardAnswers& answers, const std::vector<FileLink>& fileLinks,
                               COutputFiles& files) {
    constexpr std::string_view kLinks = "the links to the second-level HTML pages here.";
    CScriptText text;
    CategoryTopPage(text, answers, fileLinks, kLinks, kDataPage, "data");
    SubPageOpening(text, kDataPage);
    if (answers.m_bFormatTable) text.Write(2, "<TABLE WIDTH=\"100%\">\n\n");
    KeyCondition(text, answers);
    text.Write(2, "{\n");
    text.FieldList(3, answers.m_arrFields, answers.m_bFormatTable);
    text.Write(2, "}");
    if (answers.m_bFormatTable) text.Write("\n\n\t\t</TABLE>");
    SubPageClosing(text, kDataPage, answers.m_bDataNavLinks, answers.m_bDataBackLink,
                   LinkTarget(answers.m_strHtmlFile));
    text.Write("}\n");
    return files.SaveText(answers.m_strScriptFile, text);
}

int WriteAdvancedRelationalScript(const WizardAnswers& answers,
                                  const std::vector<FileLink>& fileLinks, COutputFiles& files) {
    constexpr std::string_view kLinks = "the links to the category HTML pages here.";
    constexpr SubPage kCategoryPage = {"category",
                                       "top-level",
                                       "categorypage",
                                       "category?rownumber?.html",
                                       "category?var1?.html",
                                       "the links to the data HTML pages here."};
    constexpr SubPage kCategoryDataPage = {"DATA",
                                           "category",
                                           "datapage",
                                           "content?rownumber?n?rownumber[-1]?.html",
                                           "content?var1?n?rownumber[-1]?.html",
                                           "the datasource data here."};
    CScriptText text;
    CategoryTopPage(text, answers, fileLinks, kLinks, kCategoryPage, "category");
    SubPageOpening(text, kCategoryPage);
    KeyCondition(text, answers);
    text.Write(2, "{\n");
    text.Write(3, "<A HREF=\"content?rownumber?n?rownumber[-1]?.html\">?" + answers.m_strLinkField +
                      "?</A><BR>\n\n");
    text.Write(3, "# Subroutine &datapage generates the data page HTML\n");
    text.Write(3, "&datapage\n");
    text.Write(2, "}");
    SubPageClosing(text, kCategoryPage, answers.m_bCategoryNavLinks, answers.m_bCategoryBackLink,
                   LinkTarget(answers.m_strHtmlFile));
    text.Write("}");
    text.Write(kThirteenLineEnds);
    SubPageOpening(text, kCategoryDataPage);
    DataPageFields(text, answers.m_arrFields, answers.m_bFormatTable);
    SubPageClosing(text, kCategoryDataPage, answers.m_bDataNavLinks, answers.m_bDataBackLink,
                   "category?rownumber[-1]?.html");
    text.Write("}\n");
    return files.SaveText(answers.m_strScriptFile, text);
}
