/*
 * Drives the Kestrel wizard sheet page by page, through its buttons, lists and keys, and checks
 * which page follows, what each page stores on CKestrelApp and which messages it raises through
 * the recording prompts. Most cases use the Wizard fixture, whose sheet draws catalog answers from
 * a FakeCatalog that the test can change at any point; a few build a sheet over the real ODBC
 * catalog instead, with SQLite always and PostgreSQL only when its shared cluster runs. The last
 * cases call FinishKestrel directly on a filled CKestrelApp and read the script files it writes
 * into a temporary directory, with a recording launcher in place of the editor.
 */
#include "kestrel/kestrel_sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_finish.h"
#include "kestrel/page_flow.h"
#include "shared/launcher_fakes.h"
#include "shared/odbc_info.h"
#include "shared/widgets/driver_dlg.h"
#include "shared/widgets/wizard_fakes.h"
#include "tests/fixtures/access_keys.h"
#include "tests/fixtures/odbc_env.h"
#include "tests/fixtures/postgres_cluster.h"
#include "tests/fixtures/qt_test_registry.h"
#include "tests/fixtures/sqlite_database.h"
#include "tests/fixtures/tab_order.h"
#include "tests/fixtures/temp_dir.h"

namespace {

// A sheet over a catalog of one data source, two tables and three fields.
struct Wizard {
    // The answers every page reads and writes; tests preset its fields to open a page directly or
    // inspect them after Next.
    CKestrelApp app;
    // Catalog answers served to the sheet; tables are keyed by connection string and columns by
    // the SELECT statement the sheet issues.
    FakeCatalog catalog;
    // Records each message, file filter and driver list the sheet shows, and supplies queued
    // answers for the file and driver prompts.
    RecordingPrompts prompts;
    // Declared after app, catalog and prompts because members are built in declaration order and
    // the sheet holds them from construction. The factory copies `catalog` each time it is called,
    // so catalog changes a test makes before the sheet asks are seen.
    CKestrelSheet sheet{app, prompts, [this] { return std::make_unique<FakeCatalog>(catalog); }};

    // Both connection strings get the two tables because the source page appends the user name, as
    // with "DSN=shop;UID=bob". The columns are keyed by the name in brackets because a
    // blank-containing table is stored that way. The "I" type on C is what makes a chosen key
    // numeric.
    Wizard() {
        catalog.sources = {"shop"};
        for (const char* connection : {"DSN=shop", "DSN=shop;UID=bob"})
            catalog.tables[connection] = {"Order Lines", "Kinds"};
        for (const char* table : {"[Order Lines]", "Kinds"})
            catalog.columns[std::string("SELECT * FROM ") + table] = {
                {"A", "T"}, {"B", "T"}, {"C", "I"}};
        sheet.show();
    }
    template <typename T>
    T* Control(const char* id) {
        // Searches only the current page, so an id such as "1000" or "1002" that recurs on several
        // pages resolves to the control of the page now shown.
        T* control = sheet.currentPage()->findChild<T*>(id);
        // qFatal ends the whole run instead of failing one check, naming the id and page so a
        // wrong id is found at once.
        if (control == nullptr) qFatal("no control %s on page %d", id, sheet.currentId());
        return control;
    }
    void Click(const char* id) { Control<QAbstractButton>(id)->click(); }
    // Starts the sheet afresh at `page`, as if the pages before it had stored the answers.
    void Open(int page) {
        // setStartId alone does not move a shown wizard; restart() is what reopens it at the new
        // start page.
        sheet.setStartId(page);
        sheet.restart();
    }
    void Next() { sheet.next(); }
    void Shot() {
        // Named by page id, so each page keeps a single screenshot file however many tests reach
        // it.
        fixtures::SaveScreenshot(sheet, "kestrel_" + QString::number(sheet.currentId()));
    }
    // Takes the page's first list entry and goes on.
    void Choose(const char* list = "1002") {
        // Row 0 is the first entry after the page sorts its list, for example "Kinds" before
        // "Order Lines".
        Control<QListWidget>(list)->setCurrentRow(0);
        Next();
    }
};

// Expected texts of the refusals that recur across several cases of
// EveryPageRefusesAMissingAnswer.
const QString kNoDsn(
    "You must select an ODBC DSN. If none are displayed, you will need to define one. See Quarn "
    "help for more information on setting up ODBC.");
const QString kNoTable(
    "You must select a datasource table. If none are displayed, there may be a problem with "
    "your chosen datasource.");
const QString kNoField(
    "You must select a datasource field. If none are displayed, there may be a problem with "
    "your chosen datasource.");

}  // namespace

// Each private slot is run by QTest as a separate test case, each building its own wizard or app
// so no state carries over.
class UiKestrelSheetTest : public QObject {
    Q_OBJECT
private slots:
    // Tab walks every page in the order its controls stand.
    void TabFollowsThePlacesOnEveryPage() {
        Wizard w;
        // Collects one line per misordered control over all pages, so the failure message lists
        // every problem at once.
        const QStringList problems = fixtures::TabOrderProblemsOnEveryPage(w.sheet);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    // Alt and a letter reach every labelled control of every page and of the driver dialog, each
    // with a key of its own.
    void EveryPageHasItsOwnAccessKeys() {
        Wizard w;
        // The driver dialog is not a wizard page, so it is built here with the one driver name and
        // checked on its own.
        CDriverDlg drivers(&w.sheet, {"SQLite3"}, kWizardDriverDialog);
        const QStringList problems =
            fixtures::AccessKeyProblemsOnEveryPage(w.sheet) + fixtures::AccessKeyProblems(drivers);
        // The problems are printed by the fixture itself, so the message only points to them.
        QVERIFY2(fixtures::NoAccessKeyProblems(problems),
                 "the access key problems are listed above");
    }

    // The pages say "Click Help": every page shows the Help button, disabled.
    void EveryPageShowsADisabledHelpButton() {
        Wizard w;
        // Checks the start page and the two pages reached by plain Next from it.
        for (int step = 0; step < 3; ++step) {
            QAbstractButton* help = w.sheet.button(QWizard::HelpButton);
            QVERIFY(help->isVisible());
            QVERIFY(!help->isEnabled());
            QCOMPARE(help->text(), QString("&Help"));
            if (step == 0) w.Shot();
            w.Next();
        }
    }

    // The real drivers: a SQLite file connects through SQLite3 whatever its extension, and its
    // tables are listed.
    void ASqliteFileConnectsThroughTheInstalledDriver() {
        // Builds a real SQLite file holding one table so the listing can be checked against the
        // installed driver.
        fixtures::SqliteDatabase made("CREATE TABLE parts (id INTEGER);");
        QVERIFY2(made.Ok(), made.Error().c_str());
        // Installs the ODBC environment so the real catalog can find the SQLite3 driver.
        QVERIFY(fixtures::OdbcEnvironment::Install().Ok());
        fixtures::TempDir dir("kestrel_sqlite");
        // The same file under a name with and without an extension, to show the driver is chosen
        // by content rather than suffix.
        for (const char* name : {"shop.db", "shop"}) {
            const std::string path = dir.File(name);
            std::filesystem::copy_file(made.Path(), path);
            CKestrelApp app;
            // Script type 1 is the single-page kind that leads from the file page straight to the
            // table page.
            app.m_nScriptType = 1;
            RecordingPrompts prompts;
            CKestrelSheet sheet{app, prompts, [] {
                                    // The real ODBC catalog replaces the fake for this sheet.
                                    return std::make_unique<COdbcInfo>(COdbcInfo::Strings::kPlain);
                                }};
            sheet.setStartId(kestrel_page::kSourceFile);
            sheet.restart();
            sheet.show();
            sheet.currentPage()->findChild<QLineEdit*>("1000")->setText(
                QString::fromStdString(path));
            sheet.next();
            // No driver list was offered, so the driver was found without asking the user.
            QVERIFY(prompts.driverLists.empty());
            QCOMPARE(app.m_strConnect, "Driver={SQLite3};Database=" + path);
            QCOMPARE(sheet.currentId(), kestrel_page::kTable);
            QCOMPARE(prompts.messages, QStringList());
            auto* tables = sheet.currentPage()->findChild<QListWidget*>("1002");
            QCOMPARE(tables->count(), 1);
            QCOMPARE(tables->item(0)->text(), QString("parts"));
        }
    }

    // The real catalogs of SQLite and PostgreSQL: a table named with a blank, a quote and an
    // umlaut is stored quoted as the driver quotes names, and its columns are listed.
    void ATableNamedWithAQuoteListsItsColumns() {
        // Inside SQL double quotes a doubled quote stands for one, so the table is named Produkt
        // "Liste" ü and its columns hold a blank and a euro sign.
        constexpr const char* kSql =
            "CREATE TABLE \"Produkt \"\"Liste\"\" ü\" (\"Kat Nr\" TEXT, \"Preis €\" INTEGER);";
        fixtures::SqliteDatabase db(kSql);
        QVERIFY2(db.Ok(), db.Error().c_str());
        std::vector<std::string> connections = {db.ConnectionString()};
        auto& cluster = fixtures::PostgresCluster::Shared();
        // PostgreSQL is added only when its shared cluster runs; otherwise only SQLite is checked
        // and a warning records why.
        if (cluster.IsRunning()) {
            std::string error;
            const std::string database = cluster.CreateDatabase(kSql, &error);
            QVERIFY2(!database.empty(), error.c_str());
            connections.push_back(cluster.ConnectionString(database));
        } else {
            qWarning("PostgreSQL left out: %s", cluster.FailureReason().c_str());
        }
        for (const std::string& connection : connections) {
            CKestrelApp app;
            // The connection is preset so the sheet can open straight at the table page.
            app.m_strConnect = connection;
            app.m_nScriptType = 1;
            RecordingPrompts prompts;
            CKestrelSheet sheet{app, prompts, [] {
                                    return std::make_unique<COdbcInfo>(COdbcInfo::Strings::kPlain);
                                }};
            sheet.setStartId(kestrel_page::kTable);
            sheet.restart();
            sheet.show();
            auto* tables = sheet.currentPage()->findChild<QListWidget*>("1002");
            QCOMPARE(tables->count(), 1);
            QCOMPARE(tables->item(0)->text(), QString("Produkt \"Liste\" ü"));
            tables->setCurrentRow(0);
            sheet.next();
            QCOMPARE(app.m_strIdentifierQuote, std::string("\""));
            // The stored table name carries the driver's quote around it and doubles the inner
            // quotes, the same form the CREATE statement used.
            QCOMPARE(app.m_strTable, std::string("\"Produkt \"\"Liste\"\" ü\""));
            QCOMPARE(sheet.currentId(), kestrel_page::kFields);
            auto* fields = sheet.currentPage()->findChild<QListWidget*>("1002");
            QCOMPARE(prompts.messages, QStringList());
            QCOMPARE(fields->count(), 2);
            QCOMPARE(fields->item(0)->text(), QString("Kat Nr"));
            QCOMPARE(fields->item(1)->text(), QString("Preis €"));
        }
    }

    // The plain path of script type 1 over a data source, from the start page to Finish, with each
    // page refused once where it can be.
    void ASinglePageSiteFromADataSource() {
        Wizard w;
        QCOMPARE(w.sheet.currentId(), 129);
        w.Shot();
        w.Next();
        QCOMPARE(w.sheet.windowTitle(), QString("Choose script type"));
        w.Next();
        // Next with no script type checked stays on the page and raises this message.
        QCOMPARE(w.prompts.messages, QStringList{"Please select a script type."});
        w.Click("1012");
        QCOMPARE(w.app.m_nScriptType, 1);
        w.Shot();
        w.Next();
        QCOMPARE(w.sheet.currentId(), 130);
        // The script file name page proposes a default before the user types anything.
        QCOMPARE(w.Control<QLineEdit>("1000")->text(), QString("Script1.scp"));
        w.Control<QLineEdit>("1000")->clear();
        w.Next();
        QCOMPARE(w.prompts.messages.last(), QString("You must give the script file a name."));
        w.Control<QLineEdit>("1000")->setText("site.scp");
        w.Shot();
        w.Next();
        QCOMPARE(w.sheet.currentId(), 131);
        w.Shot();
        w.Next();
        // After the HTML page the source type page follows, again refusing Next until a type is
        // checked.
        QCOMPARE(w.sheet.currentId(), 145);
        w.Next();
        QCOMPARE(w.prompts.messages.last(), QString("Please select a datasource type."));
        w.Click("1012");
        w.Shot();
        w.Next();
        QCOMPARE(w.sheet.currentId(), 132);
        w.Control<QLineEdit>("1000")->setText("bob");
        w.Shot();
        // Typing a user name on the source page makes the stored connection "DSN=shop;UID=bob",
        // the key that the fixture gave the same tables.
        w.Choose();
        QCOMPARE(w.app.m_strConnect, std::string("DSN=shop;UID=bob"));
        QCOMPARE(w.sheet.currentId(), 133);
        // Sorted, the first one selected; a name with a blank is stored in brackets.
        QCOMPARE(w.Control<QListWidget>("1002")->item(0)->text(), QString("Kinds"));
        // Row 1 is "Order Lines", which must be stored bracketed because of its blank.
        w.Control<QListWidget>("1002")->setCurrentRow(1);
        w.Shot();
        w.Next();
        QCOMPARE(w.app.m_strTable, std::string("[Order Lines]"));
        QCOMPARE(w.sheet.currentId(), 134);

        // Fields moved A, B, C are stored C, B, A; none chosen is refused.
        w.Next();
        QCOMPARE(w.prompts.messages.last(),
                 QString("You must include at least one table field. If none are displayed, "
                         "there may be a problem with your chosen datasource."));
        // Each click moves the current field of list 1002 to the chosen list, so three clicks
        // empty it.
        for (int i = 0; i < 3; ++i)
            w.Click("1004");
        QCOMPARE(w.Control<QListWidget>("1002")->count(), 0);
        w.Shot();
        w.Next();
        // Fields moved A, B, C end up stored C, B, A.
        QCOMPARE(w.app.m_arrFields, (std::vector<std::string>{"C", "B", "A"}));
        QCOMPARE(w.sheet.currentId(), 135);
        // For script type 1 checkbox 1019 on this page is disabled; contrast the advanced site,
        // where it is enabled.
        QVERIFY(!w.Control<QCheckBox>("1019")->isEnabled());
        w.Click("1009");
        w.Shot();
        w.Next();
        // Checking 1009 on page 135 is what sets m_bFormatTable.
        QCOMPARE(w.app.m_bFormatTable, 1);
        QCOMPARE(w.sheet.currentId(), 136);
        // On the finish page 1019 starts checked, and Finish stores it as m_bOpenOnExit.
        QVERIFY(w.Control<QCheckBox>("1019")->isChecked());
        QVERIFY(w.sheet.button(QWizard::FinishButton)->isVisible());
        w.Shot();
        w.sheet.button(QWizard::FinishButton)->click();
        QCOMPARE(w.sheet.result(), int(QDialog::Accepted));
        QCOMPARE(w.app.m_bOpenOnExit, 1);
    }

    // Each page refuses Next with its message while its answer is missing, keeps itself and
    // leaves its answer as it was. A catalog that fails shows why first, then the list is empty.
    void EveryPageRefusesAMissingAnswer() {
        // Ways to leave a page without an answer: as it opens, with its edit emptied, with its
        // list deselected, or with a file whose kind needs the driver prompt.
        enum Spoil { kAsListed, kClearEdit, kDeselect, kFileOfNoKnownKind };
        const struct {
            int page;
            void (*setup)(Wizard&);
            Spoil spoil;
            // Member pointer naming the one answer that must be unchanged after the refused Next.
            std::string CKestrelApp::*answer;
            QStringList messages;
        } cases[] = {
            {131,
             [](Wizard&) {},
             kClearEdit,
             &CKestrelApp::m_strHtmlFile,
             {"You must give the top-level HTML file a name."}},
            {132,
             [](Wizard& w) { w.catalog.failSources = true; },
             kAsListed,
             &CKestrelApp::m_strConnect,
             {"ODBC ERROR: no sources", kNoDsn}},
            {132, [](Wizard&) {}, kDeselect, &CKestrelApp::m_strConnect, {kNoDsn}},
            {133,
             [](Wizard& w) { w.app.m_strConnect = "DSN=gone"; },
             kAsListed,
             &CKestrelApp::m_strTable,
             {"ODBC ERROR: no tables", kNoTable}},
            {133, [](Wizard&) {}, kDeselect, &CKestrelApp::m_strTable, {kNoTable}},
            {139, [](Wizard&) {}, kDeselect, &CKestrelApp::m_strCategoryTable, {kNoTable}},
            {157,
             [](Wizard& w) { w.app.m_strConnect = "DSN=gone"; },
             kAsListed,
             &CKestrelApp::m_strTable,
             {"ODBC ERROR: no tables", kNoTable}},
            {157, [](Wizard&) {}, kDeselect, &CKestrelApp::m_strTable, {kNoTable}},
            {140,
             [](Wizard& w) { w.app.m_strCategoryTable = "Gone"; },
             kAsListed,
             &CKestrelApp::m_strCategoryLinkField,
             {"ODBC ERROR: no columns", kNoField}},
            {140, [](Wizard&) {}, kDeselect, &CKestrelApp::m_strCategoryLinkField, {kNoField}},
            {141, [](Wizard&) {}, kDeselect, &CKestrelApp::m_strCategoryKey, {kNoField}},
            {142,
             [](Wizard& w) { w.app.m_strTable = "Gone"; },
             kAsListed,
             &CKestrelApp::m_strTableKey,
             {"ODBC ERROR: no columns", kNoField}},
            {142,
             [](Wizard& w) { w.app.m_strTable = "[Order Lines]"; },
             kDeselect,
             &CKestrelApp::m_strTableKey,
             {kNoField}},
            {138,
             [](Wizard& w) { w.app.m_strTable = "[Order Lines]"; },
             kDeselect,
             &CKestrelApp::m_strLinkField,
             {kNoField}},
            {146,
             [](Wizard&) {},
             kClearEdit,
             &CKestrelApp::m_strConnect,
             {"You cannot continue without selecting a file."}},
            // Cancel in the driver dialog stays without a message.
            {146,
             [](Wizard& w) { w.catalog.drivers = {"SQLite3"}; },
             kFileOfNoKnownKind,
             &CKestrelApp::m_strConnect,
             {}},
            {146,
             [](Wizard& w) { w.catalog.failDrivers = true; },
             kFileOfNoKnownKind,
             &CKestrelApp::m_strConnect,
             {"ODBC ERROR: no drivers"}},
            {152,
             [](Wizard& w) { w.app.m_arrFields = {}; },
             kAsListed,
             &CKestrelApp::m_strCsvKey,
             {kNoField}},
            {152,
             [](Wizard& w) {
                 // Two fields give the CSV key page entries to deselect; the case before it has
                 // none, so its list is empty and the refusal comes from that.
                 w.app.m_arrFields = {"B", "A"};
             },
             kDeselect,
             &CKestrelApp::m_strCsvKey,
             {kNoField}},
        };
        // A fresh Wizard per case keeps failure flags, catalog edits and recorded messages from
        // leaking into the next case.
        for (const auto& c : cases) {
            Wizard w;
            // Script and source type, connection and both tables are preset so that any page
            // opened directly has what it reads; setup then changes one of them to spoil it.
            w.app.m_nScriptType = 4;
            w.app.m_nSourceType = 1;
            w.app.m_strConnect = "DSN=shop";
            w.app.m_strTable = "Kinds";
            w.app.m_strCategoryTable = "Kinds";
            c.setup(w);
            // Captured after setup, so a setup that presets the answer is the value the refused
            // Next must leave.
            const std::string before = w.app.*c.answer;
            w.Open(c.page);
            switch (c.spoil) {
                case kAsListed:
                    break;
                case kClearEdit:
                    w.Control<QLineEdit>("1000")->clear();
                    break;
                case kDeselect:
                    // A non-empty list makes sure clearSelection really removes a selection
                    // instead of passing trivially.
                    QVERIFY(w.Control<QListWidget>("1002")->count() > 0);
                    w.Control<QListWidget>("1002")->clearSelection();
                    break;
                case kFileOfNoKnownKind:
                    w.Control<QLineEdit>("1000")->setText("/data/shop.sqlite");
                    break;
            }
            w.Next();
            // Labels each failure with its page and spoil so the failing case can be told apart.
            const QString where = QString("page %1, spoil %2").arg(c.page).arg(int(c.spoil));
            QVERIFY2(w.sheet.currentId() == c.page, qPrintable(where));
            QVERIFY2(w.prompts.messages == c.messages,
                     qPrintable(where + ": " + w.prompts.messages.join(" / ")));
            QVERIFY2(w.app.*c.answer == before, qPrintable(where));
        }
    }

    // The longest path: an advanced relational site from a database file whose driver the
    // user picks.
    void AnAdvancedRelationalSiteFromADatabaseFile() {
        // Script type 1015 over a database file, through the category, table, key and link pages
        // to Finish and back once.
        Wizard w;
        // The connection the file page must build: driver, database path and the user name typed
        // on the page.
        const std::string connection = "Driver={SQLite3};Database=/data/shop.sqlite;UID=bob";
        w.catalog.drivers = {"SQLite3", "PostgreSQL Unicode"};
        w.catalog.tables[connection] = {"Order Lines", "Kinds"};
        // Queued answers for the file dialog and the driver prompt that this path raises.
        w.prompts.files = {"/data/shop.sqlite"};
        w.prompts.driverAnswers = {"SQLite3"};
        w.Next();
        // After choosing the kind, the three Nexts pass the script name and HTML pages unchanged
        // and reach the source type page.
        w.Click("1015");
        w.Next();
        w.Next();
        w.Next();
        QCOMPARE(w.sheet.currentId(), 145);
        w.Click("1013");
        w.Next();
        QCOMPARE(w.sheet.currentId(), 146);
        // Button 1004 on the file page opens the file dialog, whose filter and chosen path are
        // checked next.
        w.Click("1004");
        QCOMPARE(w.prompts.filters,
                 QStringList{"Microsoft data files (*.xls *.mdb *.db *.dbf *.dbc *.txt *.sqlite "
                             "*.sqlite3);;All Files (*)"});
        QCOMPARE(w.Control<QLineEdit>("1000")->text(), QString("/data/shop.sqlite"));
        QCOMPARE(w.Control<QLineEdit>("1018")->echoMode(), QLineEdit::Password);
        w.Control<QLineEdit>("1017")->setText("bob");
        w.Shot();
        w.Next();
        // The driver prompt is raised once, with the catalog's drivers sorted.
        QCOMPARE(w.prompts.driverLists.size(), std::size_t(1));
        QCOMPARE(w.prompts.driverLists[0], (QStringList{"PostgreSQL Unicode", "SQLite3"}));
        QCOMPARE(w.app.m_strConnect, connection);

        // This kind goes from the file page to the category table page rather than the plain table
        // page.
        QCOMPARE(w.sheet.currentId(), 139);
        w.Shot();
        w.Choose();  // Kinds
        QCOMPARE(w.app.m_strCategoryTable, std::string("Kinds"));
        QCOMPARE(w.sheet.currentId(), 140);
        w.Control<QListWidget>("1002")->setCurrentRow(1);
        w.Shot();
        w.Next();
        // Row 1 of the columns A, B, C is B.
        QCOMPARE(w.app.m_strCategoryLinkField, std::string("B"));
        // A numeric key column makes the key numeric.
        QCOMPARE(w.sheet.currentId(), 141);
        w.Control<QListWidget>("1002")->setCurrentRow(2);
        w.Shot();
        w.Next();
        QCOMPARE(w.app.m_strCategoryKey, std::string("C"));
        // C has type "I" in the fixture, so choosing it as key sets the numeric flag.
        QCOMPARE(w.app.m_bNumericKey, 1);
        // The category pages lead back to the plain table page for the main table.
        QCOMPARE(w.sheet.currentId(), 133);
        w.Control<QListWidget>("1002")->setCurrentRow(1);
        w.Next();
        QCOMPARE(w.app.m_strTable, std::string("[Order Lines]"));
        QCOMPARE(w.sheet.currentId(), 142);
        w.Shot();
        w.Choose();
        QCOMPARE(w.app.m_strTableKey, std::string("A"));
        QCOMPARE(w.sheet.currentId(), 138);
        w.Shot();
        w.Choose();
        QCOMPARE(w.app.m_strLinkField, std::string("A"));
        QCOMPARE(w.sheet.currentId(), 150);
        QVERIFY(!w.Control<QCheckBox>("1019")->isChecked());
        QVERIFY(!w.Control<QCheckBox>("1009")->isChecked());
        w.Click("1009");
        w.Shot();
        w.Next();
        // Checking 1009 on page 150 stores the back link and leaves the navigation links off.
        QCOMPARE(w.app.m_bCategoryNavLinks, 0);
        QCOMPARE(w.app.m_bCategoryBackLink, 1);
        QCOMPARE(w.sheet.currentId(), 134);
        w.Click("1004");
        w.Next();
        QCOMPARE(w.sheet.currentId(), 135);
        // For this kind both options on page 135 are enabled.
        QVERIFY(w.Control<QCheckBox>("1019")->isEnabled());
        QVERIFY(w.Control<QCheckBox>("1020")->isEnabled());
        w.Next();
        QCOMPARE(w.sheet.currentId(), 136);
        // Back from the finish page goes the way it came.
        w.sheet.back();
        QCOMPARE(w.sheet.currentId(), 135);
        // Leaving the finish page by Back hides Finish again and restores Next.
        QVERIFY(!w.sheet.button(QWizard::FinishButton)->isVisible());
        QVERIFY(w.sheet.button(QWizard::NextButton)->isVisible());
    }

    // In the kind and source-type groups an arrow key checks the button it moves to, from none
    // checked on, and the answer and the way on follow it.
    void ArrowKeysCheckTheKindAndTheSourceType() {
        Wizard w;
        // Key clicks reach the focused widget only when the window is active, so the test waits
        // for activation first.
        w.sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.sheet));
        w.Next();
        QCOMPARE(w.sheet.currentId(), 137);
        // Focuses a radio button of the current page and sends the key to whatever has focus, as a
        // user's key press would.
        const auto press = [&](const char* from, Qt::Key key) {
            w.Control<QRadioButton>(from)->setFocus();
            QTest::keyClick(QApplication::focusWidget(), key);
        };
        press("1012", Qt::Key_Down);
        QVERIFY(w.Control<QRadioButton>("1013")->isChecked());
        QCOMPARE(w.app.m_nScriptType, 2);
        // Four more Down presses from 1013 (type 2) reach 1022, which stores type 6.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(w.Control<QRadioButton>("1022")->isChecked());
        QCOMPARE(w.app.m_nScriptType, 6);
        // Up moves the check as well as the focus: 1021 becomes checked, 1022 unchecked, and the
        // type follows to 5.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY(w.Control<QRadioButton>("1021")->isChecked());
        QVERIFY(!w.Control<QRadioButton>("1022")->isChecked());
        QCOMPARE(w.app.m_nScriptType, 5);
        // Type 5 skips the HTML page and goes from the script name page to the source type page.
        w.Next();
        QCOMPARE(w.sheet.currentId(), 130);
        w.Control<QLineEdit>("1000")->setText("csv.scp");
        w.Next();
        QCOMPARE(w.sheet.currentId(), 145);
        // On the source type page Down from 1013 checks 1012 and stores source type 1; Up then
        // returns to source type 2.
        press("1013", Qt::Key_Down);
        QVERIFY(w.Control<QRadioButton>("1012")->isChecked());
        QCOMPARE(w.app.m_nSourceType, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(w.app.m_nSourceType, 2);
        w.Next();
        // Source type 2 leads to the file page 146.
        QCOMPARE(w.sheet.currentId(), 146);
    }

    // Going back and coming forward again shows every answer as it was given.
    void BackAndNextKeepTheAnswers() {
        Wizard w;
        w.Next();
        w.Click("1013");
        w.Next();
        w.Control<QLineEdit>("1000")->setText("shop.scp");
        w.Next();
        w.Control<QLineEdit>("1000")->setText("top.html");
        w.Next();
        w.Click("1013");
        w.Next();
        w.Control<QLineEdit>("1000")->setText("/data/shop.mdb");
        QCOMPARE(w.sheet.currentId(), 146);
        // Back retraces the visited pages in reverse order, skipping nothing.
        for (int page : {145, 131, 130, 137}) {
            w.sheet.back();
            QCOMPARE(w.sheet.currentId(), page);
        }
        // The radio checked before is still checked, and the stored answers are unchanged by going
        // back.
        QVERIFY(w.Control<QRadioButton>("1013")->isChecked());
        QCOMPARE(w.app.m_nScriptType, 2);
        QCOMPARE(w.app.m_strScriptFile, std::string("shop.scp"));
        QCOMPARE(w.app.m_strHtmlFile, std::string("top.html"));
        w.Next();
        QCOMPARE(w.Control<QLineEdit>("1000")->text(), QString("shop.scp"));
        w.Next();
        QCOMPARE(w.Control<QLineEdit>("1000")->text(), QString("top.html"));
        w.Next();
        QVERIFY(w.Control<QRadioButton>("1013")->isChecked());
        QCOMPARE(w.app.m_nSourceType, 2);
        w.Next();
        QCOMPARE(w.sheet.currentId(), 146);
        QCOMPARE(w.Control<QLineEdit>("1000")->text(), QString("/data/shop.mdb"));
    }

    // Re-entering the table page by Back lists the tables afresh, and re-entering the field
    // chooser clears what was chosen before.
    void BackFromTheFieldChooserForgetsItsChoice() {
        Wizard w;
        w.app.m_nScriptType = 1;
        w.app.m_nSourceType = 1;
        w.app.m_strTable = "Kinds";
        for (int page : {137, 130, 131, 145, 132, 133}) {
            // Before each Next the page's announced next id is compared with the expected page,
            // except on the start page, whose successor is compared as a constant.
            QCOMPARE(w.sheet.currentId() == 129 ? 137 : w.sheet.nextId(), page);
            w.Next();
        }
        w.Choose();
        QCOMPARE(w.sheet.currentId(), 134);
        // One field moved into the chosen list 1003.
        w.Click("1004");
        QCOMPARE(w.Control<QListWidget>("1003")->count(), 1);
        // The table page entered again by Back lists the tables afresh, the first selected.
        w.catalog.tables["DSN=shop"].push_back("Archive");
        w.sheet.back();
        QCOMPARE(w.sheet.currentId(), 133);
        QCOMPARE(w.Control<QListWidget>("1002")->count(), 3);
        // "Archive" sorts before "Kinds" and "Order Lines", so it is the first entry and the one
        // selected.
        QCOMPARE(w.Control<QListWidget>("1002")->currentItem()->text(), QString("Archive"));
        QVERIFY(w.Control<QListWidget>("1002")->currentItem()->isSelected());
        w.Control<QListWidget>("1002")->setCurrentRow(1);
        w.Next();
        // The field chooser opens with an empty chosen list and all three fields back in the
        // source list.
        QCOMPARE(w.Control<QListWidget>("1003")->count(), 0);
        QCOMPARE(w.Control<QListWidget>("1002")->count(), 3);
    }

    // For CSV, script type 5, the multi-file box on page 151 decides whether the key page 152
    // comes next.
    void CsvDetailsChooseWhetherTheKeyIsAsked() {
        Wizard w;
        w.app.m_nScriptType = 5;
        w.app.m_nSourceType = 1;
        for (int i = 0; i < 5; ++i)  // 137, 130, 145, 132, 133
            w.Next();
        QCOMPARE(w.sheet.currentId(), 133);
        w.Choose();
        w.Click("1004");
        w.Next();
        QCOMPARE(w.sheet.currentId(), 151);
        QVERIFY(w.Control<QCheckBox>("1009")->isEnabled());
        // Unchecking 1019 disables both other options and makes Next go straight to the finish
        // page.
        w.Click("1019");  // multi-file off
        QVERIFY(!w.Control<QCheckBox>("1009")->isEnabled());
        QVERIFY(!w.Control<QCheckBox>("1020")->isEnabled());
        w.Shot();
        w.Next();
        QCOMPARE(w.sheet.currentId(), 136);
        w.sheet.back();
        QCOMPARE(w.sheet.currentId(), 151);
        // Checking 1019 again makes Next ask for the key on page 152.
        w.Click("1019");  // multi-file on: the key is asked
        w.Next();
        QCOMPARE(w.sheet.currentId(), 152);
        w.Shot();
        w.Choose();
        QCOMPARE(w.app.m_strCsvKey, std::string("A"));
        QCOMPARE(w.sheet.currentId(), 136);
    }

    // The driver's identifier quote names the chosen table and fields in every statement: a
    // driver answering `"` gets them between double quotes, one answering none (or a blank) the
    // brackets. SQLite takes either form, so only a catalog answer shows which was used.
    void TheDriversQuoteNamesTheTableAndFields() {
        // Each case gives the catalog's identifier quote, the table name it must lead to and the
        // SELECT line the script must contain.
        const struct {
            const char* quote;
            std::string table;
            std::string select;
        } cases[] = {
            {"\"", "\"Order Lines\"", "&sql(\"SELECT \\\"Kat Nr\\\" FROM \\\"Order Lines\\\"\")"},
            {"", "[Order Lines]", "&sql(\"SELECT [Kat Nr] FROM [Order Lines]\")"},
            {" ", "[Order Lines]", "&sql(\"SELECT [Kat Nr] FROM [Order Lines]\")"},
        };
        for (const auto& c : cases) {
            Wizard w;
            fixtures::TempDir dir("kestrel_quote");
            w.app.m_strDirectory = dir.Path();
            w.app.m_nScriptType = 5;
            w.app.m_nSourceType = 1;
            // What the catalog reports as the driver's identifier quote; the empty and blank
            // answers both fall back to brackets.
            w.catalog.identifierQuote = c.quote;
            // Columns keyed by the table in the expected quoting, so the fields page finds them
            // only if the sheet quoted the table that way.
            w.catalog.columns["SELECT * FROM " + c.table] = {{"Kat Nr", "T"}};
            for (int i = 0; i < 5; ++i)  // 137, 130, 145, 132, 133
                w.Next();
            w.Control<QListWidget>("1002")->setCurrentRow(1);
            w.Next();
            QCOMPARE(w.app.m_strTable, c.table);
            QCOMPARE(w.app.m_strIdentifierQuote, std::string(c.quote));
            QCOMPARE(w.sheet.currentId(), 134);
            QCOMPARE(w.Control<QListWidget>("1002")->count(), 1);
            w.Click("1004");
            w.Next();
            // Keeps FinishKestrel from launching the editor, so only the written script is
            // checked.
            w.app.m_bOpenOnExit = 0;
            CRecordingLauncher launcher;
            QCOMPARE(FinishKestrel(w.app, w.prompts, launcher, "/nonexistent", "tolvane"), 1);
            // A missing script reads as empty, so the find below fails with the script printed
            // instead of crashing.
            const std::string script = fixtures::ReadTextFile(dir.File("Script1.scp")).value_or("");
            QVERIFY2(script.find(c.select) != std::string::npos, script.c_str());
        }
    }

    void WebFormPagesStoreTheirAnswersEitherWay() {
        Wizard w;
        w.Next();
        w.Click("1022");
        w.Next();
        QCOMPARE(w.sheet.currentId(), 156);
        // The project name page accepts an empty answer and stores it empty.
        w.Control<QLineEdit>("1000")->clear();  // an empty name is accepted
        w.Shot();
        w.Next();
        QCOMPARE(w.app.m_strProject, std::string());
        w.Click("1012");
        w.Next();
        w.Choose();
        QCOMPARE(w.sheet.currentId(), 157);
        w.Shot();
        w.Choose();
        w.Click("1004");
        w.Next();
        QCOMPARE(w.sheet.currentId(), 158);
        // The page proposes this default path.
        QCOMPARE(w.Control<QLineEdit>("1000")->text(), QString("/cgi-bin"));
        w.Shot();
        w.Next();
        QCOMPARE(w.sheet.currentId(), 159);
        w.Control<QLineEdit>("1000")->setText("forms@example.org");
        w.Shot();
        // Back also stores the page's answer, as the stored e-mail address below shows.
        w.sheet.back();
        QCOMPARE(w.app.m_strEmail, std::string("forms@example.org"));
        w.Next();
        w.Next();
        QCOMPARE(w.sheet.currentId(), 160);
        w.Shot();
    }

    // Script type 1 with one field writes the script into the directory and, with m_bOpenOnExit
    // set, launches the given program once without messages.
    void FinishWritesTheScriptAndOpensItInTheEditor() {
        fixtures::TempDir dir("kestrel_finish");
        CKestrelApp app;
        app.m_strDirectory = dir.Path();
        app.m_nScriptType = 1;
        app.m_strConnect = "DSN=shop";
        app.m_strTable = "Products";
        app.m_arrFields = {"Cost#1"};
        app.m_bOpenOnExit = 1;
        RecordingPrompts prompts;
        CRecordingLauncher launcher;
        QCOMPARE(FinishKestrel(app, prompts, launcher, "/nonexistent", "tolvane"), 1);
        const std::string script = fixtures::ReadTextFile(dir.File("Script1.scp")).value_or("");
        // The field is written between question marks, with its # escaped by a backslash and the
        // line ended by CR LF.
        QVERIFY(script.find("\t\t?Cost\\#1?\r\n") != std::string::npos);
        QCOMPARE(launcher.launched.size(), std::size_t(1));
        QCOMPARE(launcher.launched[0].program, std::string("tolvane"));
        QVERIFY(prompts.messages.isEmpty());
    }

    // Finish reads the answers and leaves them as they were: finishing again with the same
    // answers writes the same files, for every kind.
    void FinishingAgainWritesTheSameFiles() {
        namespace fs = std::filesystem;
        // Maps each file name in the directory to its contents, so two runs can be compared as
        // whole sets of files.
        const auto files = [](const fixtures::TempDir& dir) {
            std::map<std::string, std::string> contents;
            for (const auto& entry : fs::directory_iterator(dir.Path()))
                contents[entry.path().filename().string()] =
                    fixtures::ReadTextFile(entry.path().string()).value_or("");
            return contents;
        };
        // Every script kind from 1 to 6 in turn.
        for (int type = 1; type <= 6; ++type) {
            fixtures::TempDir dir("kestrel_finish_again");
            CKestrelApp app;
            app.m_strDirectory = dir.Path();
            app.m_nScriptType = type;
            // Answers holding #, ?, backslashes, quotes and blanks, so any escaping applied in
            // place to the answers would show as a change between runs.
            app.m_strConnect = "Driver={SQLite3};Database=C:\\data\\x#1?.db;PWD=a\"b";
            app.m_strIdentifierQuote = "\"";
            app.m_strTable = "\"Order Lines\"";
            app.m_strCategoryTable = "\"Kinds\"";
            app.m_arrFields = {"Cost#1", "Unit Price"};
            app.m_strLinkField = "Name?";
            app.m_strCategoryLinkField = "Kind#";
            app.m_strCategoryKey = "Kind \"Id\"";
            app.m_strTableKey = "Kind Id";
            app.m_strCsvKey = "Code#";
            app.m_strCsvName = "t&x";
            app.m_strProject = "form";
            app.m_strPop3Password = "p\"w#?";
            RecordingPrompts prompts;
            CRecordingLauncher launcher;
            QCOMPARE(FinishKestrel(app, prompts, launcher, "/nonexistent", "tolvane"), 1);
            const std::map<std::string, std::string> first = files(dir);
            QVERIFY(!first.empty());
            QCOMPARE(FinishKestrel(app, prompts, launcher, "/nonexistent", "tolvane"), 1);
            // The second run must write the same names and contents as the first.
            QVERIFY2(files(dir) == first, qPrintable(QString("type %1").arg(type)));
        }
    }

    void AnUnwritableDirectoryIsReportedAndStartsNothing() {
        fixtures::TempDir dir("kestrel_unwritable");
        CKestrelApp app;
        // A subdirectory that does not exist, so the script cannot be written.
        app.m_strDirectory = dir.File("missing");
        app.m_nScriptType = 5;
        app.m_bOpenOnExit = 1;
        RecordingPrompts prompts;
        CRecordingLauncher launcher;
        // FinishKestrel returns 0 on the write failure, reports the file name and launches
        // nothing, even with m_bOpenOnExit set.
        QCOMPARE(FinishKestrel(app, prompts, launcher, "/nonexistent", "tolvane"), 0);
        QCOMPARE(prompts.messages, QStringList{"Unable to write file Script1.scp."});
        QVERIFY(launcher.launched.empty());
    }
};

// Registers the test class with the project's Qt test runner; the .moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QUARN_QT_TEST(UiKestrelSheetTest)
#include "kestrel_sheet_test.moc"
