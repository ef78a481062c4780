/*
 * Tests the one-to-many wizard by driving its pages with a fake catalog and recorded prompts, and
 * runs the entry point once against a real SQLite database through COdbcInfo. Each test builds its
 * own catalog, prompts and data memory and passes them to the wizard, which works on those same
 * objects, as the checks of `remembered` and `prompts` show. Buttons are pressed with Click, and
 * controls are found by their object names ("1002", "1008" and so on). The checks cover what each
 * page lists, the answers after Finish, the statement text, and every message the prompts
 * received.
 */
#include "tolvane/onetomany_wiz.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "shared/odbc_info.h"
#include "tests/fixtures/sqlite_database.h"
#include "tests/fixtures/tab_order.h"
#include "tolvane/wizard_test_support.h"

namespace {

constexpr char kConnection[] = "&datasource(\"DSN=shop\")";
// The WHERE clause is what the wizard must cut. The catalog keys in Shop() show that columns are
// asked for with the one query ending just before "WHERE", trailing blank kept: "SELECT * FROM
// Kinds ".
constexpr char kKinds[] = "&getdata(\"SELECT * FROM Kinds WHERE KindId=1\")";
// A lowercase "where". The key "SELECT * FROM Notes " at 130 shows that the cut is found in this
// case too.
constexpr char kNotes[] = "&sql(\"SELECT * FROM Notes where Tag='a'\")";

// A shop with two "one" recordsets and three tables, one named with a blank.
FakeCatalog Shop() {
    FakeCatalog catalog;
    // Listed in this order. "Order Lines" has a blank, so page 2 asks for it in brackets, as the
    // key at 131 shows. "Notes" goes in bare, as the key at 132 shows.
    catalog.tables["DSN=shop"] = {"Kinds", "Order Lines", "Notes"};
    catalog.columns["SELECT * FROM Kinds "] = {{"KindId", "I"}, {"Kind Name", "T"}};
    catalog.columns["SELECT * FROM Notes "] = {{"Tag", "T"}, {"Text", "T"}};
    catalog.columns["SELECT * FROM [Order Lines]"] = {{"Name", "T"}, {"Kind Id", "I"}};
    catalog.columns["SELECT * FROM Notes"] = {{"Tag", "T"}, {"Text", "T"}};
    return catalog;
}

// One statement of each kind the wizard reads. Both &getdata and &sql count as "one" recordsets,
// which is why the recordsets combo holds 2 entries at 167.
const StatementCollector kShopScript =
    CollectorOf({{"&datasource", {kConnection}}, {"&getdata", {kKinds}}, {"&sql", {kNotes}}});

}  // namespace

class OneToManyWizTest : public QObject {
    Q_OBJECT
private slots:
    // Tab walks every page in the order its controls stand.
    void TabFollowsThePlacesOnEveryPage() {
        FakeCatalog catalog = Shop();
        RecordingPrompts prompts;
        DataMemory remembered;
        COne2manyrsWiz wizard(nullptr, ContextOf(kShopScript), {remembered, catalog, prompts});
        wizard.show();
        // The helper returns one line per misplaced stop, so an empty list means every page
        // passed.
        const QStringList problems = fixtures::TabOrderProblemsOnEveryPage(wizard);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    void PagesListTheScriptAndTheCatalogAndBuildTheAnswers() {
        FakeCatalog catalog = Shop();
        RecordingPrompts prompts;
        // The connection is left empty and kNotes is the remembered recordset, which the check at
        // 169 expects preselected.
        DataMemory remembered{"", kNotes};
        COne2manyrsWiz wizard(nullptr, ContextOf(kShopScript), {remembered, catalog, prompts});
        wizard.show();
        QCOMPARE(wizard.windowTitle(), QString("Insert \"One To Many\" Recordset"));
        // Page 1 offers only Next. Finish appears only on page 2 (184).
        QCOMPARE(ShownButtons(wizard), QString("Next"));
        auto* datasources = PageControl<QComboBox>(wizard, "1008");
        auto* recordsets = PageControl<QComboBox>(wizard, "1009");
        auto* tables = PageControl<QListWidget>(wizard, "1002");
        QCOMPARE(datasources->currentText(), QString(kConnection));
        QCOMPARE(recordsets->count(), 2);
        // The remembered recordset is preselected.
        QCOMPARE(recordsets->currentText(), QString(kNotes));
        // Showing page 1 already stores its connection in the data memory, before any Next is
        // pressed.
        QCOMPARE(remembered.lastDatasource, std::string(kConnection));
        QCOMPARE(Entries(tables), QStringList({"Kinds", "Order Lines", "Notes"}));
        // "1000" starts checked, matching the default kGetdata of Answers. "1001" is the sql
        // choice, as its tooltip and the answer at 198 show.
        QVERIFY(PageControl<QRadioButton>(wizard, "1000")->isChecked());
        QCOMPARE(PageControl<QRadioButton>(wizard, "1001")->toolTip(),
                 QString("Build an sql recordset"));
        QCOMPARE(tables->toolTip(),
                 QString("Select the table/query to be used as the \"many\" recordset"));
        SaveScreenshot(wizard, "onetomany_wiz_155");

        recordsets->setCurrentIndex(recordsets->findText(kKinds));
        // Row 1 is "Order Lines", the table named with a blank.
        tables->setCurrentRow(1);
        PageControl<QRadioButton>(wizard, "1001")->click();
        Click(wizard, QWizard::NextButton);
        QCOMPARE(wizard.currentId(), int(COne2manyrsWiz::kPage2));
        QCOMPARE(ShownButtons(wizard), QString("Back Finish"));
        auto* one = PageControl<QListWidget>(wizard, "1002");
        auto* many = PageControl<QListWidget>(wizard, "1014");
        // The WHERE clause is cut from the one query; the many table goes in bracketed.
        QCOMPARE(Entries(one), QStringList({"KindId", "Kind Name"}));
        QCOMPARE(Entries(many), QStringList({"Name", "Kind Id"}));
        QCOMPARE(one->toolTip(), QString("Select the recordset key field"));
        QCOMPARE(many->toolTip(), QString("Select the foreign key field"));
        SaveScreenshot(wizard, "onetomany_wiz_156");

        // Row 1 of the many list is "Kind Id". The one list is left as the page set it, and its
        // first field "KindId" becomes the key at 200.
        many->setCurrentRow(1);
        Click(wizard, QWizard::FinishButton);
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        const COne2manyrsWiz::Answers& a = wizard.Chosen();
        QVERIFY(a.function == RecordsetFunction::kSql);
        QCOMPARE(a.manyTable, std::string("Order Lines"));
        QCOMPARE(a.keyField, std::string("KindId"));
        QCOMPARE(a.foreignKey, std::string("Kind Id"));
        QCOMPARE(a.keyKind, std::string("I"));
        // The function comes from radio 1001. The table and foreign key are bracketed as the fake
        // catalog quotes names. The one key goes in as the ?KindId? placeholder.
        QCOMPARE(wizard.Statement(),
                 std::string("&sql(\"SELECT * FROM [Order Lines] WHERE [Kind Id]=?KindId?\")"));
        QVERIFY(prompts.messages.isEmpty());
    }

    // Back keeps page 1's answers; another one recordset lists its columns and kinds.
    void BackAndNextFollowTheNewOneRecordset() {
        FakeCatalog catalog = Shop();
        RecordingPrompts prompts;
        DataMemory remembered;
        COne2manyrsWiz wizard(nullptr, ContextOf(kShopScript), {remembered, catalog, prompts});
        wizard.show();
        // Row 2 is "Notes". With nothing remembered, the recordsets combo stays on kKinds, as the
        // list at 218 shows.
        PageControl<QListWidget>(wizard, "1002")->setCurrentRow(2);
        PageControl<QRadioButton>(wizard, "1001")->click();
        Click(wizard, QWizard::NextButton);
        QCOMPARE(Entries(PageControl<QListWidget>(wizard, "1002")),
                 QStringList({"KindId", "Kind Name"}));
        Click(wizard, QWizard::BackButton);
        QCOMPARE(PageControl<QListWidget>(wizard, "1002")->currentRow(), 2);
        QVERIFY(PageControl<QRadioButton>(wizard, "1001")->isChecked());
        auto* recordsets = PageControl<QComboBox>(wizard, "1009");
        recordsets->setCurrentIndex(recordsets->findText(kNotes));
        // Page 2 is filled again from the newly chosen "one" recordset, so it now lists the Notes
        // columns.
        Click(wizard, QWizard::NextButton);
        QCOMPARE(Entries(PageControl<QListWidget>(wizard, "1002")), QStringList({"Tag", "Text"}));
        Click(wizard, QWizard::FinishButton);
        // "T" is the kind the catalog gave "Tag", the first field of the new one recordset.
        QCOMPARE(wizard.Chosen().keyKind, std::string("T"));
        QCOMPARE(wizard.Chosen().manyTable, std::string("Notes"));
    }

    void MissingStatementsEndTheWizardAsCancelled() {
        const std::pair<StatementCollector, const char*> cases[] = {
            {CollectorOf({{"&getdata", {kKinds}}}),
             "You need to insert a Database Connection in your script first."},
            {CollectorOf({{"&datasource", {kConnection}}}),
             "You need to include a normal recordset in your script first."},
        };
        // Each case leaves out one kind of statement. The entry point then shows only the plain
        // message and returns nullopt.
        for (const auto& [collect, message] : cases) {
            FakeCatalog catalog = Shop();
            RecordingPrompts prompts;
            DataMemory remembered;
            const std::optional<InsertResult> text = RunOneToManyWizard(
                nullptr, ContextOf(collect, 0, true), {remembered, catalog, prompts});
            QVERIFY(!text);
            QCOMPARE(prompts.plainMessages, QStringList{message});
        }
    }

    // A failed catalog shows its error and keeps the page; Next without a table is refused.
    void CatalogFailureKeepsThePageOpen() {
        // The empty catalog has no tables for "DSN=shop", so showing page 1 already reports its
        // failure.
        FakeCatalog catalog;
        RecordingPrompts prompts;
        DataMemory remembered;
        COne2manyrsWiz wizard(nullptr, ContextOf(kShopScript), {remembered, catalog, prompts});
        wizard.show();
        QCOMPARE(prompts.messages, QStringList{"ODBC ERROR: no tables"});
        // The table list is empty, so validatePage refuses Next and the wizard stays on page 155.
        Click(wizard, QWizard::NextButton);
        QCOMPARE(prompts.messages.last(), QString("You must select the \"many\" recordset."));
        QCOMPARE(wizard.currentId(), int(COne2manyrsWiz::kPage1));
    }

    // The entry point: Finish gives the statement and its block and remembers the statement;
    // Cancel gives nothing.
    void EntryPointWritesTheStatementUnlessCancelled() {
        // A real SQLite database whose many table has a blank in its name, which the driver's
        // quoting must handle.
        fixtures::SqliteDatabase database(
            "CREATE TABLE Kinds (KindId INTEGER, Name TEXT);"
            "CREATE TABLE \"Order Lines\" (\"Kind Id\" INTEGER, Item TEXT);");
        QVERIFY2(database.Ok(), database.Error().c_str());
        const std::string connection = "&datasource(\"" + database.ConnectionString() + "\")";
        const StatementCollector collect = CollectorOf(
            {{"&datasource", {connection}}, {"&getdata", {"&getdata(\"SELECT * FROM Kinds\")"}}});
        COdbcInfo catalog;
        RecordingPrompts prompts;
        DataMemory remembered;
        // The zero-delay timer fires inside the modal loop that RunOneToManyWizard starts, so
        // activeModalWidget is the wizard by then.
        QTimer::singleShot(0, [] {
            auto* wizard = qobject_cast<QWizard*>(QApplication::activeModalWidget());
            QVERIFY(wizard != nullptr);
            // Row 1 is "Order Lines", which the expected statement at 290 names.
            PageControl<QListWidget>(*wizard, "1002")->setCurrentRow(1);
            Click(*wizard, QWizard::NextButton);
            PageControl<QListWidget>(*wizard, "1014")->setCurrentRow(0);
            Click(*wizard, QWizard::FinishButton);
        });
        const std::optional<InsertResult> text = RunOneToManyWizard(
            nullptr, ContextOf(collect, 1, false), {remembered, catalog, prompts});
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join("; ")));
        QVERIFY(text);
        // The many table and its key are quoted as the driver quotes names.
        const std::string statement =
            "&getdata(\"SELECT * FROM \\\"Order Lines\\\" WHERE \\\"Kind Id\\\"=?KindId?\")";
        // The statement is followed by an empty block: CRLF, tab, "{", CRLF, two tabs, CRLF, tab,
        // "}", CRLF, tab.
        QCOMPARE(text->text, statement + "\r\n\t{\r\n\t\t\r\n\t}\r\n\t");
        // The 8 characters are "\r\n\t{\r\n\t\t" (2+1+1+2+2). The caret therefore lands on the
        // block's empty inner line.
        QCOMPARE(text->caret, statement.size() + 8);
        QCOMPARE(remembered.lastRecordset, statement);

        QTimer::singleShot(0, [] {
            auto* wizard = qobject_cast<QWizard*>(QApplication::activeModalWidget());
            QVERIFY(wizard != nullptr);
            Click(*wizard, QWizard::NextButton);
            Click(*wizard, QWizard::CancelButton);
        });
        // Cleared so that the check at 304 shows that Cancel remembers nothing.
        remembered.lastRecordset.clear();
        QVERIFY(!RunOneToManyWizard(nullptr, ContextOf(collect, 1, false),
                                    {remembered, catalog, prompts}));
        QVERIFY(remembered.lastRecordset.empty());
    }
};

QUARN_QT_TEST(OneToManyWizTest)
#include "onetomany_wiz_test.moc"
