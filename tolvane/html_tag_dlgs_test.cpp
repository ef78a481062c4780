/*
 * Drives each HTML tag command through its real modal dialog and checks the text it returns.
 * AnswerNextDialog queues a zero-delay timer before the command runs. The timer fires inside the
 * dialog's exec loop, fills the active modal dialog through its controls' object names and presses
 * OK or Cancel, so it must be called before each command. The cases cover tab order, escaping of
 * attribute values, alignment choices, the hyperlink list and table layout at an indent, saving
 * screenshots along the way.
 */
#include "tolvane/html_tag_dlgs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/fixtures/tab_order.h"
#include "tolvane/dialog_test_support.h"
#include "tolvane/wizard_test_support.h"

namespace {

// Answers the modal dialog the command opens with `fill`, then presses OK (or Cancel).
void AnswerNextDialog(std::function<void(QDialog&)> fill, bool ok = true) {
    // A zero-delay single shot runs only once the event loop turns, which happens inside the exec
    // that the following command call starts.
    QTimer::singleShot(0, [fill, ok] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A null here means no modal dialog was open when the timer fired.
        QVERIFY(dialog != nullptr);
        fill(*dialog);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // Clicking the box's button goes through its accepted or rejected signal, just as a user's
        // click would.
        QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
}

}  // namespace

class HtmlTagDlgsTest : public QObject {
    Q_OBJECT
private slots:
    // Tab walks each tag dialog in the order its controls stand.
    void TabFollowsThePlaces() {
        // Runs each command with a null parent and an empty context; every dialog is cancelled, so
        // the returned value is dropped.
        const std::function<void()> commands[] = {
            [] { RunFontTagCommand(nullptr, false); },
            [] { RunImageTagCommand(nullptr); },
            [] { RunHyperlinkCommand(nullptr, false, {}); },
            [] { RunTableCommand(nullptr, {}); },
        };
        QStringList problems;
        for (const auto& command : commands) {
            AnswerNextDialog(
                [&problems](QDialog& d) {
                    // An empty string from TabOrderProblem means the dialog passes; any other text
                    // is gathered, so all four dialogs are reported together.
                    if (const QString problem = fixtures::TabOrderProblem(d); !problem.isEmpty())
                        problems << problem;
                },
                false);
            command();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    void FontTagByAnswers() {
        // Each case is face, color, size and the expected tag; the first shows a typed '#' coming
        // out escaped with a backslash, and the last shows that an empty dialog gives the bare
        // tag.
        const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
            {"", "#ff0000", "", "<FONT COLOR=\"\\#ff0000\">"},
            {"", "red", "", "<FONT COLOR=\"red\">"},
            {"Arial", "", "+1", "<FONT FACE=\"Arial\" SIZE=\"+1\">"},
            {"", "", "", "<FONT>"},
        };
        for (const auto& [face, color, size, tag] : cases) {
            AnswerNextDialog([face, color, size](QDialog& d) {
                QCOMPARE(d.windowTitle(), QString("Insert Font Tag"));
                QCOMPARE(Control<QLineEdit>(d, "1004")->toolTip(),
                         QString("Font color (leave blank if not required)"));
                Type(d, "1003", face);
                Type(d, "1004", color);
                Type(d, "1005", size);
                SaveScreenshot(d, "html_tag_font_161");
            });
            QCOMPARE(RunFontTagCommand(nullptr, false), std::optional<std::string>(tag));
        }
        // Shift opens no dialog; Cancel writes nothing.
        QCOMPARE(RunFontTagCommand(nullptr, true), std::optional<std::string>("<FONT>"));
        // Cancel returns std::nullopt even though a face was typed.
        AnswerNextDialog([](QDialog& d) { Type(d, "1003", "Arial"); }, false);
        QCOMPARE(RunFontTagCommand(nullptr, false), std::nullopt);
    }

    void ImageTagByAlignment() {
        // Each case is the radio to click, the ALT text and the expected tag; the last traces the
        // escaping: '#', '?' and '&' get a backslash, and each '"' becomes \&quot;, whose '&' is
        // escaped in turn.
        const std::tuple<const char*, const char*, const char*> cases[] = {
            {"1016", "", "<IMG SRC=\"logo.gif\">"},
            {"1017", "", "<IMG SRC=\"logo.gif\" ALIGN=LEFT>"},
            {"1018", "", "<IMG SRC=\"logo.gif\" ALIGN=RIGHT>"},
            {"1019", "", "<IMG SRC=\"logo.gif\" ALIGN=TOP>"},
            {"1000", "", "<IMG SRC=\"logo.gif\" ALIGN=MIDDLE>"},
            {"1001", "Our #1 ?x? & \"B\"",
             "<IMG SRC=\"logo.gif\" ALIGN=BOTTOM ALT=\"Our \\#1 \\?x\\? \\& \\&quot;B\\&quot;\">"},
        };
        for (const auto& [align, alt, tag] : cases) {
            AnswerNextDialog([align, alt](QDialog& d) {
                QCOMPARE(d.windowTitle(), QString("Insert Image Tag"));
                // Checks the dialog's starting state before anything is typed.
                QVERIFY(Control<QRadioButton>(d, "1016")->isChecked());
                QCOMPARE(d.focusWidget(), Control<QWidget>(d, "1003"));
                Type(d, "1003", "logo.gif");
                Type(d, "1004", alt);
                Control<QRadioButton>(d, align)->click();
                SaveScreenshot(d, "html_tag_img_153");
            });
            QCOMPARE(RunImageTagCommand(nullptr), std::optional<std::string>(tag));
        }
    }

    void HyperlinkListsTheScriptsPages() {
        // Two "&html" statements, each naming one page, so the dialog's list should hold both page
        // names.
        const StatementCollector collect = CollectorOf(
            {{"&html", {"&html(\"index.html\")", "&html(\"content?rownumber?.html\")"}}});
        AnswerNextDialog([](QDialog& d) {
            QCOMPARE(d.windowTitle(), QString("Insert Hyperlink"));
            auto* url = Control<QComboBox>(d, "1008");
            QCOMPARE(url->count(), 2);
            // The test expects the second statement's page at index 0 and selected, so OK with no
            // change links to it.
            QCOMPARE(url->itemText(0), QString("content?rownumber?.html"));
            QCOMPARE(url->currentIndex(), 0);
            QCOMPARE(url->toolTip(), QString("Enter a URL or select one from the list"));
            SaveScreenshot(d, "html_tag_a_152");
        });
        QCOMPARE(RunHyperlinkCommand(nullptr, false, ContextOf(collect)),
                 std::optional<std::string>("<A HREF=\"content?rownumber?.html\">"));
        AnswerNextDialog([](QDialog& d) {
            auto* url = Control<QComboBox>(d, "1008");
            // A typed URL replaces the selection; its '#' comes out escaped, while the '?'
            // substitution in the listed page above stays as it is.
            url->setEditText("page.html#top");
        });
        QCOMPARE(RunHyperlinkCommand(nullptr, false, ContextOf(collect)),
                 std::optional<std::string>("<A HREF=\"page.html\\#top\">"));
        // Choosing an entry from the list ends the dialog at once.
        QTimer::singleShot(0, [] {
            // This dialog is ended by the activated signal alone, so no button is pressed.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* url = Control<QComboBox>(*dialog, "1008");
            // The index is set first because Tag reads currentText.
            url->setCurrentIndex(1);
            emit url->activated(1);
        });
        QCOMPARE(RunHyperlinkCommand(nullptr, false, ContextOf(collect)),
                 std::optional<std::string>("<A HREF=\"index.html\">"));
        // Shift returns the bare tag without opening a dialog, so no answer is queued.
        QCOMPARE(RunHyperlinkCommand(nullptr, true, ContextOf(collect)),
                 std::optional<std::string>("<A>"));
    }

    void TableAtTheCaretIndent() {
        AnswerNextDialog([](QDialog& d) {
            QCOMPARE(d.windowTitle(), QString("Insert Table"));
            // Both counts start at 2, and rows is capped at 1000.
            QCOMPARE(Control<QSpinBox>(d, "1021")->value(), 2);
            QCOMPARE(Control<QSpinBox>(d, "1012")->value(), 2);
            QCOMPARE(Control<QSpinBox>(d, "1012")->maximum(), 1000);
            Type(d, "1028", "1");
            Control<QSpinBox>(d, "1021")->setValue(3);
            SaveScreenshot(d, "html_tag_table_172");
        });
        // An indent of 2 makes every line end in CRLF and two tabs.
        const std::optional<InsertResult> table = RunTableCommand(nullptr, ContextOf({}, 2, true));
        QVERIFY(table);
        const std::string row = "<TR>\r\n\t\t";
        std::string cells;
        // Three cells per row, from the columns value set above; rows stays at its default of 2.
        for (int i = 0; i < 3; ++i)
            cells += "<TD></TD>\r\n\t\t";
        const std::string expected = "<TABLE BORDER=\"1\">\r\n\t\t" + row + cells +
                                     "</TR>\r\n\t\t" + row + cells + "</TR>\r\n\t\t" +
                                     "</TABLE>\r\n\t\t";
        QCOMPARE(table->text, expected);
        // The caret lands after the whole table.
        QCOMPARE(table->caret, expected.size());
        // With 0 rows and an indent of 0, only the opening and closing lines remain, each ending
        // in a bare CRLF.
        AnswerNextDialog([](QDialog& d) { Control<QSpinBox>(d, "1012")->setValue(0); });
        QCOMPARE(RunTableCommand(nullptr, ContextOf({}, 0, true))->text,
                 std::string("<TABLE>\r\n</TABLE>\r\n"));
    }
};

QUARN_QT_TEST(HtmlTagDlgsTest)
#include "html_tag_dlgs_test.moc"
