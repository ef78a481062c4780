/*
 * Qt UI tests that drive CMainFrame through a TolvaneFixture. Each test triggers the frame's
 * numbered commands and answers its modal dialogs with AnswerModal. It then checks what is
 * visible, what the fake prompts and launcher recorded, and what the fixture's settings hold. Each
 * slot builds its own fixture and seeds its settings or files before asking for the frame. Checks
 * that follow an event use QTRY_COMPARE or qWait so the frame can handle the event first. Two
 * helpers grab a composite picture of the frame with its tool windows and read the texts of the
 * three keyboard-lock panes.
 */
#include "tolvane/editor_frame.h"

#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <optional>

#include "shared/sce_codec.h"
#include "shared/widgets/toolbar_ex.h"
#include "tests/fixtures/qt_test_registry.h"
#include "tolvane/edit_view.h"
#include "tolvane/encode_script_dlg.h"
#include "tolvane/lock_panes.h"
#include "tolvane/settings_dlg.h"
#include "tolvane/tolvane_test_support.h"
#include "tolvane/tool_windows.h"

namespace {

// The frame and its tool windows, drawn where they stand on the screen.
QPixmap GrabWithToolWindows(CMainFrame& frame) {
    // Every window's outer rectangle counts toward the picture's size, hidden ones too; only
    // visible ones are painted, so a hidden window's space stays dark grey.
    QList<QWidget*> windows{&frame, frame.ScriptFuncWnd(), frame.HtmlTagsWnd()};
    QRect area;
    for (QWidget* window : windows)
        area |= window->frameGeometry();
    QPixmap picture(area.size());
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    for (QWidget* window : windows) {
        // Subtracting the area's top-left puts the leftmost and topmost window edges at 0 in the
        // picture.
        if (window->isVisible()) painter.drawPixmap(window->pos() - area.topLeft(), window->grab());
    }
    return picture;
}

// Reports what the test puts in `locks`, as the keyboard would.
class CFakeLockReader : public platform::IKeyboardLockReader {
public:
    explicit CFakeLockReader(const std::optional<platform::KeyboardLocks>& locks)
        : m_locks(locks) {}
    // An empty optional stands for a keyboard that cannot be read, and is passed on as such.
    std::optional<platform::KeyboardLocks> Read() override { return m_locks; }

private:
    // This is a reference to the test's optional, not a copy, so assigning or resetting that
    // optional later changes what the next Read returns without a new reader. The optional must
    // therefore outlive the reader.
    const std::optional<platform::KeyboardLocks>& m_locks;
};

// Texts of the CAP, NUM and SCRL status-bar labels, in that order; each label is found by object
// name and is dereferenced, so it must exist.
QStringList PaneTexts(CMainFrame& frame) {
    QStringList texts;
    for (const char* name : {"CAP", "NUM", "SCRL"})
        texts << frame.statusBar()->findChild<QLabel*>(QString::fromLatin1(name))->text();
    return texts;
}

}  // namespace

class UiEditorFrameTest : public QObject {
    Q_OBJECT
private slots:
    // Checks how the tool windows are filled, then checks that several things follow whether a
    // document view exists, across open, close-all and reopen: commands 32855, 32857 and 32858,
    // the preview selector, the line pane and the text of command 32800.
    void OpensCentredWithToolWindowsBesideIt() {
        TolvaneFixture f;
        CMainFrame& frame = f.Frame();
        // Where the windows open: UiToolWindowPlaceTest. 120 wide unless the whole caption needs
        // more.
        QVERIFY(frame.ScriptFuncWnd()->width() > 120);
        QCOMPARE(frame.ScriptFuncWnd()->List()->count(), 101);
        QCOMPARE(frame.HtmlTagsWnd()->List()->count(), 83);
        QCOMPARE(frame.ScriptFuncWnd()->List()->item(0)->text(), QStringLiteral("&arraydelete()"));

        // No view: tool windows hidden, preview commands disabled, the line pane empty.
        QVERIFY(!frame.ScriptFuncWnd()->isVisible());
        for (int id : {32855, 32857, 32858})
            QVERIFY(!frame.Command(id)->isEnabled());
        QVERIFY(!frame.PreviewSelector()->isEnabled());
        QCOMPARE(frame.Command(32800)->text(), QStringLiteral("Run-time &encode"));

        frame.NewDocument();
        QVERIFY(frame.ScriptFuncWnd()->isVisible());
        QVERIFY(frame.HtmlTagsWnd()->isVisible());
        for (int id : {32855, 32857, 32858})
            QVERIFY(frame.Command(id)->isEnabled());
        QVERIFY(frame.PreviewSelector()->isEnabled());
        QCOMPARE(frame.PreviewSelector()->width(), 143);
        QCOMPARE(frame.LinePane()->text(), QStringLiteral("Ln 1"));
        QCOMPARE(frame.Command(32800)->text(), QStringLiteral("Runtime &Encode Script"));

        frame.MdiArea()->closeAllSubWindows();
        // qWait(0) lets the queued events from the closings run, so the frame sees no active view
        // before the checks.
        QTest::qWait(0);
        QVERIFY(!frame.ScriptFuncWnd()->isVisible());
        QVERIFY(!frame.HtmlTagsWnd()->isVisible());
        QCOMPARE(frame.LinePane()->text(), QString());
        // A second NewDocument shows the windows again, because hiding them for want of a view
        // does not change their stored show codes.
        frame.NewDocument();
        QVERIFY(frame.ScriptFuncWnd()->isVisible());
    }

    // Seeds the show codes (1 for functions, 0 for tags), switches the tags window on with command
    // 32854 and closes the functions window with Escape. It then checks what closing the frame
    // writes back.
    void ShowCodesToggleAndPersist() {
        TolvaneFixture f;
        QVERIFY(f.settings.WriteInt("tolvane", "sfwindowvis", 1));
        QVERIFY(f.settings.WriteInt("tolvane", "htwindowvis", 0));
        CMainFrame& frame = f.Frame();
        frame.NewDocument();
        QVERIFY(frame.ScriptFuncWnd()->isVisible());
        QVERIFY(!frame.HtmlTagsWnd()->isVisible());
        QVERIFY(!frame.Command(32854)->isChecked());
        frame.Command(32854)->trigger();
        QVERIFY(frame.HtmlTagsWnd()->isVisible());
        QTest::keyClick(frame.ScriptFuncWnd(), Qt::Key_Escape);
        QVERIFY(!frame.ScriptFuncWnd()->isVisible());
        // A stored code of 0 together with command 32853 unchecked is what the tool windows'
        // Closed handler sets, with kShowHidden.
        QCOMPARE(frame.ShowCode(frame.ScriptFuncWnd()), 0);
        QVERIFY(!frame.Command(32853)->isChecked());

        frame.move(frame.pos() + QPoint(30, 20));
        const int wider = frame.ScriptFuncWnd()->minimumWidth() + 10;
        frame.ScriptFuncWnd()->resize(wider, 240);
        QVERIFY(frame.close());
        QCOMPARE(f.settings.GetInt("tolvane", "sfwindowvis", -1), 0);
        // 4 is the code ToggleToolWindow gives a window switched on from hidden (kShowNoActivate),
        // here the tags window turned on by command 32854.
        QCOMPARE(f.settings.GetInt("tolvane", "htwindowvis", -1), 4);
        QCOMPARE(f.settings.GetInt("tolvane", "windowx1", -1), 540);
        // windowx2 follows the frame's position after the move above, not where the frame opened.
        QCOMPARE(f.settings.GetInt("tolvane", "windowx2", -1), frame.x());
        // Outer sizes: the frame's borders count.
        QVERIFY(frame.ScriptFuncWnd()->frameGeometry().width() >= wider);
        QCOMPARE(f.settings.GetInt("tolvane", "sfwindowx1", -1),
                 frame.ScriptFuncWnd()->frameGeometry().width());
        QCOMPARE(f.settings.GetInt("tolvane", "htwindowx2", -1), frame.HtmlTagsWnd()->x());
        // On a normal close, a toolbar state is written under its own section.
        QVERIFY(!f.settings.GetString("tolvane\\toolbar", "barstate", "").empty());
    }

    // Once the frame is minimised, closing it writes none of these keys and no toolbar state, even
    // though command 32853 changed a show code first. A result of -1 is the default that shows a
    // key is absent.
    void AMinimisedFrameSavesNoPlacement() {
        TolvaneFixture f;
        CMainFrame& frame = f.Frame();
        frame.show();
        frame.NewDocument();
        frame.Command(32853)->trigger();
        frame.showMinimized();
        QVERIFY(frame.isMinimized());
        QVERIFY(frame.close());
        for (const char* key : {"windowx1", "windowx2", "sfwindowx1", "sfwindowvis", "htwindowvis"})
            QCOMPARE(f.settings.GetInt("tolvane", key, -1), -1);
        QVERIFY(f.settings.GetString("tolvane\\toolbar", "barstate", "").empty());
    }

    // moveEvent hands the new position to the placement, which shifts both tool windows by the
    // same offset; QTRY_COMPARE retries until the move has been handled.
    void MovingTheFrameMovesTheToolWindows() {
        TolvaneFixture f;
        CMainFrame& frame = f.Frame();
        frame.NewDocument();
        const QPoint functions = frame.ScriptFuncWnd()->pos();
        const QPoint tags = frame.HtmlTagsWnd()->pos();
        frame.move(frame.pos() + QPoint(15, 25));
        QTRY_COMPARE(frame.ScriptFuncWnd()->pos(), functions + QPoint(15, 25));
        QCOMPARE(frame.HtmlTagsWnd()->pos(), tags + QPoint(15, 25));
    }

    // Button 2 closes the dialog without writing, as the missing Quarn.ini shows; only the second,
    // accepted dialog's choices reach ReadEdOptions.
    void SettingsDialogWritesAfterOkOnly() {
        TolvaneFixture f;
        CMainFrame& frame = f.Frame();
        AnswerModal([](QWidget* dialog) { Click(dialog, "2"); },
                    [&] { frame.Command(32815)->trigger(); });
        QVERIFY(!std::filesystem::exists(f.File("Quarn.ini")));

        AnswerModal(
            [](QWidget* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
                QCOMPARE(dialog->findChild<QCheckBox*>(QStringLiteral("1027"))->text(),
                         QStringLiteral("&Insert opening && closing HTML tags"));
                QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("1000"))->isChecked());
                // Clears checkbox 1007 and picks radio 1020 instead of the preselected 1000 before
                // clicking 1, so the options read back differ from the starting state.
                dialog->findChild<QCheckBox*>(QStringLiteral("1007"))->setChecked(false);
                dialog->findChild<QRadioButton*>(QStringLiteral("1020"))->setChecked(true);
                SaveScreenshot(*dialog, QStringLiteral("tolvane_settings"));
                Click(dialog, "1");
            },
            [&] { frame.Command(32815)->trigger(); });
        QCOMPARE(ReadEdOptions(f.settings), (CEdOptions{0, 1, 1, 1, 2}));
    }

    // Covers five cases. Button 2 writes nothing and shows no message. A successful encode
    // produces its message and an output that verifies. Three failures each keep the dialog open.
    // The last case is the two browse buttons.
    void EncodeCommandWritesTheCopyAndRemembersThePaths() {
        TolvaneFixture f;
        CMainFrame& frame = f.Frame();
        // The CRLF line ends are kept so VerifyEncodedScript compares against exactly the bytes
        // written here.
        f.Put("in.scp", "&html(\"a.html\"){\r\nhello\r\n}\r\n");
        f.Put("empty.scp", "");
        // Fills the dialog and clicks `button`. A dialog that stays open (a failure) must still
        // hold both paths; it is then cancelled.
        bool stayed = false;
        const auto encode = [&](const std::string& in, const std::string& out, const char* button) {
            AnswerModal(
                [&](QWidget* dialog) {
                    QCOMPARE(dialog->windowTitle(), QStringLiteral("Runtime Encode Script"));
                    auto* input = dialog->findChild<QLineEdit*>(QStringLiteral("1003"));
                    auto* output = dialog->findChild<QLineEdit*>(QStringLiteral("1004"));
                    input->setText(QString::fromStdString(in));
                    output->setText(QString::fromStdString(out));
                    Click(dialog, button);
                    // This is read right after the click: a closed dialog is hidden, while a
                    // failed encode leaves it visible.
                    stayed = dialog->isVisible();
                    if (!stayed) return;
                    QCOMPARE(input->text().toStdString(), in);
                    QCOMPARE(output->text().toStdString(), out);
                    Click(dialog, "2");
                },
                [&] { frame.Command(32800)->trigger(); });
        };
        encode(f.File("in.scp"), f.File("out.sce"), "2");
        QVERIFY(!stayed);
        QVERIFY(f.prompts.messages.empty());
        QVERIFY(!std::filesystem::exists(f.File("Quarn.ini")));

        // Button 1 runs the encode; this time one message and the output file are expected.
        encode(f.File("in.scp"), f.File("out.sce"), "1");
        QVERIFY(!stayed);
        QCOMPARE(f.prompts.messages.size(), size_t{1});
        QCOMPARE(f.prompts.messages[0].text, QStringLiteral("Script encoded OK"));
        QCOMPARE(f.prompts.messages[0].caption, QStringLiteral("Tolvane"));
        QVERIFY(f.prompts.messages[0].icon == IEdPrompts::Icon::kNone);
        // The output must verify against the very script written to in.scp.
        QCOMPARE(VerifyEncodedScript(*fixtures::ReadTextFile(f.File("out.sce")),
                                     "&html(\"a.html\"){\r\nhello\r\n}\r\n"),
                 SceEncodeResult::kOk);

        // A failure names the output file and the system's reason, and leaves the dialog open
        // with both paths; the paths are remembered all the same.
        QCOMPARE(::symlink("/dev/full", f.File("full.sce").c_str()), 0);
        const fixtures::TempDir scratch{"tolvane_encode"};
        const fixtures::UnwritableFolder unwritable = fixtures::MakeUnwritableFolder(scratch);
        // An empty reason from the fixture fails the test, with the folder's path as the message.
        QVERIFY2(!unwritable.reason.empty(), unwritable.path.c_str());
        const struct {
            std::string in, out, message;
        } failures[] = {
            {f.File("empty.scp"), f.File("empty.sce"), "Script file is empty- encoding cancelled"},
            {f.File("in.scp"), unwritable.path + "/out.sce",
             "Error opening output script file " + unwritable.path +
                 "/out.sce: " + unwritable.reason},
            {f.File("in.scp"), f.File("full.sce"),
             "Error writing output script file " + f.File("full.sce") +
                 ": No space left on device"},
        };
        // Each failure keeps the dialog open and leaves its own message last. It still stores its
        // paths, because the frame writes them before it encodes.
        for (const auto& failure : failures) {
            encode(failure.in, failure.out, "1");
            QVERIFY(stayed);
            QCOMPARE(f.prompts.messages.back().text.toStdString(), failure.message);
            QCOMPARE(ReadEncodePaths(f.settings), (CEncodePaths{failure.in, failure.out}));
        }
        // The empty-input check comes before the output is opened, so no empty.sce is ever
        // created.
        QVERIFY(!std::filesystem::exists(f.File("empty.sce")));

        // The browse buttons put the chosen path in their field.
        f.prompts.files = {QStringLiteral("/chosen/in.scp"), QStringLiteral("/chosen/out.sce")};
        // The dialog is built directly without exec, so its buttons can be clicked and its paths
        // read. The queued files come back with 1006 giving the input and 1024 the output.
        CEncodeScriptDlg dialog(ReadEncodePaths(f.settings), f.prompts);
        Click(&dialog, "1006");
        Click(&dialog, "1024");
        QCOMPARE(dialog.Paths(), (CEncodePaths{"/chosen/in.scp", "/chosen/out.sce"}));
        dialog.show();
        SaveScreenshot(dialog, QStringLiteral("tolvane_encode"));
    }

    // Command 32813 starts kestrel through the fake launcher. With fail set, Launch reports
    // failure and the frame shows a stop message instead.
    void ScriptWizardStartsKestrel() {
        TolvaneFixture f;
        CMainFrame& frame = f.Frame();
        frame.Command(32813)->trigger();
        QCOMPARE(f.launcher.launched.size(), size_t{1});
        QCOMPARE(f.launcher.launched[0].program, std::string("kestrel"));
        QVERIFY(f.prompts.messages.empty());
        f.launcher.fail = true;
        frame.Command(32813)->trigger();
        QCOMPARE(f.prompts.messages.size(), size_t{1});
        QCOMPARE(f.prompts.messages[0].text, QStringLiteral("Unable to run utility."));
        QVERIFY(f.prompts.messages[0].icon == IEdPrompts::Icon::kStop);
    }

    void CaptionFollowsTheActiveDocument() {
        TolvaneFixture f;
        // With maximizeclient 0, documents open as normal subwindows, so the caption reads
        // "Tolvane - name". Maximising one switches to the bracketed form, and restoring it brings
        // the plain form back.
        QVERIFY(f.settings.WriteInt("tolvane", "maximizeclient", 0));
        f.Put("one.scp", "1");
        f.Put("two.scp", "2");
        CMainFrame& frame = f.Frame();
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tolvane"));
        CEdView* one = frame.OpenDocument(QString::fromStdString(f.File("one.scp")));
        QVERIFY(one);
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tolvane - one.scp"));
        QVERIFY(frame.OpenDocument(QString::fromStdString(f.File("two.scp"))));
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tolvane - two.scp"));
        QMdiSubWindow* first = frame.MdiArea()->subWindowList().first();
        frame.MdiArea()->setActiveSubWindow(first);
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tolvane - one.scp"));
        first->showMaximized();
        QVERIFY(!frame.windowTitle().contains(QStringLiteral("Tolvane - one.scp")));
        QVERIFY(frame.windowTitle().contains(QStringLiteral("[one.scp")));
        first->showNormal();
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tolvane - one.scp"));
        // Once every subwindow is closed, the caption drops back to the bare program name.
        for (QMdiSubWindow* child : frame.MdiArea()->subWindowList())
            child->close();
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tolvane"));
    }

    // A maximised document names itself in the caption with its own unsaved state, also when it
    // comes back after another document closes.
    void TheCaptionShowsTheActiveDocumentsOwnState() {
        // maximizeclient is not seeded here, and the bracketed captions show the documents open
        // maximised.
        TolvaneFixture f;
        f.Put("ro.scp", "r");
        f.Put("other.scp", "o");
        CMainFrame& frame = f.Frame();
        CEdView* ro = frame.OpenDocument(QString::fromStdString(f.File("ro.scp")));
        QVERIFY(ro);
        // An edit marks the document modified, which adds the star after its name.
        ro->insertPlainText(QStringLiteral("x"));
        QTRY_COMPARE(frame.windowHandle()->title(), QStringLiteral("Tolvane - [ro.scp*]"));
        CEdView* other = frame.OpenDocument(QString::fromStdString(f.File("other.scp")));
        QVERIFY(other);
        QTRY_COMPARE(frame.windowHandle()->title(), QStringLiteral("Tolvane - [other.scp]"));
        frame.MdiArea()->setActiveSubWindow(frame.MdiArea()->subWindowList().first());
        QTRY_COMPARE(frame.windowHandle()->title(), QStringLiteral("Tolvane - [ro.scp*]"));
        frame.MdiArea()->setActiveSubWindow(frame.MdiArea()->subWindowList().last());
        QTRY_COMPARE(frame.windowHandle()->title(), QStringLiteral("Tolvane - [other.scp]"));
        // Closing the active document leaves ro.scp active, and the caption shows ro's own star
        // rather than the closed document's state.
        frame.MdiArea()->activeSubWindow()->close();
        QTRY_COMPARE(frame.windowHandle()->title(), QStringLiteral("Tolvane - [ro.scp*]"));
        // Saving clears the modified state and with it the star.
        QVERIFY(frame.SaveDocument(ro, false));
        QTRY_COMPARE(frame.windowHandle()->title(), QStringLiteral("Tolvane - [ro.scp]"));
        // A modified document closing leaves the unmodified one's name without a star.
        QVERIFY(frame.OpenDocument(QString::fromStdString(f.File("other.scp"))));
        frame.ActiveView()->insertPlainText(QStringLiteral("y"));
        QTRY_COMPARE(frame.windowHandle()->title(), QStringLiteral("Tolvane - [other.scp*]"));
        // Queues the answer to the save prompt, so closing the modified other.scp discards its
        // edit instead of waiting for a reply.
        f.prompts.saveAnswers = {IEdPrompts::SaveAnswer::kDiscard};
        frame.MdiArea()->activeSubWindow()->close();
        QTRY_COMPARE(frame.windowHandle()->title(), QStringLiteral("Tolvane - [ro.scp]"));
    }

    // A script named on the command line is opened before the frame shows, maximised or not.
    void CaptionNamesTheScriptOfTheCommandLine() {
        // Runs once maximised and once not, each with a fresh fixture; f.Start is given the script
        // path as its command-line arguments.
        for (const int maximized : {1, 0}) {
            TolvaneFixture f;
            QVERIFY(f.settings.WriteInt("tolvane", "maximizeclient", maximized));
            f.Put("x.scp", "&html(\"x.html\"){\r\n}\r\n");
            CMainFrame& frame = f.Start({QString::fromStdString(f.File("x.scp"))});
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            QCOMPARE(frame.windowHandle()->title(), maximized ? QStringLiteral("Tolvane - [x.scp]")
                                                              : QStringLiteral("Tolvane - x.scp"));
            // The active subwindow's maximised state must match the seeded setting as well as the
            // caption.
            QCOMPARE(frame.MdiArea()->activeSubWindow()->isMaximized(), maximized == 1);
        }
    }

    void LockPanesFollowTheKeyboard() {
        TolvaneFixture f;
        CMainFrame& frame = f.Frame();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Offscreen there is no keyboard to read: the panes stay empty.
        QCOMPARE(PaneTexts(frame), QStringList({"", "", ""}));

        // In order after the message area, each wide enough for its text, pane 101 last.
        QList<QWidget*> panes;
        for (const char* name : {"CAP", "NUM", "SCRL", "101"})
            panes << frame.statusBar()->findChild<QLabel*>(QString::fromLatin1(name));
        // Panes 0 to 2 must each fit their own name, the text shown when the lock is on, and must
        // end before the next pane begins; the last comparison is with pane 101.
        for (int i = 0; i < 3; ++i) {
            auto* pane = static_cast<QLabel*>(panes[i]);
            QVERIFY(pane->contentsRect().width() >=
                    pane->fontMetrics().horizontalAdvance(pane->objectName()));
            QVERIFY(panes[i]->geometry().right() < panes[i + 1]->geometry().left());
        }

        std::optional<platform::KeyboardLocks> locks = platform::KeyboardLocks{true, false, true};
        // The reader sees `locks` by reference, so the assignments below reach the panes without a
        // new reader. The plain QCOMPARE right after shows that SetReader updates the panes at
        // once.
        frame.LockPanes()->SetReader(std::make_unique<CFakeLockReader>(locks));
        QCOMPARE(PaneTexts(frame), QStringList({"CAP", "", "SCRL"}));
        const QList<int> widths{panes[0]->width(), panes[1]->width(), panes[2]->width()};

        // Changed while the program runs, as by a key pressed in another program.
        locks = platform::KeyboardLocks{true, true, false};
        QTRY_COMPARE(PaneTexts(frame), QStringList({"CAP", "NUM", ""}));
        // Changing the texts must leave every pane's width as it was.
        QCOMPARE(QList<int>({panes[0]->width(), panes[1]->width(), panes[2]->width()}), widths);
        frame.NewDocument();
        // The wait lets the new document's layout settle before the status bar is grabbed.
        QTest::qWait(50);
        SaveScreenshot(*frame.statusBar(), QStringLiteral("tolvane_status_bar"));

        // The keyboard can no longer be read: nothing is shown rather than an old state.
        locks.reset();
        QTRY_COMPARE(PaneTexts(frame), QStringList({"", "", ""}));
    }

    // Seeds a frame placement with normal subwindows, opens a script and an include file, tiles
    // them and adds a preview page. It saves a composite picture only when a screenshot directory
    // is set.
    void ScreenshotWithTwoDocuments() {
        TolvaneFixture f;
        QVERIFY(f.settings.WriteInt("tolvane", "windowx2", 200));
        QVERIFY(f.settings.WriteInt("tolvane", "windowy2", 80));
        QVERIFY(f.settings.WriteInt("tolvane", "windowx1", 760));
        QVERIFY(f.settings.WriteInt("tolvane", "windowy1", 520));
        QVERIFY(f.settings.WriteInt("tolvane", "maximizeclient", 0));
        f.Put("Script1.scp",
              "&datasource(\"Driver=SQLite3;Database=shop.db\")\r\n"
              "&html(\"index.html\"){\r\n<TABLE>\r\n\t&foreachrow(\"SELECT name FROM "
              "items\"){\r\n\t\t<TR><TD>?name?</TD></TR>\r\n\t}\r\n</TABLE>\r\n}\r\n");
        f.Put("footer.inc", "<footer>\r\n\t<P>&format(\"%d\",?count?) items</P>\r\n</footer>\r\n");
        CMainFrame& frame = f.Frame();
        QVERIFY(frame.OpenDocument(QString::fromStdString(f.File("Script1.scp"))));
        QVERIFY(frame.OpenDocument(QString::fromStdString(f.File("footer.inc"))));
        frame.MdiArea()->tileSubWindows();
        frame.PreviewSelector()->addItem(QStringLiteral("index.html"));
        QCOMPARE(frame.MdiArea()->subWindowList().size(), 2);
        QVERIFY(frame.ScriptFuncWnd()->isVisible());
        QTest::qWait(50);
        const std::string dir = fixtures::ScreenshotDir();
        // An empty ScreenshotDir means no picture is saved; the other checks still run.
        if (!dir.empty())
            QVERIFY(GrabWithToolWindows(frame).save(QString::fromStdString(dir) +
                                                    "/tolvane_main_frame.png"));
        // Opening a file again activates its window.
        QVERIFY(frame.OpenDocument(QString::fromStdString(f.File("Script1.scp"))));
        // There are still two subwindows and Script1.scp is active, so no second copy was opened.
        QCOMPARE(frame.MdiArea()->subWindowList().size(), 2);
        QCOMPARE(frame.ActiveView()->Title(), QStringLiteral("Script1.scp"));
    }
};

QUARN_QT_TEST(UiEditorFrameTest)
#include "editor_frame_test.moc"
