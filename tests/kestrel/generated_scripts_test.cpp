// Each kind of generated script run through the real quarn program against a SQLite database
// with awkward names and values: blanks, quotes, "#", non-ASCII text and NULLs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/navigation_pictures.h"
#include "tests/fixtures/odbc_env.h"
#include "tests/fixtures/postgres_cluster.h"
#include "tests/fixtures/run_command.h"
#include "tests/fixtures/sqlite_database.h"
#include "tests/kestrel/generated_scripts_fixture.h"

namespace {

// The shop's data: names with blanks, quotes and "#", non-ASCII values, and a Saw row whose cost
// and note are NULL. Entries starts empty for the form tests, and the doubled quotes make a table
// named we"ird with a column n"q.
constexpr std::string_view kShop =
    "CREATE TABLE \"Kind List\" (KindId INTEGER, \"Kind Name\" TEXT);"
    "INSERT INTO \"Kind List\" VALUES (1, 'Tools'), (2, 'Café \"Spécial\"');"
    "CREATE TABLE \"Order Lines\" (\"Kind Id\" INTEGER, Name TEXT, \"Cost#1\" REAL, Note TEXT);"
    "INSERT INTO \"Order Lines\" VALUES (1, 'Hammer', 9.5, 'it''s heavy'), (2, 'Crème', 3, "
    "'naïve'), (1, 'Saw', NULL, NULL);"
    "CREATE TABLE Entries (Name TEXT, Note TEXT, Evil TEXT);"
    "CREATE TABLE \"we\"\"ird\" (\"a b\" TEXT, \"n\"\"q\" TEXT);"
    "INSERT INTO \"we\"\"ird\" VALUES ('A & B #1 {x}', 'Crème \"?\"');";

// The shop's SQLite database behind the wizard's answers.
class GeneratedScriptsTest : public GeneratedScriptsFixture {
protected:
    // m_database is built from kShop as a member before SetUp runs; only its connection string is
    // set here, after the base SetUp.
    void SetUp() override {
        ASSERT_TRUE(m_database.Ok()) << m_database.Error();
        GeneratedScriptsFixture::SetUp();
        m_app.m_strConnect = m_database.ConnectionString();
    }

    // A database of the shared PostgreSQL cluster made by `sql`, m_app's data source from then
    // on; "" when the test is skipped (no cluster here) or has failed.
    std::string PostgresDataSource(const char* sql) {
        auto& cluster = fixtures::PostgresCluster::Shared();
        if (!cluster.IsRunning()) {
            // GTEST_SKIP returns from the function it is in, so it is wrapped in a lambda; the
            // skip is still recorded for the test, and the caller sees "" and must return itself.
            [&] { GTEST_SKIP() << cluster.FailureReason(); }();
            return "";
        }
        std::string error;
        const std::string database = cluster.CreateDatabase(sql, &error);
        // EXPECT rather than ASSERT, so that "" is returned and the caller can stop.
        EXPECT_FALSE(database.empty()) << error;
        if (!database.empty()) m_app.m_strConnect = cluster.ConnectionString(database);
        return database;
    }

    // Writes the web-form project for the table Entries (Name, Note, Evil) of m_app's data
    // source, posts the form with a quote and a field it does not have to the CGI script run by
    // perl, delivers the mail the script sends into `pop3` beside a mail of another kind, and
    // runs the collecting script through quarn.
    void CarryFormIntoTable(fixtures::DovecotServer& pop3) {
        m_app.m_strTable = "Entries";
        m_app.m_arrFields = {"Note", "Name"};
        WriteFormProject(pop3);
        // An ASSERT inside WriteFormProject only returns from that call, so the test stops here
        // instead.
        if (HasFatalFailure()) return;

        const std::string form = fixtures::ReadTextFile(Project() + "/webform.html").value_or("");
        // The form lists Name before Note, although m_arrFields gives Note first.
        EXPECT_NE(form.find("<FORM ACTION=\"/cgi-bin/webform.pl\" ACCEPT-CHARSET=\"UTF-8\">\r\n"
                            "Name<BR>\r\n"
                            "<INPUT TYPE=TEXT NAME=\"Name\"><BR>\r\nNote<BR>\r\n"),
                  std::string::npos)
            << form;
        struct stat info {};
        ASSERT_EQ(::stat((Project() + "/webform.scp").c_str(), &info), 0);
        // Only the owner may read or write the script, which holds the POP3 password that
        // WriteFormProject finds in it.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // The browser's GET of the form, with a field the form does not have.
        const std::string mail = PostForm(
            "Name=O%27Brien+%26+Co&Note=50%25+off%3F&Evil=1%27%29%3B+DROP+TABLE+Entries%3B--"
            "&broken");
        // The mailer is called with -t alone.
        EXPECT_EQ(fixtures::ReadTextFile(Mailer() + ".args"), "-t\n");
        // The mail carries the query exactly as it was posted, escapes and the stray fields
        // included.
        EXPECT_EQ(mail,
                  "To: forms@example.org\nFrom: Web Server\nSubject: QuarnXXG1846G\n\n"
                  "Name=O%27Brien+%26+Co&Note=50%25+off%3F"
                  "&Evil=1%27%29%3B+DROP+TABLE+Entries%3B--&broken");
        std::string error;
        ASSERT_TRUE(pop3.AddMessage("form", mail, &error)) << error;
        // A second mail whose subject differs from the form's, so the collecting script has to
        // tell the two apart.
        ASSERT_TRUE(pop3.AddMessage("other", "Subject: hello\n\nName=x", &error)) << error;
        CollectMails();
        // Every mail was taken from the mailbox.
        EXPECT_TRUE(pop3.Messages().empty());
    }

    fixtures::SqliteDatabase m_database{kShop};
};

// One answer set: what differs from the shop's defaults, and the pages (CR LF as LF) it must give.
struct AnswerCase {
    const char* what;
    int type;
    // Applied after ShopAnswers, so it only needs to set what differs.
    void (*answer)(CKestrelApp&);
    std::map<std::string, std::string> pages;
};

// Names with blanks are given in brackets. The fields Note, Cost#1, Name set the column order of
// every expected row below.
void ShopAnswers(CKestrelApp& app) {
    app.m_strTable = "[Order Lines]";
    app.m_arrFields = {"Note", "Cost#1", "Name"};
    app.m_strLinkField = "Name";
    app.m_strCategoryTable = "[Kind List]";
    app.m_strCategoryLinkField = "Kind Name";
    app.m_strCategoryKey = "KindId";
    app.m_strTableKey = "Kind Id";
    app.m_strCsvKey = "Name";
}

// Non-ASCII text comes out as numeric character references (ï as &#239;), and the REAL cost 3
// shows as 3.0.
constexpr const char* kHammerRow =
    "<TR>\n<TD>it's heavy</TD>\n<TD>9.5</TD>\n<TD>Hammer</TD>\n</TR>\n";
constexpr const char* kCremeRow =
    "<TR>\n<TD>na&#239;ve</TD>\n<TD>3.0</TD>\n<TD>Cr&#232;me</TD>\n</TR>\n";
// Saw's NULL note and cost give empty cells.
constexpr const char* kSawRow = "<TR>\n<TD></TD>\n<TD></TD>\n<TD>Saw</TD>\n</TR>\n";

std::string Page(const std::string& body) {
    return "<HTML>\n" + body + "</HTML>\n";
}
std::string Table(const std::string& rows) {
    return "<TABLE WIDTH=\"100%\">\n" + rows + "</TABLE>\n";
}
// Starts with "<BR>" in every case; each arrow is added only when its target is non-empty, so
// Nav("", "") is just "<BR>\n".
std::string Nav(const std::string& back, const std::string& forward) {
    std::string links = "<BR>\n";
    if (!back.empty())
        links += "<A HREF=\"" + back + "\"><IMG SRC=\"back.gif\" BORDER=\"0\" ALT=\"Back\"></A>\n";
    if (!forward.empty())
        links += "<A HREF=\"" + forward +
                 "\"><IMG SRC=\"forward.gif\" BORDER=\"0\" ALT=\"Forward\"></A>\n";
    return links;
}
std::string Back(const std::string& target) {
    return "<BR>\n<A HREF=\"" + target + "\">Back</A>\n";
}

// The top page's links to the two categories' pages, named `prefix` + row number.
std::string CategoryLinks(const std::string& prefix) {
    return "<A HREF=\"" + prefix + "1.html\">Tools</A><BR>\n<A HREF=\"" + prefix +
           "2.html\">Caf&#233; &#34;Sp&#233;cial&#34;</A><BR>\n";
}

TEST_F(GeneratedScriptsTest, EveryKindWritesThePagesItsAnswersAskFor) {
    // Per kind: type 1 writes one page; type 2 writes an index and content<n>.html per row; types
    // 3 and 4 link categories to their lines, type 4 naming line pages content<row>n<category>;
    // type 5 writes CSV, NULL text as "" and NULL numbers as nothing, with quotes doubled inside
    // fields.
    const AnswerCase cases[] = {
        {"single page, plain fields",
         1,
         [](CKestrelApp&) {},
         {{"index.html", Page("it's heavy\n9.5\nHammer\nna&#239;ve\n3.0\nCr&#232;me\nSaw\n")}}},
        {"single page, table",
         1,
         [](CKestrelApp& app) { app.m_bFormatTable = 1; },
         {{"index.html", Page(Table(std::string(kHammerRow) + kCremeRow + kSawRow))}}},
        {"multiple page, navigation and back link",
         2,
         [](CKestrelApp& app) {
             app.m_bFormatTable = 1;
             app.m_bDataNavLinks = 1;
             app.m_bDataBackLink = 1;
         },
         {{"index.html", Page("<A HREF=\"content1.html\">Hammer</A><BR>\n"
                              "<A HREF=\"content2.html\">Cr&#232;me</A><BR>\n"
                              "<A HREF=\"content3.html\">Saw</A><BR>\n")},
          {"content1.html",
           Page(Table(kHammerRow) + Nav("", "content2.html") + Back("index.html"))},
          {"content2.html",
           Page(Table(kCremeRow) + Nav("content1.html", "content3.html") + Back("index.html"))},
          {"content3.html", Page(Table(kSawRow) + Nav("content2.html", "") + Back("index.html"))},
          {"back.gif", NavigationPicture(false)},
          {"forward.gif", NavigationPicture(true)}}},
        {"basic relational, numeric key",
         3,
         [](CKestrelApp& app) {
             app.m_bNumericKey = 1;
             app.m_bFormatTable = 1;
         },
         {{"index.html", Page(CategoryLinks("content"))},
          {"content1.html",
           Page("<TABLE WIDTH=\"100%\">\n" + std::string(kHammerRow) + kSawRow + "</TABLE>\t\t\n")},
          {"content2.html",
           Page("<TABLE WIDTH=\"100%\">\n" + std::string(kCremeRow) + "</TABLE>\t\t\n")}}},
        {"basic relational, text key",
         3,
         [](CKestrelApp&) {},
         {{"index.html", Page(CategoryLinks("content"))},
          {"content1.html", Page("it's heavy\n9.5\nHammer\nSaw\n")},
          {"content2.html", Page("na&#239;ve\n3.0\nCr&#232;me\n")}}},
        {"advanced relational, data navigation and back links",
         4,
         [](CKestrelApp& app) {
             app.m_bNumericKey = 1;
             app.m_bDataNavLinks = 1;
             app.m_bDataBackLink = 1;
             app.m_bCategoryBackLink = 1;
         },
         {{"index.html", Page(CategoryLinks("category"))},
          {"category1.html", Page("<A HREF=\"content1n1.html\">Hammer</A><BR>\n"
                                  "<A HREF=\"content2n1.html\">Saw</A><BR>\n" +
                                  Back("index.html"))},
          {"category2.html",
           Page("<A HREF=\"content1n2.html\">Cr&#232;me</A><BR>\n" + Back("index.html"))},
          {"content1n1.html",
           Page("it's heavy\n9.5\nHammer\n" + Nav("", "content2n1.html") + Back("category1.html"))},
          {"content2n1.html", Page("Saw\n" + Nav("content1n1.html", "") + Back("category1.html"))},
          {"content1n2.html",
           Page("na&#239;ve\n3.0\nCr&#232;me\n" + Nav("", "") + Back("category2.html"))},
          {"back.gif", NavigationPicture(false)},
          {"forward.gif", NavigationPicture(true)}}},
        {"CSV, one file per row with an index",
         5,
         [](CKestrelApp&) {},
         {{"table.idx", "tableHammer.txt\ntableCrème.txt\ntableSaw.txt\n"},
          {"tableHammer.txt", "\"it's heavy\",9.5,\"Hammer\"\n"},
          {"tableCrème.txt", "\"naïve\",3.0,\"Crème\"\n"},
          {"tableSaw.txt", "\"\",,\"Saw\"\n"}}},
        {"CSV, numbered files without an index",
         5,
         [](CKestrelApp& app) {
             app.m_bCsvSequential = 1;
             app.m_bCsvIndex = 0;
             app.m_strCsvName = "row";
         },
         {{"row1.txt", "\"it's heavy\",9.5,\"Hammer\"\n"},
          {"row2.txt", "\"naïve\",3.0,\"Crème\"\n"},
          {"row3.txt", "\"\",,\"Saw\"\n"}}},
        {"single page of a table and columns named with quotes, to a page named with them",
         1,
         [](CKestrelApp& app) {
             app.m_strTable = "[we\"ird]";
             app.m_arrFields = {"a b", "n\"q"};
             app.m_strHtmlFile = "A & B #1 {x} \"q\" Why?.html";
         },
         {{"A & B #1 {x} \"q\" Why?.html", Page("A &#38; B #1 {x}\nCr&#232;me &#34;?&#34;\n")}}},
        {"CSV of a table named with a quote, to files named with specials",
         5,
         [](CKestrelApp& app) {
             app.m_strTable = "[we\"ird]";
             app.m_arrFields = {"n\"q", "a b"};
             app.m_strCsvKey = "a b";
             app.m_strCsvName = "t&#{";
         },
         {{"t&#{.idx", "t&#{A & B #1 {x}.txt\n"},
          {"t&#{A & B #1 {x}.txt", "\"Crème \"\"?\"\"\",\"A & B #1 {x}\"\n"}}},
        {"CSV, one file",
         5,
         [](CKestrelApp& app) { app.m_bCsvMultiFile = 0; },
         {{"table.txt",
           "\"it's heavy\",9.5,\"Hammer\"\n\"naïve\",3.0,\"Crème\"\n"
           "\"\",,\"Saw\"\n"}}},
    };
    // Each case starts from empty answers and an empty HTML root, then applies the shop's answers
    // and its own changes.
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartOver(m_database.ConnectionString());
        ShopAnswers(m_app);
        c.answer(m_app);
        const std::vector<std::string> lines = GenerateAndRun(c.type);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Script execution complete.");
        // The whole map is compared, so any extra or missing file fails the case.
        EXPECT_EQ(Pages(), c.pages);
    }
}

// One answer set of each kind against PostgreSQL through psqlODBC, with plain names given as a
// driver without an identifier quote would have them.
TEST_F(GeneratedScriptsTest, EveryKindRunsAgainstPostgreSql) {
    auto& cluster = fixtures::PostgresCluster::Shared();
    if (!cluster.IsRunning()) GTEST_SKIP() << cluster.FailureReason();
    std::string error;
    const std::string database = cluster.CreateDatabase(
        "CREATE TABLE kinds (kindid INTEGER, kindname TEXT);"
        "INSERT INTO kinds VALUES (1, 'Tools'), (2, 'Café \"Spécial\"');"
        "CREATE TABLE lines (kindid INTEGER, name TEXT, cost INTEGER, note TEXT);"
        "INSERT INTO lines VALUES (1, 'Hammer', 9, 'it''s heavy'), (2, 'Crème', 3, 'naïve'),"
        " (1, 'Saw', NULL, NULL);",
        &error);
    ASSERT_FALSE(database.empty()) << error;
    // Here cost is INTEGER and only note and name are shown, so no cost appears in the pages.
    const auto answers = [&](CKestrelApp& app) {
        app.m_strTable = "lines";
        app.m_arrFields = {"note", "name"};
        app.m_strLinkField = "name";
        app.m_strCategoryTable = "kinds";
        app.m_strCategoryLinkField = "kindname";
        app.m_strCategoryKey = "kindid";
        app.m_strTableKey = "kindid";
        app.m_bNumericKey = 1;
        app.m_strCsvKey = "name";
    };
    // One case for each kind, 1 to 5, with the same answers.
    const struct {
        int type;
        std::map<std::string, std::string> pages;
    } cases[] = {
        {1, {{"index.html", Page("it's heavy\nHammer\nna&#239;ve\nCr&#232;me\nSaw\n")}}},
        {2,
         {{"index.html", Page("<A HREF=\"content1.html\">Hammer</A><BR>\n"
                              "<A HREF=\"content2.html\">Cr&#232;me</A><BR>\n"
                              "<A HREF=\"content3.html\">Saw</A><BR>\n")},
          {"content1.html", Page("it's heavy\nHammer\n")},
          {"content2.html", Page("na&#239;ve\nCr&#232;me\n")},
          {"content3.html", Page("Saw\n")}}},
        {3,
         {{"index.html", Page(CategoryLinks("content"))},
          {"content1.html", Page("it's heavy\nHammer\nSaw\n")},
          {"content2.html", Page("na&#239;ve\nCr&#232;me\n")}}},
        {4,
         {{"index.html", Page(CategoryLinks("category"))},
          {"category1.html", Page("<A HREF=\"content1n1.html\">Hammer</A><BR>\n"
                                  "<A HREF=\"content2n1.html\">Saw</A><BR>\n")},
          {"category2.html", Page("<A HREF=\"content1n2.html\">Cr&#232;me</A><BR>\n")},
          {"content1n1.html", Page("it's heavy\nHammer\n")},
          {"content2n1.html", Page("Saw\n")},
          {"content1n2.html", Page("na&#239;ve\nCr&#232;me\n")}}},
        {5,
         {{"table.idx", "tableHammer.txt\ntableCrème.txt\ntableSaw.txt\n"},
          {"tableHammer.txt", "\"it's heavy\",\"Hammer\"\n"},
          {"tableCrème.txt", "\"naïve\",\"Crème\"\n"},
          {"tableSaw.txt", "\"\",\"Saw\"\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        StartOver(cluster.ConnectionString(database));
        answers(m_app);
        const std::vector<std::string> lines = GenerateAndRun(c.type);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Script execution complete.");
        EXPECT_EQ(Pages(), c.pages);
    }
}

// What the form's reader typed, as the table must hold it; the stray field Evil stays NULL.
constexpr const char* kEntriesQuery = "SELECT Name, Note, Evil FROM Entries";
// NULL reads as "-"; both form tests compare their table against this.
const std::vector<std::string> kTypedEntries = {"O'Brien & Co|50% off?|-"};

// The form posted to the generated CGI script, its mail delivered to a real POP3 mailbox, and
// the generated collecting script run by quarn: the table holds what was typed, and nothing else.
TEST_F(GeneratedScriptsTest, WebFormCarriesWhatWasTypedIntoTheTable) {
    fixtures::DovecotServer pop3;
    if (!pop3.IsRunning()) GTEST_SKIP() << pop3.FailureReason();
    CarryFormIntoTable(pop3);
    if (HasFatalFailure()) return;
    std::vector<std::string> rows;
    ASSERT_TRUE(SqliteRows(m_database.Path(), kEntriesQuery, &rows));
    EXPECT_EQ(rows, kTypedEntries);
}

TEST_F(GeneratedScriptsTest, WebFormCarriesWhatWasTypedIntoAPostgreSqlTable) {
    fixtures::DovecotServer pop3;
    if (!pop3.IsRunning()) GTEST_SKIP() << pop3.FailureReason();
    const std::string database =
        PostgresDataSource("CREATE TABLE Entries (Name TEXT, Note TEXT, Evil TEXT);");
    // "" means the test was skipped or has already failed.
    if (database.empty()) return;
    CarryFormIntoTable(pop3);
    if (HasFatalFailure()) return;
    std::vector<std::string> rows;
    std::string error;
    ASSERT_TRUE(fixtures::PostgresCluster::Shared().Query(database, kEntriesQuery, &rows, &error))
        << error;
    EXPECT_EQ(rows, kTypedEntries);
}

// Three visitors post the form, the second with a date the column refuses. Each collection
// stores the good mails once, names the refused one on the status line and in the listing, and
// keeps it in the mailbox; the rerun stores nothing twice.
TEST_F(GeneratedScriptsTest, WebFormMailTheDatabaseRefusesNeverHoldsUpTheOthers) {
    fixtures::DovecotServer pop3;
    if (!pop3.IsRunning()) GTEST_SKIP() << pop3.FailureReason();
    const std::string database = PostgresDataSource("CREATE TABLE Visits (Name TEXT, Day DATE);");
    if (database.empty()) return;
    auto& cluster = fixtures::PostgresCluster::Shared();
    std::string error;
    m_app.m_strTable = "Visits";
    m_app.m_arrFields = {"Day", "Name"};
    WriteFormProject(pop3);
    if (HasFatalFailure()) return;
    // Bob's date has month 13, and Dee's name holds '%' signs that start no valid escape; her name
    // is expected to be stored literally as 50%off%2.
    for (const auto& [name, query] :
         {std::pair{"ann", "Name=Ann&Day=2026-01-02"}, std::pair{"bob", "Name=Bob&Day=2026-13-45"},
          std::pair{"cy", "Name=Cy&Day=2026-03-04"},
          // posted by hand: a '%' that starts no escape
          std::pair{"dee", "Name=50%off%2&Day=2026-04-05"}})
        ASSERT_TRUE(pop3.AddMessage(name, PostForm(query), &error)) << error;

    // A second run checks that nothing is stored twice and that Bob's mail is still refused.
    for (const int run : {1, 2}) {
        SCOPED_TRACE(run);
        const std::vector<std::string> lines = CollectMails();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Script execution complete.");
        // Bob's mail is the second one at the first run, the first one once the others are gone.
        const std::string refused = "Mail " + std::to_string(run == 1 ? 2 : 1) +
                                    " kept in the mailbox, refused by the database: ERROR 1- ";
        // Exactly one status line names the refused mail with the database's range error.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.starts_with(refused) &&
                                           line.find("out of range") != std::string::npos;
                                }),
                  1)
            << testing::PrintToString(lines);
        const std::string listing =
            fixtures::ReadTextFile(Project() + "/listfile.txt").value_or("");
        EXPECT_NE(listing.find(refused), std::string::npos) << listing;

        std::vector<std::string> rows;
        ASSERT_TRUE(
            cluster.Query(database, "SELECT Name, Day FROM Visits ORDER BY Name", &rows, &error))
            << error;
        // Ordered by Name: "50%off%2" comes before "Ann" because '5' sorts before 'A'.
        EXPECT_EQ(rows, (std::vector<std::string>{"50%off%2|2026-04-05", "Ann|2026-01-02",
                                                  "Cy|2026-03-04"}));
        std::vector<std::string> left;
        for (const auto& [name, bytes] : pop3.Messages())
            left.push_back(name);
        // Only the refused mail stays in the mailbox.
        EXPECT_EQ(left, std::vector<std::string>{"bob"});
    }
}

// A database that cannot be reached fails the collection before any mail is taken, instead of
// naming every mail as refused and ending complete.
TEST_F(GeneratedScriptsTest, WebFormCollectionWithoutItsDatabaseFailsAndKeepsTheMails) {
    fixtures::DovecotServer pop3;
    if (!pop3.IsRunning()) GTEST_SKIP() << pop3.FailureReason();
    // The folder does not exist, so the SQLite driver cannot create or open the file.
    m_app.m_strConnect = "Driver=" + std::string(fixtures::kSqliteDriver) +
                         ";Database=" + m_programDir.File("no/such/folder/data.db");
    m_app.m_strTable = "Entries";
    m_app.m_arrFields = {"Name"};
    WriteFormProject(pop3);
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(pop3.AddMessage("ann", PostForm("Name=Ann"), &error)) << error;

    // quarn must exit with status 1, and the last line names the error.
    const std::vector<std::string> lines = CollectMails(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("ERROR 1- ")) << testing::PrintToString(lines);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("kept in the mailbox") != std::string::npos;
                            }),
              0)
        << testing::PrintToString(lines);
    // The one mail stays in the mailbox.
    EXPECT_EQ(pop3.Messages().size(), 1u);
}

// The mail program's path does not exist, yet perl still exits 0 and answers with an HTML error
// page instead of the redirect.
TEST_F(GeneratedScriptsTest, WebFormCgiScriptWithoutItsMailProgramShowsTheErrorPage) {
    m_app.m_strMailProgram = m_programDir.File("no-such-sendmail");
    m_app.m_arrFields = {"Name"};
    m_app.m_nScriptType = 6;
    ASSERT_EQ(m_app.WriteScripts(), 1) << m_app.m_strMessage;
    std::string output;
    ASSERT_EQ(fixtures::RunCommand({"env", "REQUEST_METHOD=GET", "QUERY_STRING=Name=x", "perl",
                                    Project() + "/webform.pl"},
                                   &output),
              0)
        << output;
    // The CGI header ends with CR LF twice, and the page follows it directly.
    EXPECT_TRUE(output.starts_with("Content-type: text/html\r\n\r\n<HTML>\n<HEAD>\n<TITLE>ERROR!"))
        << output;
    EXPECT_NE(output.find("</HTML>\n"), std::string::npos) << output;
}

}  // namespace
