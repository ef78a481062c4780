// The insert commands' texts for the cases the editor meets: caret at the top level and in a
// nested block, TODO lines on and off, names that need escaping.

#include <gtest/gtest.h>

#include "shared/sql_name.h"
#include "tolvane/decision_text.h"
#include "tolvane/html_tag_text.h"
#include "tolvane/insert_data_text.h"
#include "tolvane/insert_other_text.h"
#include "tolvane/insert_statements.h"

namespace {

InsertContext Context(int indent, bool todo) {
    InsertContext ctx;
    ctx.indent = indent;
    ctx.todo = todo;
    return ctx;
}

// The text with "|" where the caret goes.
std::string WithCaret(const InsertResult& result) {
    // Splits at the caret offset, so one string shows both text and caret: text "ab" with caret 1
    // gives "a|b". A caret past the end makes substr throw std::out_of_range.
    return result.text.substr(0, result.caret) + "|" + result.text.substr(result.caret);
}

// `what` names the case in failure output; `expected` is the text with "|" at the caret, as
// WithCaret draws it.
struct TextCase {
    const char* what;
    InsertResult result;
    const char* expected;
};

void ExpectTexts(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) {
        // Tags any failure in this iteration with the case name; EXPECT_EQ does not stop the loop,
        // so the remaining cases still run.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithCaret(c.result), c.expected);
    }
}

TEST(InsertDataTextTest, DataStatementsAndTheirBlocks) {
    // "Orders" needs no brackets, so the statement reads SELECT * FROM Orders.
    const auto getdata = RecordsetStatement(RecordsetFunction::kGetdata, TableForQuery("Orders"));
    // The C++ escapes double every backslash. The script text expected first is
    // &datasource("C:\\data\\x.mdb"), each path backslash escaped once; in the second case the
    // quote, # and ? each gain one backslash. A first line never has leading tabs because it goes
    // at the caret, which already sits on an indented line.
    ExpectTexts({
        {"connection, todo", DataSourceText("C:\\data\\x.mdb", Context(2, true)),
         "&datasource(\"C:\\\\data\\\\x.mdb\")\r\n"
         "\t\t# TODO- you can insert a recordset after this line,\r\n"
         "\t\t# although you will probably want to place it inside an HTML page.\r\n\t\t|"},
        {"connection quoting", DataSourceText("PWD=a\"#?b", Context(0, false)),
         "&datasource(\"PWD=a\\\"\\#\\?b\")\r\n|"},
        {"recordset in a nested block", RecordsetBlock(getdata, Context(2, true)),
         "&getdata(\"SELECT * FROM Orders\")\r\n\t\t{\r\n"
         "\t\t\t# TODO- insert your database data and extra HTML after this line.\r\n"
         "\t\t\t|\r\n\t\t}\r\n\t\t"},
        {"recordset without todo at the top",
         RecordsetBlock(RecordsetStatement(RecordsetFunction::kSql, TableForQuery("Order Lines")),
                        Context(0, false)),
         "&sql(\"SELECT * FROM [Order Lines]\")\r\n{\r\n\t|\r\n}\r\n"},
        {"plain field",
         DatabaseDataText(FieldReference("Cost#1", true, -1), DataFormat::kNone, Context(1, true)),
         "?Cost\\#1?|"},
        {"date",
         DatabaseDataText(FieldReference("When", false, -1), DataFormat::kDate, Context(1, true)),
         "&defvar(?temp?)\r\n\t&format(?temp?,\"&d.d-m-y\",\"?When[-1]?\")\r\n"
         "\t# The user-defined variable on the following line contains your formatted data.\r\n"
         "\t?temp?\r\n\t&delete(?temp?)\r\n\t|"},
        {"time without todo",
         DatabaseDataText(FieldReference("When", true, 0), DataFormat::kTime, Context(0, false)),
         "&defvar(?temp?)\r\n&format(?temp?,\"&t.h:m:s\",\"?When?\")\r\n?temp?\r\n"
         "&delete(?temp?)\r\n|"},
        {"currency leaves the reference unquoted",
         DatabaseDataText("?Cost?", DataFormat::kCurrency, Context(0, false)),
         "&defvar(?temp?)\r\n&format(?temp?,\"%D.2f\",?Cost?)\r\n?temp?\r\n&delete(?temp?)\r\n|"},
        {"hyperlink has no defvar and no todo",
         DatabaseDataText("?Link?", DataFormat::kHyperlink, Context(1, true)),
         "&split(?temp?,\"?Link?\",\"\\#\")\r\n\t<A HREF=\"?temp[2]?\">?temp[1]?</A>\r\n"
         "\t&arraydelete(?temp?)\r\n\t|"},
    });
}

TEST(InsertDataTextTest, NamesAreEscapedForTheirPlace) {
    EXPECT_EQ(TableForQuery("Orders"), "Orders");
    EXPECT_EQ(TableForQuery("Order Lines"), "[Order Lines]");
    // A space or a script special forces brackets, and the specials are escaped inside them: Q&A
    // #1 becomes [Q\&A \#1].
    EXPECT_EQ(TableForQuery("Q&A #1"), "[Q\\&A \\#1]");
    // No space here, yet the quote, backslash and ? still force brackets and are each escaped.
    EXPECT_EQ(TableForQuery("a\"b\\c?"), "[a\\\"b\\\\c\\?]");
    // With the catalog's identifier quote, every name goes between quotes.
    EXPECT_EQ(TableForQuery("Order Lines", "\""), "\\\"Order Lines\\\"");
    EXPECT_EQ(TableForQuery("orders", "\""), "\\\"orders\\\"");
    // A quote of a single space counts as no quote, so the name falls back to brackets.
    EXPECT_EQ(TableForQuery("Order Lines", " "), "[Order Lines]");
    EXPECT_EQ(FieldForScript("a\\b&c{d}e#f?g"), "a\\\\b\\&c\\{d\\}e\\#f\\?g");
    // With the second argument false the index follows in brackets. The data cases above show that
    // true leaves the index out, whatever it is.
    EXPECT_EQ(FieldReference("Name", false, 12), "?Name[12]?");
    EXPECT_EQ(SqlName("Order Lines"), "[Order Lines]");
    EXPECT_EQ(SqlName("Orders"), "Orders");
}

TEST(InsertDataTextTest, OneToManyComparesNumbersAndTexts) {
    // Key kind "I" compares the foreign key with the bare ?Id? reference, with no quotes.
    EXPECT_EQ(OneToManyStatement(RecordsetFunction::kGetdata, "Lines", "KindId", "Id", "I"),
              "&getdata(\"SELECT * FROM Lines WHERE KindId=?Id?\")");
    // A text key is compared exactly with the variable that holds it quoted for SQL.
    EXPECT_EQ(OneToManyStatement(RecordsetFunction::kSql, "Lines", "Kind", "Name", "T"),
              "&sql(\"SELECT * FROM Lines WHERE Kind='?quotedkey?'\")");
    // Names that come already bracketed pass through unchanged.
    EXPECT_EQ(OneToManyStatement(RecordsetFunction::kGetdata, "[Order Lines]", "[Kind Id]",
                                 "KindId", "I"),
              "&getdata(\"SELECT * FROM [Order Lines] WHERE [Kind Id]=?KindId?\")");
}

TEST(InsertDataTextTest, OneToManyBlockFollowsTheCaretLine) {
    const std::string s = "&getdata(\"SELECT * FROM Lines WHERE KindId=?Id?\")\r\n";
    const std::string statement =
        OneToManyStatement(RecordsetFunction::kGetdata, "Lines", "KindId", "Id", "I");
    EXPECT_EQ(WithCaret(RecordsetBlock(statement, Context(2, true))),
              s + "\t\t{\r\n\t\t\t# TODO- insert your database data and extra HTML after this "
                  "line.\r\n\t\t\t|\r\n\t\t}\r\n\t\t");
    // An integer key needs no helper lines, so OneToManyBlock gives the same text as a plain
    // RecordsetBlock.
    EXPECT_EQ(WithCaret(RecordsetBlock(statement, Context(0, false))), s + "{\r\n\t|\r\n}\r\n");
    EXPECT_EQ(WithCaret(OneToManyBlock(statement, "Id", "I", Context(0, false))),
              s + "{\r\n\t|\r\n}\r\n");

    // A text key's value is put into the variable first, its single quotes doubled, and the
    // variable goes after the block.
    const std::string text =
        OneToManyStatement(RecordsetFunction::kGetdata, "Lines", "Kind", "Kind\\#Name", "T");
    // Only &defvar lacks the two tabs, since it goes at the caret; the caret ends on the line
    // after &delete, indented like the block.
    EXPECT_EQ(WithCaret(OneToManyBlock(text, "Kind\\#Name", "T", Context(2, false))),
              "&defvar(?quotedkey?)\r\n"
              "\t\t&replace(?quotedkey?,\"?Kind\\#Name?\",\"'\",\"''\")\r\n"
              "\t\t&getdata(\"SELECT * FROM Lines WHERE Kind='?quotedkey?'\")\r\n"
              "\t\t{\r\n\t\t\t|\r\n\t\t}\r\n"
              "\t\t&delete(?quotedkey?)\r\n\t\t");
}

TEST(InsertStatementsTest, CutsOutWhatTheDialogsList) {
    // The cut runs from the first quote to the last one, so an unescaped inner quote stays in:
    // a"b.html.
    EXPECT_EQ(TextBetweenQuotes("&html(\"a\"b.html\")"), "a\"b.html");
    // A single quote, or none, gives an empty string.
    EXPECT_EQ(TextBetweenQuotes("&defsub(\"x)"), "");
    EXPECT_EQ(TextBetweenQuotes("&defsub(x)"), "");
    // Escaped quotes inside are kept as typed, not unescaped.
    EXPECT_EQ(TextBetweenQuotes("&getdata(\"SELECT * FROM \\\"a\\\"\")"),
              "SELECT * FROM \\\"a\\\"");
    EXPECT_EQ(TextBetweenQuotes("&getdata(x)"), "");
    EXPECT_EQ(TextBetweenQuotes("&getdata(\"x)"), "");

    // WHERE is cut only as a whole word in any case, after a space, tab or newline. A "(" may
    // follow it, and only the first such WHERE counts. Words like "somewhere" or "where_used" are
    // left alone.
    const struct {
        const char* query;
        const char* cut;
    } queries[] = {
        {"SELECT * FROM t WHERE a=1", "SELECT * FROM t "},
        {"SELECT * FROM t where a=1", "SELECT * FROM t "},
        {"SELECT * FROM t\tWhErE a=1", "SELECT * FROM t\t"},
        {"SELECT somewhere FROM t WHERE a=1", "SELECT somewhere FROM t "},
        {"SELECT * FROM where_used", "SELECT * FROM where_used"},
        {"SELECT * FROM t", "SELECT * FROM t"},
        {"SELECT * FROM Kinds Where x=1 WHERE y=2", "SELECT * FROM Kinds "},
        {"SELECT * FROM [Kind List]\nWHERE(x=1)", "SELECT * FROM [Kind List]\n"},
    };
    for (const auto& q : queries) {
        SCOPED_TRACE(q.query);
        EXPECT_EQ(QueryBeforeWhere(q.query), q.cut);
    }

    // Each &defvar list is split at its commas with blanks trimmed, so "?a?, ?b? ,?c?" gives three
    // entries.
    EXPECT_EQ(VariableEntries({"&defvar(?a?, ?b?,?c?)", "&defvar(?total?)"}),
              (std::vector<std::string>{"?a?", "?b?", "?c?", "?total?"}));
    // An empty list defines nothing.
    EXPECT_EQ(VariableEntries({"&defvar(?a?, ?b? ,?c?)", "&defvar(?total?)", "&defvar()"}),
              (std::vector<std::string>{"?a?", "?b?", "?c?", "?total?"}));
    // Each &defsub contributes the name between its quotes.
    EXPECT_EQ(QuotedNames({"&defsub(\"pg\")", "&defsub(\"two\")"}),
              (std::vector<std::string>{"pg", "two"}));
}

TEST(InsertOtherTextTest, VariablePageSubroutineAndMailTexts) {
    // Page "index.html" is to be wrapped in a subroutine named "pg".
    HtmlPageAnswers page{"index.html", true, "pg"};
    // The aggregate order is to, from, server, subject, noFormatting; the &sendmail line writes
    // them as server, from, to.
    EmailAnswers mail{"to@x.org", "me@x.org", "smtp.x.org", "Hello", true};
    EmailAnswers autoFormat = mail;
    autoFormat.noFormatting = false;
    ExpectTexts({
        {"variable", UserVariableText("total", Context(2, true)), "&defvar(?total?)\r\n\t\t|"},
        {"assign", DataAssignText("?total?", "?a?+sqrt(4)", Context(1, true)),
         "&assign(?total?,?a?+sqrt(4))\r\n\t|"},
        {"assign a text", DataAssignText("?t?", "\"a # ?b? \\ \"c\"\"", Context(0, true)),
         "&assign(?t?,\"a \\# ?b? \\\\ \\\"c\\\"\")\r\n|"},
        {"defsub", DefsubText("side", Context(1, true)),
         "&defsub(\"side\")\r\n\t{\r\n\t\t# TODO- insert your subroutine functions after this "
         "line.\r\n\t\t|\r\n\t}"},
        {"defsub without todo", DefsubText("side", Context(0, false)),
         "&defsub(\"side\")\r\n{\r\n\t|\r\n}"},
        {"gosub", GosubText("side"), "&side|"},
        {"page inside a subroutine", HtmlPageText(page, Context(1, true)),
         "&defsub(\"pg\")\r\n\t{\r\n\t\t&html(\"index.html\")\r\n\t\t{\r\n"
         "\t\t\t# TODO- insert your database recordset and/or HTML after this line.\r\n"
         "\t\t\t|\r\n\t\t}\r\n\t}"},
        {"page alone", HtmlPageText({"?name?#1.html", false, ""}, Context(0, false)),
         "&html(\"?name?\\#1.html\")\r\n{\r\n\t|\r\n}"},
        {"mail without formatting", EmailText(mail, Context(1, true)),
         "&sendmail(\"smtp.x.org\",\"me@x.org\",\"to@x.org\",formatnone)\r\n\t{\r\n"
         "HEADER:\r\nFrom: me@x.org\r\nTo: to@x.org\r\nSubject: Hello\r\n"
         "Date: ?quarndate.dn?, ?quarndate.d? ?quarndate.mn? ?quarndate.y? ?quarntime?\r\n"
         "BODY:\r\n|\r\n\t}"},
        {"mail auto-formatted", EmailText(autoFormat, Context(1, true)),
         "&sendmail(\"smtp.x.org\",\"me@x.org\",\"to@x.org\")\r\n\t{\r\n"
         "\t\tHEADER:\r\n\t\tFrom: me@x.org\r\n\t\tTo: to@x.org\r\n\t\tSubject: Hello\r\n"
         "\t\tDate: ?quarndate.dn?, ?quarndate.d? ?quarndate.mn? ?quarndate.y? ?quarntime?\r\n"
         "\t\tBODY:\r\n\t\t|\r\n\t}"},
    });
}

TEST(InsertOtherTextTest, ProcessHtmlCountsCharactersAndSubstitutions) {
    // Three of the six characters are specials, so three backslashes are added.
    const ProcessedHtml six = ProcessHtml("{ab}#c");
    EXPECT_EQ(six.text, "\\{ab\\}\\#c");
    EXPECT_EQ(six.report, "6 characters processed, 3 substitutions made.");
    EXPECT_EQ(ProcessHtml("").report, "0 characters processed, 0 substitutions made.");
    // Assuming this source is UTF-8, é takes two bytes but counts as one character: four
    // characters, and three of them are escaped.
    const ProcessedHtml utf8 = ProcessHtml("é&?\\");
    EXPECT_EQ(utf8.text, "é\\&\\?\\\\");
    EXPECT_EQ(utf8.report, "4 characters processed, 3 substitutions made.");
}

TEST(DecisionTextTest, TestLineByAnswers) {
    struct Case {
        const char* what;
        DecisionAnswers answers;
        const char* line;
    };
    // Builds answers for a field source; test 0 is a plain logical test and test 1 a numeric
    // comparison, as the cases below show.
    const auto field = [](int test, std::string name) {
        DecisionAnswers a;
        a.source = DecisionAnswers::kField;
        a.test = test;
        a.sourceName = std::move(name);
        return a;
    };
    const auto variable = [](int test, std::string name) {
        DecisionAnswers a;
        a.source = DecisionAnswers::kVariable;
        a.test = test;
        a.sourceName = std::move(name);
        return a;
    };
    std::vector<Case> cases = {
        {"logical field", field(0, "Paid"), "&if(?Paid?)"},
        {"logical variable", variable(0, "flag"), "&if(?flag?)"},
        {"field with # is escaped", field(0, "Cost#1"), "&if(?Cost\\#1?)"},
    };
    const char* relations[] = {"==", "!=", "<", "<=", ">", ">="};
    // Numeric cases carry no expected line; the expected line is built below from the relation in
    // `what`.
    for (int r = 0; r < 6; ++r) {
        DecisionAnswers a = field(1, "Cost");
        // Not the current recordset, with index -1, so the reference reads ?Cost[-1]?.
        a.currentRecordset = false;
        a.index = -1;
        a.testValue = "10";
        a.testChoice = r;
        cases.push_back({relations[r], a, nullptr});
    }
    const char* text[] = {
        "&if(\"it's\",eq.nc,\"?v?\")", "&if(\"it's\",ne.nc,\"?v?\")", "&if(\"?v?\",in.nc,\"it's\")",
        "&if(\"it's\",in.nc,\"?v?\")", "&if(\"?v?\",ni.nc,\"it's\")", "&if(\"it's\",ni.nc,\"?v?\")",
    };
    // Text tests, test 2, are case-insensitive by default (the .nc suffix). Choices 2 and 4 put
    // the variable first and the value second; the others put the value first. The single quote in
    // "it's" is not escaped.
    for (int c = 0; c < 6; ++c) {
        DecisionAnswers a = variable(2, "v");
        a.testValue = "it's";
        a.testChoice = c;
        cases.push_back({text[c], a, text[c]});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.line == nullptr) {
            // For example, r = 3 expects &if(?Cost[-1]?<=10).
            EXPECT_EQ(DecisionTestLine(c.answers), std::string("&if(?Cost[-1]?") + c.what + "10)");
        } else {
            EXPECT_EQ(DecisionTestLine(c.answers), c.line);
        }
    }
    DecisionAnswers sensitive = variable(2, "v");
    sensitive.testValue = "say \"#1\" ?name? C:\\x";
    sensitive.caseSensitive = true;
    // Case-sensitive drops .nc. In the value, the quotes, # and backslash are escaped, while
    // ?name? stays a substitution.
    EXPECT_EQ(DecisionTestLine(sensitive), "&if(\"say \\\"\\#1\\\" ?name? C:\\\\x\",eq,\"?v?\")");
}

TEST(DecisionTextTest, BlocksWithAndWithoutElse) {
    DecisionAnswers a;
    a.sourceName = "Paid";
    a.includeElse = true;
    // The caret goes in the true branch. The else block holds one empty line at the inner indent,
    // and the text ends with the caret line's tabs.
    EXPECT_EQ(WithCaret(DataDecisionText(a, Context(1, false))),
              "&if(?Paid?)\r\n\t{\r\n\t\t|\r\n\t}\r\n\t&else\r\n\t{\r\n\t\t\r\n\t}\r\n\t");
    a.includeElse = false;
    EXPECT_EQ(WithCaret(DataDecisionText(a, Context(0, true))),
              "&if(?Paid?)\r\n{\r\n\t# TODO- insert the HTML/script functions that you want to "
              "happen if the test evaluates TRUE after this line.\r\n\t|\r\n}\r\n");
    a.includeElse = true;
    const std::string withTodo = DataDecisionText(a, Context(0, true)).text;
    EXPECT_NE(
        withTodo.find("&else\r\n{\r\n\t# TODO- insert the HTML/script functions that you want "
                      "to happen if the test evaluates FALSE after this line.\r\n\t\r\n}\r\n"),
        std::string::npos);
}

TEST(HtmlTagTextTest, TagsByAnswers) {
    // An empty face or size leaves its attribute out, and a # in the colour is escaped.
    EXPECT_EQ(FontTag("", "#ff0000", ""), "<FONT COLOR=\"\\#ff0000\">");
    EXPECT_EQ(FontTag("", "red", ""), "<FONT COLOR=\"red\">");
    EXPECT_EQ(FontTag("Arial", "", "3"), "<FONT FACE=\"Arial\" SIZE=\"3\">");
    EXPECT_EQ(FontTag("", "", ""), "<FONT>");
    // Align choice 4 writes ALIGN=MIDDLE, while 0 writes no ALIGN.
    EXPECT_EQ(ImageTag("logo.gif", 4, ""), "<IMG SRC=\"logo.gif\" ALIGN=MIDDLE>");
    EXPECT_EQ(ImageTag("a#b.gif", 0, "A & B ?x? #1"),
              "<IMG SRC=\"a\\#b.gif\" ALT=\"A \\& B \\?x\\? \\#1\">");
    // A double quote in SRC becomes an escaped &quot; entity.
    EXPECT_EQ(ImageTag("bild \"x\".gif", 0, ""), "<IMG SRC=\"bild \\&quot;x\\&quot;.gif\">");
    EXPECT_EQ(HyperlinkTag("page?id?.html#top"), "<A HREF=\"page?id?.html\\#top\">");
    // HyperlinkEntries undoes the \# escape of &html names.
    EXPECT_EQ(HyperlinkEntries({"&html(\"page\\#1 ?id?.html\")"}),
              std::vector<std::string>{"page#1 ?id?.html"});
    EXPECT_EQ(HtmlTagPrompt("<B>"), "Insert <B> tag. Press shift to insert closing tag.");
    EXPECT_EQ(PlainHtmlTagCommands().size(), 13u);
}

TEST(HtmlTagTextTest, TableRowsAndCellsAtTheCaretIndent) {
    // Zero rows give just the TABLE pair; the closing tag and the caret take the one-tab indent.
    EXPECT_EQ(WithCaret(TableText({"", "", "", 3, 0}, Context(1, true))),
              "<TABLE>\r\n\t</TABLE>\r\n\t|");
    const std::string twoByThree = TableText({"2", "", "1", 3, 2}, Context(0, true)).text;
    // Rows and cells are written at the caret line's indent, here none: three cells in each of two
    // rows, with padding and border set.
    EXPECT_EQ(twoByThree,
              "<TABLE CELLPADDING=\"2\" BORDER=\"1\">\r\n"
              "<TR>\r\n<TD></TD>\r\n<TD></TD>\r\n<TD></TD>\r\n</TR>\r\n"
              "<TR>\r\n<TD></TD>\r\n<TD></TD>\r\n<TD></TD>\r\n</TR>\r\n</TABLE>\r\n");
}

}  // namespace
