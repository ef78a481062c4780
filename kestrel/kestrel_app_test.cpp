/*
 * Tests CKestrelApp's generators end to end. Each test sets answers on an app that writes into its
 * own temporary directory, runs WriteScripts for one script type through Generated, and checks the
 * written text by substring, by count or as a whole file. Generated also checks that every line
 * end on disk is CR LF, then hands back the text with LF only, so expectations are written with
 * \n. Other tests call EscapedAnswers directly, check the navigation pictures written beside the
 * script, the messages for directories that cannot be written, the web-form project's four files,
 * and the command OpenOnExitCommand builds.
 */
#include "kestrel/kestrel_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "kestrel/escaped_answers.h"
#include "kestrel/navigation_pictures.h"
#include "tests/fixtures/temp_dir.h"

namespace {

// Answers that write into a private directory; the file's text with LF line ends.
class KestrelAppTest : public testing::Test {
protected:
    // Every test starts from the same answers: connection "DSN=shop", table "Products" and fields
    // B then A. Putting B first lets a test tell stored order from sorted order. The ASSERT ends
    // setup when the temporary directory could not be made.
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok()) << m_dir.Error();
        m_app.m_strDirectory = m_dir.Path();
        m_app.m_strConnect = "DSN=shop";
        m_app.m_strTable = "Products";
        m_app.m_arrFields = {"B", "A"};
    }
    // A failing WriteScripts is reported with its message, but reading goes on; a missing file
    // reads as empty text, so later checks fail instead of crashing.
    std::string Generated(int type) {
        m_app.m_nScriptType = type;
        EXPECT_EQ(m_app.WriteScripts(), 1) << m_app.m_strMessage;
        std::string text = fixtures::ReadTextFile(m_dir.File(m_app.m_strScriptFile)).value_or("");
        std::string lf;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Every line end on disk is CR LF.
            if (text[i] == '\n') {
                EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "at " << i;
            }
            // Every CR is dropped, not only those before LF, so a stray CR anywhere would also
            // vanish from the returned text.
            if (text[i] != '\r') lf += text[i];
        }
        return lf;
    }
    // Counts overlapping matches too, since each search resumes one character past the last hit:
    // "aaa" holds "aa" twice.
    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1))
            ++count;
        return count;
    }

    fixtures::TempDir m_dir{"kestrel_app"};
    CKestrelApp m_app;
};

// Checks EscapedAnswers on its own first, then checks the fields where the single-page table
// writes them.
TEST_F(KestrelAppTest, EscapingFollowsWhereEachAnswerIsWritten) {
    // The connection holds braces, backslashes, #, ? and a double quote, and each of these gains a
    // backslash in the escaped copy.
    m_app.m_strConnect = "Driver={SQLite3};Database=C:\\data\\x#1?.db;PWD=a\"b";
    m_app.m_arrFields = {"Cost#1", "a\\b&{c}?"};
    m_app.m_strTableKey = "Part No";
    m_app.m_strLinkField = "Name?";
    m_app.m_strCsvKey = "Code#";
    m_app.m_strTable = "\"Order Lines\"";
    m_app.m_strIdentifierQuote = "\"";
    const WizardAnswers escaped = EscapedAnswers(m_app);
    EXPECT_EQ(escaped.m_strConnect,
              "Driver=\\{SQLite3\\};Database=C:\\\\data\\\\x\\#1\\?.db;PWD=a\\\"b");
    // The fields keep the database's names: each place they are written escapes them its way.
    EXPECT_EQ(escaped.m_arrFields, (std::vector<std::string>{"Cost#1", "a\\b&{c}?"}));
    // The key holds a space, so it is named for SQL with the given double-quote identifier quote,
    // and those quotes are then escaped for the script.
    EXPECT_EQ(escaped.m_strTableKey, "\\\"Part No\\\"");
    EXPECT_EQ(escaped.m_strLinkField, "Name\\?");
    EXPECT_EQ(escaped.m_strCsvKey, "Code\\#");
    // The table's name is left as given; a generator escapes it where it writes it, as the CSV
    // export's &sql line does.
    EXPECT_EQ(escaped.m_strTable, "\"Order Lines\"");
    // The answers themselves stay as they were given.
    EXPECT_EQ(m_app.m_strTableKey, "Part No");
    EXPECT_EQ(m_app.m_strLinkField, "Name?");
    m_app.m_bFormatTable = 1;
    const std::string table = Generated(1);
    EXPECT_NE(table.find("\t\t<TD>?Cost\\#1?</TD>\n\t\t<TD>?a\\\\b\\&\\{c\\}\\??"
                         "</TD>\n"),
              std::string::npos)
        << table;
}

TEST_F(KestrelAppTest, SinglePageListsTheFieldsInStoredOrder) {
    const std::string plain = Generated(1);
    // Without formatting, each field is a bare substitution on its own line, B before A, and TABLE
    // appears nowhere.
    EXPECT_NE(plain.find("\t\t?B?\n\n\t\t?A?\n\n"), std::string::npos) << plain;
    EXPECT_EQ(Count(plain, "TABLE"), 0u);
    // The file opens with a rule of 60 '#' characters on its own line.
    EXPECT_EQ(plain.substr(0, 61), std::string(60, '#') + "\n");

    m_app.m_bFormatTable = 1;
    const std::string table = Generated(1);
    // With m_bFormatTable, the fields form a single row inside the &getdata loop, so the script
    // repeats the row for each record and the generator writes it only once.
    EXPECT_NE(table.find("\t<TABLE WIDTH=\"100%\">\n\n"
                         "\t&getdata(\"SELECT * FROM Products\")\n\t{\n"
                         "\t\t<TR>\n\t\t<TD>?B?</TD>\n\t\t<TD>?A?</TD>\n\t\t</TR>\n"
                         "\t}\n\n\t</TABLE>\n\n"),
              std::string::npos)
        << table;
    EXPECT_EQ(Count(table, "<TR>"), 1u);
}

// The whole file, byte for byte; a longer file of the same name is replaced, not overwritten
// in place.
TEST_F(KestrelAppTest, SinglePageScriptReplacesAnOldFileWhole) {
    std::string error;
    // A 5000-byte file already at the script's name must leave no tail after the much shorter new
    // text; the exact comparison below catches any leftover bytes.
    ASSERT_TRUE(fixtures::WriteTextFile(m_dir.File("Script1.scp"), std::string(5000, 'x'), &error))
        << error;
    const std::string rule(60, '#');
    const std::string tenLineEnds(10, '\n');
    const std::string expected = rule +
                                 "\n# *********KESTREL GENERATED TEMPLATE SCRIPT FILE*********\n#\n"
                                 "# This script has been generated with a minimum of HTML,\n"
                                 "# so you will probably need to go over the script and add\n"
                                 "# HTML to customize the appearance of the web pages\n"
                                 "# generated when the script is run. The most likely places\n"
                                 "# where you will want to add extra HTML are marked with\n"
                                 "# TODO lines.\n"
                                 "# See the Quarn on-line help for more information on the\n"
                                 "# features of Quarn script language, which supports many\n"
                                 "# functions not included in this basic Kestrel script.\n" +
                                 rule + "\n\n\n\n\n\n" +
                                 "&datasource(\"DSN=shop\")\n\n"
                                 "&print(\"Generating HTML...\")\n\n"
                                 "&html(\"index.html\",hiascii)\n{\n\n"
                                 "\t<HTML>\n\n"
                                 "\t# TODO- Add any HTML that you wish to appear above\n"
                                 "\t# the datasource data here." +
                                 tenLineEnds +
                                 "\t&getdata(\"SELECT * FROM Products\")\n"
                                 "\t{\n"
                                 "\t\t# TODO- Add HTML required to format the datasource\n"
                                 "\t\t# data between the following datasource variables.\n"
                                 "\t\t# (The datasource variables are the words enclosed\n"
                                 "\t\t# in question marks.)\n\n\n"
                                 "\t\t?B?\n\n"
                                 "\t\t?A?\n\n"
                                 "\t}\n\n"
                                 "\t# TODO- Add any HTML that you wish to appear below\n"
                                 "\t# the datasource data here." +
                                 tenLineEnds +
                                 "\t</HTML>\n"
                                 "}\n\n";
    EXPECT_EQ(Generated(1), expected);
}

// The multi-page options are turned on one at a time: plain links, then the back link, then
// navigation links.
TEST_F(KestrelAppTest, MultiPageNavigationAndBackLink) {
    m_app.m_strLinkField = "Name";
    const std::string bare = Generated(2);
    EXPECT_EQ(Count(bare, "&defvar(?var1?)"), 0u);
    EXPECT_EQ(Count(bare, "Forward/Backward"), 0u);
    // Each record links its own content page by ?rownumber?, with the link field as the link text.
    EXPECT_NE(bare.find("\t\t<A HREF=\"content?rownumber?.html\">?Name?</A><BR>\n\n"),
              std::string::npos);

    m_app.m_bDataBackLink = 1;
    const std::string back = Generated(2);
    // The back link follows the second TODO block directly.
    EXPECT_NE(back.find("\t\t# the datasource data here.\n\n\n\n\n\n\n\n\n\n"
                        "\t\t# The following code adds a link back"),
              std::string::npos)
        << back;

    m_app.m_bDataNavLinks = 1;
    const std::string nav = Generated(2);
    // Navigation declares ?var1? once, and two content links are built on it.
    EXPECT_EQ(Count(nav, "&defvar(?var1?)\n\n"), 1u);
    EXPECT_EQ(Count(nav, "<A HREF=\"content?var1?.html\">"), 2u);
}

// The bracketed table names come out in the SQL as given, while the key "Kind Id", which holds a
// space, is bracketed where it is written.
TEST_F(KestrelAppTest, RelationalKeyConditionFollowsTheKeyType) {
    m_app.m_strCategoryTable = "[Kinds Of]";
    m_app.m_strCategoryKey = "KindId";
    m_app.m_strTableKey = "Kind Id";
    m_app.m_strTable = "[Order Lines]";
    // A text key is compared exactly, quoted for SQL through a variable declared once.
    const std::string text = Generated(3);
    // ?quotedkey? is declared once, right after the datasource and before the print.
    EXPECT_NE(text.find("&datasource(\"DSN=shop\")\n\n&defvar(?quotedkey?)\n\n&print("),
              std::string::npos)
        << text;
    // The three uses are the declaration, the &replace and the substitution in the WHERE clause.
    EXPECT_EQ(Count(text, "quotedkey"), 3u) << text;
    // The category's key value is copied into ?quotedkey? with each single quote doubled, then
    // compared inside single quotes: a key O'Neil is sent as 'O''Neil'.
    EXPECT_NE(text.find("\t\t&replace(?quotedkey?,\"?KindId?\",\"'\",\"''\")\n"
                        "\t\t&getdata(\"SELECT * FROM [Order Lines] WHERE ([Kind Id]="
                        "'?quotedkey?')\")\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("&getdata(\"SELECT * FROM [Kinds Of]\")"), std::string::npos);
    // Without table formatting the loop's brace is followed by two tabs and two line ends.
    EXPECT_NE(text.find("\t\t}\t\t\n\n"), std::string::npos) << text;

    m_app.m_bNumericKey = 1;
    m_app.m_bFormatTable = 1;
    const std::string numeric = Generated(3);
    // A numeric key is substituted bare, with no quoting variable at all.
    EXPECT_NE(numeric.find("WHERE ([Kind Id]=?KindId?)\")\n"), std::string::npos);
    EXPECT_EQ(Count(numeric, "quotedkey"), 0u);
    // With table formatting, the two trailing tabs follow the closing TABLE tag instead of the
    // loop's brace.
    EXPECT_NE(numeric.find("\t\t}\n\n\t\t</TABLE>\t\t\n\n"), std::string::npos) << numeric;
}

// Category navigation alone gives two category links on ?var1? with no declaration of it, and
// gives the data pages no neighbour links.
TEST_F(KestrelAppTest, AdvancedRelationalCategoryNavigationAlone) {
    m_app.m_bCategoryNavLinks = 1;
    const std::string text = Generated(4);
    EXPECT_EQ(Count(text, "&defvar(?var1?)"), 0u);
    EXPECT_EQ(Count(text, "<A HREF=\"category?var1?.html\">"), 2u);
    EXPECT_EQ(Count(text, "content?var1?n?rownumber[-1]?.html"), 0u);
    EXPECT_NE(text.find("\t}\n}\n\n\n\n\n\n\n\n\n\n\n\n\n" + std::string(60, '#') +
                        "\n# The following subroutine is used to generate the DATA HTML\n"
                        "# pages (The pages linked to the category page)\n\n\n\n"),
              std::string::npos)
        << text;
}

// One file: a single &export, with no loop and no index; the field name with a space is bracketed
// in the SELECT.
TEST_F(KestrelAppTest, CsvExportForms) {
    m_app.m_arrFields = {"Unit Price", "A"};
    m_app.m_bCsvMultiFile = 0;
    const std::string single = Generated(5);
    EXPECT_NE(single.find("&sql(\"SELECT [Unit Price],A FROM Products\")\n{\n\n"),
              std::string::npos)
        << single;
    EXPECT_EQ(Count(single, "&export("), 1u);
    EXPECT_EQ(Count(single, "&do"), 0u);
    EXPECT_EQ(Count(single, "index"), 0u);

    // Sequential numbering overrides the key "Code": with the CSV name left at its default, files
    // are named table?rownumber?.txt, and the index lines follow the loop.
    m_app.m_bCsvMultiFile = 1;
    m_app.m_bCsvSequential = 1;
    m_app.m_strCsvKey = "Code";
    const std::string multi = Generated(5);
    EXPECT_NE(multi.find("\t\t&assign(?temp?,\"table?rownumber?.txt\\r\\n\")\n"
                         "\t\t&export(\"table?rownumber?.txt\",1)\n\t}\n"
                         "\t&while(?rownumber?<=?recordsetsize?)\n\n"
                         "\t# The following code creates the index file. (\"table.idx\")\n"),
              std::string::npos)
        << multi;
}

// Pages with navigation links get the links' pictures beside the script, which copies them into
// the HTML root unless something of the picture's name is there already.
TEST_F(KestrelAppTest, NavigationPicturesLieBesideTheScriptThatCopiesThem) {
    // The two pictures' contents are compared byte for byte with the files written beside the
    // script.
    const std::string back = NavigationPicture(false);
    const std::string forward = NavigationPicture(true);
    // The script copies each picture from one level above the HTML root into the root under the
    // same name.
    const std::string copies =
        "&filelink(\"../back.gif\",\"back.gif\")\n&filelink(\"../forward.gif\",\"forward.gif\")\n";
    // Pictures are supplied for types 2 and 3 with data navigation and for type 4 with either kind
    // of navigation. The single page never gets them, even with both flags set.
    const struct {
        const char* what;
        int type;
        int dataNav;
        int categoryNav;
        bool supplied;
    } cases[] = {
        {"multiple page with navigation", 2, 1, 0, true},
        {"multiple page without", 2, 0, 0, false},
        {"basic relational with navigation", 3, 1, 0, true},
        {"advanced relational with category navigation alone", 4, 0, 1, true},
        {"advanced relational without", 4, 0, 0, false},
        {"single page", 1, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's pictures are removed so that each case shows only what its own run
        // wrote.
        std::filesystem::remove(m_dir.File("back.gif"));
        std::filesystem::remove(m_dir.File("forward.gif"));
        m_app.m_bDataNavLinks = c.dataNav;
        m_app.m_bCategoryNavLinks = c.categoryNav;
        const std::string text = Generated(c.type);
        EXPECT_EQ(fixtures::ReadTextFile(m_dir.File("back.gif")),
                  c.supplied ? std::optional(back) : std::nullopt);
        EXPECT_EQ(fixtures::ReadTextFile(m_dir.File("forward.gif")),
                  c.supplied ? std::optional(forward) : std::nullopt);
        // The generator never creates the HTML root; only a run of the script would.
        EXPECT_FALSE(std::filesystem::exists(m_dir.File("html")));
        // Once per run, before the first page.
        EXPECT_EQ(Count(text, "&filelink("), c.supplied ? 2u : 0u) << text;
        if (c.supplied) {
            EXPECT_LT(text.find(copies), text.find("&html(")) << text;
        }
    }

    // A picture of the user's own stays as it is, both beside the script and in the root, and
    // so does a link at a picture's name in the root, which is not followed.
    std::string error;
    // The setup is a user's own forward picture beside the script, plus a symbolic link at
    // back.gif in the root pointing to a file that does not exist.
    ASSERT_TRUE(fixtures::WriteTextFile(m_dir.File("forward.gif"), "mine", &error)) << error;
    std::filesystem::create_directory(m_dir.File("html"));
    std::filesystem::create_symlink(m_dir.File("elsewhere.gif"), m_dir.File("html/back.gif"));
    m_app.m_bDataNavLinks = 1;
    const std::string own = Generated(2);
    EXPECT_EQ(fixtures::ReadTextFile(m_dir.File("forward.gif")), "mine");
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir.File("html/back.gif")));
    // The link's target was not created, so nothing was written through the link. back.gif gets no
    // &filelink because something of its name is already in the root.
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("elsewhere.gif")));
    EXPECT_EQ(Count(own, "&filelink("), 1u) << own;
    EXPECT_NE(own.find("&filelink(\"../forward.gif\",\"forward.gif\")\n"), std::string::npos);

    // Generated again after a run: the copy that run made stays the script's, while a picture
    // that differs from the one beside the script is the user's.
    std::filesystem::remove(m_dir.File("html/back.gif"));
    // back.gif in the root now equals the copy beside the script, as a run leaves it, so it is
    // linked again; forward.gif in the root differs and is left out.
    std::filesystem::copy_file(m_dir.File("back.gif"), m_dir.File("html/back.gif"));
    ASSERT_TRUE(fixtures::WriteTextFile(m_dir.File("html/forward.gif"), "theirs", &error)) << error;
    const std::string again = Generated(2);
    EXPECT_EQ(Count(again, "&filelink("), 1u) << again;
    EXPECT_NE(again.find("&filelink(\"../back.gif\",\"back.gif\")\n"), std::string::npos);

    // The source is the way from the root to the pictures, escaped for the quoted argument.
    std::filesystem::create_directory(m_dir.File("out#1"));
    // The case is a directory whose name holds # and an absolute root elsewhere in the temporary
    // directory. The source climbs two levels from site/pages to out#1, with the # escaped. The
    // raw file is read here, so its line ends are CR LF.
    m_app.m_strDirectory = m_dir.File("out#1");
    m_app.m_strHtmlRoot = m_dir.File("site/pages");
    ASSERT_EQ(m_app.WriteScripts(), 1) << m_app.m_strMessage;
    const std::string away = fixtures::ReadTextFile(m_dir.File("out#1/Script1.scp")).value_or("");
    EXPECT_NE(away.find("&filelink(\"../../out\\#1/back.gif\",\"back.gif\")\r\n"),
              std::string::npos)
        << away;
    EXPECT_EQ(fixtures::ReadTextFile(m_dir.File("out#1/back.gif")), back);

    // A directory that cannot take the pictures is reported.
    m_app.m_strDirectory = m_dir.File("missing");
    // A picture that cannot be written stops WriteScripts before any script is written, and the
    // message names the picture.
    EXPECT_EQ(m_app.WriteScripts(), 0);
    EXPECT_EQ(m_app.m_strMessage, "Unable to write file back.gif.");
}

TEST_F(KestrelAppTest, AFileThatCannotBeWrittenIsReported) {
    m_app.m_strDirectory = m_dir.File("missing");
    m_app.m_nScriptType = 1;
    EXPECT_EQ(m_app.WriteScripts(), 0);
    EXPECT_EQ(m_app.m_strMessage, "Unable to write file Script1.scp.");
}

// Type 0 matches no generator, so WriteScripts returns 1 and writes no file.
TEST_F(KestrelAppTest, NoKindChosenWritesNothing) {
    m_app.m_nScriptType = 0;
    EXPECT_EQ(m_app.WriteScripts(), 1);
    EXPECT_FALSE(fixtures::ReadTextFile(m_dir.File("Script1.scp")).has_value());
}

// With an empty project name, each of the project's files is named by its extension alone.
TEST_F(KestrelAppTest, WebFormFilesAndTheirEscaping) {
    m_app.m_strProject = "";
    // The field and the mail settings hold #, &, @, $, quotes and non-ASCII bytes, and each file
    // escapes them its own way.
    m_app.m_arrFields = {"Cost#1 & \"\xE2\x82\xAC\"", "A"};
    m_app.m_strIdentifierQuote = "\"";
    m_app.m_strEmail = "a@b@c";
    m_app.m_strAcceptedUrl = "http://x/$y\"@z";
    m_app.m_strMailProgram = "/usr/sbin/it's";
    m_app.m_strPop3Password = "p\"w#?";
    m_app.m_nScriptType = 6;
    ASSERT_EQ(m_app.WriteScripts(), 1) << m_app.m_strMessage;
    for (const char* name : {".scp", ".pl", ".html", ".txt"})
        EXPECT_TRUE(fixtures::ReadTextFile(m_dir.File(name)).has_value()) << name;

    const std::string perl = fixtures::ReadTextFile(m_dir.File(".pl")).value_or("");
    // Unlike the other files, the Perl script keeps LF line ends.
    EXPECT_EQ(perl.find('\r'), std::string::npos);
    // The single-quoted value escapes only its single quote, while the double-quoted values escape
    // @, $ and the double quote.
    EXPECT_NE(perl.find("$mailprog = '/usr/sbin/it\\'s';\n$toemail=\"a\\@b\\@c\";\n"
                        "$location=\"http://x/\\$y\\\"\\@z\";\n\n\n"),
              std::string::npos)
        << perl;
    // The HTML is printed as a here-document that ends at the first empty line.
    EXPECT_NE(perl.find("\tprint<<\"\";\n<HTML>\n"), std::string::npos);

    // The form lists the fields in the chosen list's order, with the database's names as HTML
    // text, and asks the browser to post them in UTF-8.
    const std::string form = fixtures::ReadTextFile(m_dir.File(".html")).value_or("");
    // &, the double quotes and the non-ASCII character become numeric character references, both
    // in the label and in the NAME attribute.
    EXPECT_EQ(form,
              "<HTML>\r\n<BODY>\r\n<FORM ACTION=\"/cgi-bin/.pl\" ACCEPT-CHARSET=\"UTF-8\">\r\n"
              "A<BR>\r\n<INPUT TYPE=TEXT NAME=\"A\"><BR>\r\n"
              "Cost#1 &#38; &#34;&#8364;&#34;<BR>\r\n"
              "<INPUT TYPE=TEXT NAME=\"Cost#1 &#38; &#34;&#8364;&#34;\"><BR>\r\n"
              "<BR>\r\n<INPUT TYPE=SUBMIT>\r\n</FORM>\r\n</HTML>\r\n</BODY>\r\n");

    const std::string script = fixtures::ReadTextFile(m_dir.File(".scp")).value_or("");
    // The password reads back as typed; a posted name that is one of the form's stands for that
    // field's column, quoted as the database wants it.
    EXPECT_NE(script.find(",\"p\\\"w\\#\\?\",nodel)\r\n"), std::string::npos) << script;
    // The posted name is compared in its script-escaped form. The column is the field in
    // double-quote identifier quotes, with its inner quotes doubled for SQL and then escaped for
    // the script.
    EXPECT_NE(
        script.find("\t\t\t\t&if(\"?namevalue[1]?\",eq,\"Cost\\#1 \\& \\\"\xE2\x82\xAC\\\"\")\r\n"
                    "\t\t\t\t{\r\n"
                    "\t\t\t\t\t&assign(?column?,\"\\\"Cost\\#1 \\& "
                    "\\\"\\\"\xE2\x82\xAC\\\"\\\"\\\"\")\r\n"),
        std::string::npos)
        << script;
    const std::string notes = fixtures::ReadTextFile(m_dir.File(".txt")).value_or("");
    // The notes file is checked only by its count of line ends, 33.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 33);
}

TEST_F(KestrelAppTest, OpenOnExitStartsTheEditorOrTheProjectNotes) {
    m_app.m_strDirectory = "";
    // Nothing is opened until m_bOpenOnExit is set, whatever the editor.
    EXPECT_EQ(m_app.OpenOnExitCommand("/opt/quarn", "tolvane"), std::nullopt);
    m_app.m_bOpenOnExit = 1;
    m_app.m_nScriptType = 1;
    m_app.m_strScriptFile = "my site.scp";
    // A quoted editor path with arguments is split: the quoted part is the program, and its
    // arguments come before the script's name. "/nonexistent" keeps programDir from supplying the
    // bare name.
    EXPECT_EQ(m_app.OpenOnExitCommand("/nonexistent", "\"/usr/bin/my editor\" -n"),
              (LaunchCommand{"/usr/bin/my editor", {"-n", "my site.scp"}, ""}));
    EXPECT_EQ(m_app.OpenOnExitCommand("/nonexistent", "tolvane"),
              (LaunchCommand{"tolvane", {"my site.scp"}, ""}));
    m_app.m_nScriptType = 6;
    m_app.m_strProject = "form";
    // A web-form project opens its notes with xdg-open, ignoring the texted editor.
    EXPECT_EQ(m_app.OpenOnExitCommand("/nonexistent", "tolvane"),
              (LaunchCommand{"xdg-open", {"form.txt"}, ""}));
}

}  // namespace
