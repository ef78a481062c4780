/*
 * Qt tests drive the data-decision wizard (CIfWiz) through its pages and check the statement text
 * it inserts. Each run gets a fresh fake catalog, recording prompts, queued pickers and data
 * memory, plus a script collector that answers which statements the script already holds. Run
 * starts the wizard through its entry point and answers its pages from a zero-delay timer, because
 * the entry point blocks in the modal wizard. Other tests build CIfWiz directly and click through
 * it while it stays shown. Controls are found on the current page by their numeric names as they
 * stand.
 */
#include "tolvane/decision_wiz.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/fixtures/tab_order.h"
#include "tolvane/wizard_test_support.h"

namespace {

// The connection and recordset statements the collector reports; kLines is also what the wizard
// must remember as the last recordset.
constexpr char kConnection[] = "&datasource(\"DSN=shop\")";
constexpr char kLines[] = "&getdata(\"SELECT * FROM Lines WHERE Kind=1\")";

// A catalog whose query has two columns. Beside three further names, they fill the field list
// sorted with Cost#1 first, so a field left unchosen is Cost#1, and its "#" shows the escaping.
FakeCatalog Shop() {
    FakeCatalog catalog;
    catalog.columns["SELECT * FROM Lines "] = {{"Name", "T"}, {"Cost#1", "I"}};
    return catalog;
}

// A script with one connection, one recordset and a variable definition naming ?b? before ?a?; the
// variable page lists them sorted as ?a?, ?b?.
const StatementCollector kScript = CollectorOf(
    {{"&datasource", {kConnection}}, {"&getdata", {kLines}}, {"&defvar", {"&defvar(?b?, ?a?)"}}});

// One run of the entry point: `drive` answers the pages of the modal wizard.
struct Run {
    // Each member is handed to the wizard by reference, so a test can read the prompts and memory
    // after the run returns.
    FakeCatalog catalog = Shop();
    RecordingPrompts prompts;
    QueuedPickers pickers;
    DataMemory remembered;

    std::optional<InsertResult> operator()(const StatementCollector& collect,
                                           std::function<void(QWizard&)> drive, int indent = 1,
                                           bool todo = false) {
        // The timer fires only once an event loop runs, which is the wizard's own modal loop, so
        // `drive` finds the wizard as the active modal widget.
        QTimer::singleShot(0, [drive] {
            auto* wizard = qobject_cast<QWizard*>(QApplication::activeModalWidget());
            QVERIFY(wizard != nullptr);
            drive(*wizard);
        });
        // Returns nullopt when the wizard writes nothing, as when a needed statement is missing.
        return RunDataDecisionWizard(nullptr, ContextOf(collect, indent, todo),
                                     {remembered, catalog, prompts}, pickers);
    }
};

// Answers page 1: a source and a test radio button, whether 1007 is checked, then Next. Both
// buttons must be chosen or Next stays on page 1 with a message.
void ChooseOnPage1(QWizard& wizard, const char* source, const char* test, bool withElse) {
    PageControl<QRadioButton>(wizard, source)->click();
    PageControl<QRadioButton>(wizard, test)->click();
    // setChecked rather than click, so the box ends in the asked state even when a Back has kept
    // it checked.
    PageControl<QCheckBox>(wizard, "1007")->setChecked(withElse);
    Click(wizard, QWizard::NextButton);
}

}  // namespace

class DecisionWizTest : public QObject {
    Q_OBJECT
private slots:
    // Tab walks every page in the order its controls stand.
    void TabFollowsThePlacesOnEveryPage() {
        // The wizard is built directly and only shown, not run modally, so the checks run in the
        // test's own flow.
        Run run;
        CIfWiz wizard(nullptr, ContextOf(kScript), {run.remembered, run.catalog, run.prompts},
                      run.pickers);
        wizard.show();
        QStringList problems = fixtures::TabOrderProblemsOnEveryPage(wizard);
        // The recordset index is a field once the data is said to be outside the recordset.
        wizard.setStartId(CIfWiz::kPage2);
        wizard.restart();
        // The click clears 1007 and so enables the index spin box 1021, which the tab order must
        // then include.
        PageControl<QCheckBox>(wizard, "1007")->click();
        if (const QString problem = fixtures::TabOrderProblem(wizard); !problem.isEmpty())
            problems << "163 with 1007 cleared " + problem;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    // Every path through the pages, and the exact text it writes at a caret indented by one TAB.
    void EveryPathWritesItsTest() {
        struct Case {
            const char* what;
            std::function<void(QWizard&)> drive;
            std::string line;
        };
        const Case cases[] = {
            {"logical field, current recordset",
             [](QWizard& w) {
                 ChooseOnPage1(w, "1000", "1020", false);
                 // This choice needs no further page, so page 2 already offers Finish and no Next.
                 QCOMPARE(ShownButtons(w), QString("Back Finish"));
                 Click(w, QWizard::FinishButton);
             },
             "&if(?Cost\\#1?)"},
            {"logical variable",
             [](QWizard& w) {
                 ChooseOnPage1(w, "1001", "1020", false);
                 QCOMPARE(w.currentId(), int(CIfWiz::kPage4));
                 // The variable page lists the defined variables sorted; row 1 picks ?b?.
                 QCOMPARE(Entries(PageControl<QListWidget>(w, "1002")),
                          QStringList({"?a?", "?b?"}));
                 PageControl<QListWidget>(w, "1002")->setCurrentRow(1);
                 Click(w, QWizard::FinishButton);
             },
             "&if(?b?)"},
            {"numeric field with index, larger than",
             [](QWizard& w) {
                 ChooseOnPage1(w, "1000", "1016", false);
                 QCOMPARE(ShownButtons(w), QString("Back Next"));
                 auto* fields = PageControl<QListWidget>(w, "1002");
                 QCOMPARE(Entries(fields), QStringList({"Cost#1", "Name", "numcolumns",
                                                        "recordsetsize", "rownumber"}));
                 // Clearing 1007 enables the index 1021, whose default -1 is written as [-1] after
                 // the field name.
                 PageControl<QCheckBox>(w, "1007")->setChecked(false);
                 QVERIFY(PageControl<QSpinBox>(w, "1021")->isEnabled());
                 QCOMPARE(PageControl<QSpinBox>(w, "1021")->value(), -1);
                 Click(w, QWizard::NextButton);
                 QCOMPARE(w.currentId(), int(CIfWiz::kPage5));
                 QTest::keyClicks(PageControl<QLineEdit>(w, "1003"), "10");
                 PageControl<QRadioButton>(w, "1017")->click();
                 Click(w, QWizard::FinishButton);
             },
             "&if(?Cost\\#1[-1]?>10)"},
            {"text variable, contains, not case sensitive",
             [](QWizard& w) {
                 ChooseOnPage1(w, "1001", "1017", false);
                 Click(w, QWizard::NextButton);
                 QCOMPARE(w.currentId(), int(CIfWiz::kPage3));
                 QTest::keyClicks(PageControl<QLineEdit>(w, "1003"), "say \"#1\" C:\\x Why?");
                 PageControl<QRadioButton>(w, "1019")->click();
                 Click(w, QWizard::FinishButton);
             },
             "&if(\"say \\\"\\#1\\\" C:\\\\x Why\\?\",in.nc,\"?a?\")"},
            {"text field, the same, case sensitive",
             [](QWizard& w) {
                 ChooseOnPage1(w, "1000", "1017", false);
                 PageControl<QListWidget>(w, "1002")->setCurrentRow(1);
                 Click(w, QWizard::NextButton);
                 QTest::keyClicks(PageControl<QLineEdit>(w, "1003"), "Saw");
                 // With 1013 checked the comparison is written eq with no .nc suffix, unlike the
                 // in.nc of the unchecked case above.
                 PageControl<QCheckBox>(w, "1013")->setChecked(true);
                 Click(w, QWizard::FinishButton);
             },
             "&if(\"Saw\",eq,\"?Name?\")"},
        };
        // Each case gets a fresh Run, so no answer or remembered recordset carries from one path
        // to the next.
        for (const Case& c : cases) {
            Run run;
            const std::optional<InsertResult> text = run(kScript, c.drive);
            QVERIFY2(text, c.what);
            // At the default indent of one TAB, the test line is followed by a block at one TAB
            // with an empty body line at two TABs, and the text ends at one TAB.
            QCOMPARE(text->text, c.line + "\r\n\t{\r\n\t\t\r\n\t}\r\n\t");
            // The caret sits on the empty body line: after the test line come \r\n (2), \t (1), {
            // (1), \r\n (2) and \t\t (2), which is 8 characters on.
            QCOMPARE(text->caret, c.line.size() + 8);
            // No message box may appear on any valid path.
            QVERIFY2(run.prompts.messages.isEmpty(), c.what);
        }
    }

    void ElseBlockAndTodoLines() {
        Run run;
        const std::optional<InsertResult> text = run(
            kScript,
            [](QWizard& w) {
                ChooseOnPage1(w, "1000", "1020", true);
                Click(w, QWizard::FinishButton);
            },
            0, true);
        QVERIFY(text);
        QVERIFY(text->text.find("&else\r\n{\r\n\t# TODO- insert the HTML/script functions that "
                                "you want to happen if the test evaluates FALSE") !=
                std::string::npos);
        // "\r\n\t" stands before the caret and "\r\n" after it, so the caret is on the if block's
        // empty body line at one TAB.
        QCOMPARE(text->text.substr(text->caret - 3, 5), std::string("\r\n\t\r\n"));
        // The caret lies in the if block, ahead of the else block.
        QVERIFY(text->caret < text->text.find("&else"));
    }

    // Page 1 refuses Next without both choices; Back and Next keep the answers; the pickers put
    // their references into the value at the caret; Cancel writes nothing.
    void PageFlowKeepsAnswersAndCancelWritesNothing() {
        FakeCatalog catalog = Shop();
        RecordingPrompts prompts;
        QueuedPickers pickers;
        // Each picker answers once from its queue; 1006 takes the field and 1024 the variable, as
        // the final value shows.
        pickers.fields = {"?Cost\\#1?"};
        pickers.variables = {"?a?"};
        DataMemory remembered;
        CIfWiz wizard(nullptr, ContextOf(kScript), {remembered, catalog, prompts}, pickers);
        wizard.show();
        QCOMPARE(wizard.windowTitle(), QString("Insert Data Decision"));
        QCOMPARE(PageControl<QCheckBox>(wizard, "1007")->text(),
                 QString("Include &&&else function"));
        SaveScreenshot(wizard, "decision_wiz_162");
        // Only the test is chosen, so Next is refused with a plain message and the wizard stays on
        // page 1.
        PageControl<QRadioButton>(wizard, "1016")->click();
        Click(wizard, QWizard::NextButton);
        QCOMPARE(prompts.plainMessages,
                 QStringList{"You must select a data source and a data type"});
        QCOMPARE(wizard.currentId(), int(CIfWiz::kPage1));

        ChooseOnPage1(wizard, "1000", "1016", true);
        QCOMPARE(wizard.windowTitle(), QString("Select Test Field"));
        // Leaving page 1 with this source stores the script's recordset statement in the data
        // memory.
        QCOMPARE(remembered.lastRecordset, std::string(kLines));
        SaveScreenshot(wizard, "decision_wiz_163");
        Click(wizard, QWizard::BackButton);
        QVERIFY(PageControl<QRadioButton>(wizard, "1000")->isChecked());
        QVERIFY(PageControl<QRadioButton>(wizard, "1016")->isChecked());
        QVERIFY(PageControl<QCheckBox>(wizard, "1007")->isChecked());
        // Two Nexts lead to the field page again, then to the data page.
        Click(wizard, QWizard::NextButton);
        Click(wizard, QWizard::NextButton);
        QCOMPARE(wizard.windowTitle(), QString("Test Data"));
        auto* value = PageControl<QLineEdit>(wizard, "1003");
        QTest::keyClicks(value, "1+");
        QTest::mouseClick(PageControl<QPushButton>(wizard, "1006"), Qt::LeftButton);
        QTest::mouseClick(PageControl<QPushButton>(wizard, "1024"), Qt::LeftButton);
        // Both queues are empty now: Cancel in a picker changes nothing.
        QTest::mouseClick(PageControl<QPushButton>(wizard, "1024"), Qt::LeftButton);
        // The value holds the typed "1+", then the field reference, then the variable; the second
        // variable click added nothing.
        QCOMPARE(value->text(), QString("1+?Cost\\#1??a?"));
        SaveScreenshot(wizard, "decision_wiz_166");
        Click(wizard, QWizard::BackButton);
        Click(wizard, QWizard::BackButton);
        ChooseOnPage1(wizard, "1001", "1017", true);
        QCOMPARE(wizard.windowTitle(), QString("Select Test Variable"));
        SaveScreenshot(wizard, "decision_wiz_165");
        Click(wizard, QWizard::NextButton);
        SaveScreenshot(wizard, "decision_wiz_164");
        // Cancel writes nothing: the wizard ends Rejected.
        Click(wizard, QWizard::CancelButton);
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
    }

    void MissingStatementsEndTheWizard() {
        struct Case {
            StatementCollector collect;
            const char* source;
            const char* message;
        };
        const Case cases[] = {
            {CollectorOf({{"&getdata", {kLines}}}), "1000",
             "You need to insert a Database Connection in your script first."},
            {CollectorOf({{"&datasource", {kConnection}}}), "1000",
             "You need to insert a Recordset in your script first."},
            {CollectorOf({{"&datasource", {kConnection}}}), "1001",
             "You need to define a user variable before you can use it."},
        };
        for (const Case& c : cases) {
            Run run;
            // Copied out so the lambda captures a plain pointer rather than the case.
            const char* source = c.source;
            QVERIFY(
                !run(c.collect, [source](QWizard& w) { ChooseOnPage1(w, source, "1020", false); }));
            QCOMPARE(run.prompts.plainMessages, QStringList{c.message});
        }
    }
};

QUARN_QT_TEST(DecisionWizTest)
#include "decision_wiz_test.moc"
