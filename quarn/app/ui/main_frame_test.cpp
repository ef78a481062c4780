/*
 * Qt tests that drive a whole CMainFrame through WindowFixture. They cover the commands and
 * selector as built, frame notifications posted to the window's queue, scripts dropped or run on
 * the task thread with real dialogs, and an upload to a local FTP fixture that is cancelled. They
 * also cover the project lock the window never waits for, exit, the tray and the splash. Jobs run
 * on another thread, so results are awaited with QTRY macros, mostly with 20-second limits. Panes
 * and the selector are found by their numeric object names.
 */
#include "quarn/app/ui/main_frame.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "quarn/app/ui/frame_commands.h"
#include "quarn/app/ui/progress_dlg.h"
#include "quarn/app/ui/qt_prompter.h"
#include "quarn/app/ui/quarn_view.h"
#include "quarn/app/ui/splash_dlg.h"
#include "quarn/app/ui/ui_test_support.h"
#include "quarn/app/upload.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "quarn/services/settings.h"
#include "tests/fixtures/caption_fit.h"
#include "tests/fixtures/ftp_server.h"
#include "tests/fixtures/qt_test_registry.h"

namespace {

using namespace frame_command;

// The last log line a script run leaves when it finishes normally.
constexpr const char* kComplete = "Script execution complete.";

// Returns the first match in topLevelWidgets order: either a top-level widget of type T with that
// name, or a named descendant of one. Returns null when there is none. Script dialogs open as
// their own windows, hence the search from the top.
template <typename T>
T* Find(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(top); found && top->objectName() == name) return found;
        if (auto* found = top->findChild<T*>(name)) return found;
    }
    return nullptr;
}

// Text of the status pane named by `id`; the pane must exist.
QString Pane(const CMainFrame& frame, int id) {
    return frame.findChild<QLabel*>(QString::number(id))->text();
}

}  // namespace

class UiMainFrameTest : public QObject {
    Q_OBJECT
private slots:
    void EveryCommandHasItsIdTextAndShortcut() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        for (const FrameCommand& command : FrameCommands()) {
            if (command.id == kProjectCombo) continue;
            QAction* action = quarn.frame->Command(command.id);
            QVERIFY2(action != nullptr, qPrintable(QString::number(command.id)));
            // Each action's enabled state as built matches its table entry: disabled only for
            // kNever.
            QCOMPARE(action->isEnabled(), command.enable != CommandEnable::kNever);
        }
        QCOMPARE(quarn.frame->Command(kPublish)->shortcut(), QKeySequence("Ctrl+P"));
        QCOMPARE(quarn.frame->Command(kPublish)->statusTip(), QString("Publish project"));
        QCOMPARE(quarn.frame->Command(kOpenRunScript)->shortcut(), QKeySequence("Ctrl+Shift+R"));
        auto* combo = quarn.frame->findChild<QComboBox*>(QString::number(kProjectCombo));
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentText(), QString("default"));
        // 59142 is kBusyPaneId; a fresh window is idle.
        QCOMPARE(Pane(*quarn.frame, 59142), QString("IDLE"));
        SaveScreenshot(*quarn.frame, "main_window_idle");
    }

    void AJobsStatusLinesReachTheLogInPostingOrder() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        quarn.frame->resize(600, 1400);
        std::string script;
        // Forty print commands in one script, so that ordering across many queued status messages
        // can be checked.
        for (int i = 0; i < 40; ++i)
            script += "&print(\"line " + std::to_string(i) + "\")";
        quarn.PutFile(quarn.ProjectDir("default") + "/lines.scp", script);
        // Dropped on the window, as a person does.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(
            QString::fromStdString(quarn.ProjectDir("default") + "/lines.scp"))});
        // Sent synchronously, as a real drag-and-drop would arrive: the enter must be accepted
        // before the drop is delivered.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(quarn.frame.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(quarn.frame.get(), &drop);
        QTRY_COMPARE_WITH_TIMEOUT(quarn.LastLine(), QString(kComplete), 20000);
        QVERIFY(quarn.WaitUntilIdle());
        const QStringList& lines = quarn.frame->View()->Lines();
        const qsizetype first = lines.indexOf("line 0");
        QVERIFY(first >= 0);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(lines.at(first + i), QString("line %1").arg(i));
    }

    void FrameNotificationsChangeTheWindow() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        const auto post = [&](unsigned code) {
            quarn.queue.Post(WM_FRAMENOTIFY, code, 0);
            // Processing events runs the drain queued by the wake-up, so every check right after a
            // post sees its effect.
            QCoreApplication::processEvents();
        };
        post(FRAME_BUSY);
        QCOMPARE(Pane(frame, 59142), QString("BUSY"));
        QVERIFY(!frame.Command(kPublish)->isEnabled());
        // Cancel stays usable while busy, unlike Publish.
        QVERIFY(frame.Command(kCancel)->isEnabled());
        post(FRAME_PROGRESS_OPEN);
        QVERIFY(frame.ProgressDlg() != nullptr);
        QVERIFY(frame.ProgressDlg()->isVisible());
        g_nProgressPos = 40;
        g_szProgressText.Set("Uploading file 3 of 5  (x.html)");
        post(FRAME_PROGRESS_UPDATE);
        QCOMPARE(frame.ProgressDlg()->Position(), 40);
        QCOMPARE(frame.ProgressDlg()->windowTitle(), QString("Uploading file 3 of 5  (x.html)"));
        // A long upload's caption shows whole, not as "Uploading file 19... 00 (p1966.html)".
        g_szProgressText.Set("Uploading file 19 of 6000  (p1966.html)");
        post(FRAME_PROGRESS_UPDATE);
        QCOMPARE(fixtures::CaptionCutProblem(*frame.ProgressDlg()), QString());
        SaveScreenshot(frame, "main_window_busy");
        SaveScreenshot(*frame.ProgressDlg(), "progress_window");
        post(FRAME_PROGRESS_CLOSE);
        QCOMPARE(frame.ProgressDlg(), nullptr);
        post(FRAME_ERROR);
        post(FRAME_IDLE);
        // 59143 is kErrorPaneId; the error mark survives the return to idle.
        QCOMPARE(Pane(frame, 59143), QString(" ! "));
        QVERIFY(frame.Command(kPublish)->isEnabled());
        SaveScreenshot(frame, "main_window_error");
        frame.Command(kClearError)->trigger();
        QCOMPARE(Pane(frame, 59143), QString("   "));
        QCOMPARE(g_settings.GetGlobal(global_key::erstat), std::string("   "));
        post(FRAME_CLEAR_VIEW);
        QVERIFY(frame.View()->Lines().isEmpty());
        g_szPendingProject.Set("SHOP");
        post(FRAME_SELECT_PROJECT);
        // Shows the pending name matched without regard to case.
        QCOMPARE(frame.findChild<QComboBox*>("32832")->currentText(), QString("shop"));
        // Without a tray the window is minimised, never lost.
        quarn.tray.available = false;
        post(FRAME_HIDE_TO_TRAY);
        QVERIFY(frame.isMinimized());
        // An unknown code must be ignored without side effects.
        post(99);
    }

    void EscInTheLogCancelsARunningScript() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CQtPrompter prompter(quarn.frame.get());
        const CScopedPrompter install(prompter);
        quarn.PutFile(quarn.ProjectDir("default") + "/wait.scp",
                      "&print(\"started\")&msgbox(\"Go on\")&if(1==1){&print(\"not reached\")}");
        quarn.frame->RunDroppedFile(quarn.ProjectDir("default") + "/wait.scp");
        QTRY_VERIFY_WITH_TIMEOUT(Find<QMessageBox>("messagebox") != nullptr, 20000);
        QTest::keyClick(quarn.frame->View(), Qt::Key_Escape);
        QVERIFY(g_bCancelRequested);
        // Dismissing the box lets the script carry on, find the cancel request, and stop before
        // "not reached".
        QTest::mouseClick(Find<QPushButton>("1"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(quarn.LastLine(), QString("Script execution terminated by user."),
                                  20000);
        QVERIFY(!quarn.frame->View()->Lines().contains("not reached"));
        QVERIFY(quarn.WaitUntilIdle());
    }

    void AScriptsQuestionsAreAnsweredInRealDialogs() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CQtPrompter prompter(quarn.frame.get());
        const CScopedPrompter install(prompter);
        quarn.PutFile(quarn.ProjectDir("default") + "/ask.scp",
                      "&defvar(?a?)&defvar(?b?)&msgbox(?a?,\"Go on\\?\",yesno+iconquestion)"
                      "&input(?b?,\"Your name:\")&print(\"?a? ?b?\")");
        quarn.frame->RunDroppedFile(quarn.ProjectDir("default") + "/ask.scp");
        QTRY_VERIFY_WITH_TIMEOUT(Find<QMessageBox>("messagebox") != nullptr, 20000);
        QMessageBox* box = Find<QMessageBox>("messagebox");
        QCOMPARE(box->text(), QString("Go on?"));
        QCOMPARE(box->windowTitle(), QString("Quarn Pro"));
        SaveScreenshot(*box, "script_message_box");
        // Button "6" is Yes, the answer the script stores in ?a?. With "Zoë" typed into the input,
        // the print gives "6 Zoë".
        QTest::mouseClick(box->findChild<QPushButton*>("6"), Qt::LeftButton);

        QTRY_VERIFY2_WITH_TIMEOUT(Find<QInputDialog>("input") != nullptr,
                                  qPrintable(quarn.frame->View()->Lines().join('|')), 20000);
        QInputDialog* input = Find<QInputDialog>("input");
        QCOMPARE(input->labelText(), QString("Your name:"));
        auto* line = input->findChild<QLineEdit*>();
        line->clear();
        QTest::keyClicks(line, "Zo");
        line->insert("ë");  // QTest types ASCII only
        SaveScreenshot(*input, "script_input_dialog");
        QTest::keyClick(line, Qt::Key_Return);

        QTRY_COMPARE_WITH_TIMEOUT(quarn.LastLine(), QString(kComplete), 20000);
        QVERIFY(quarn.frame->View()->Lines().contains(QString("6 Zoë")));
        QVERIFY(quarn.WaitUntilIdle());
    }

    void AClosedPrompterAnswersWithoutADialog() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        auto prompter = std::make_unique<CQtPrompter>(quarn.frame.get());
        const CScopedPrompter install(*prompter);
        quarn.PutFile(quarn.ProjectDir("default") + "/ask.scp",
                      "&defvar(?a?)&msgbox(?a?,\"Sure\\?\",yesno+256)&print(\"?a?\")");
        quarn.frame->RunDroppedFile(quarn.ProjectDir("default") + "/ask.scp");
        QTRY_VERIFY_WITH_TIMEOUT(Find<QMessageBox>("messagebox") != nullptr, 20000);
        // The program ends while the question is open: the default button answers.
        prompter->Close();
        QTRY_COMPARE_WITH_TIMEOUT(quarn.LastLine(), QString(kComplete), 20000);
        QVERIFY(quarn.frame->View()->Lines().contains("7"));
        QVERIFY(quarn.WaitUntilIdle());
    }

    void TheProgressWindowCountsAnUploadAndCancelStopsIt() {
        // Slow enough that the second file is still on its way when Cancel is pressed.
        fixtures::FtpServer::Options options;
        // Slows the server down so the 16 MiB second file is still being sent when Cancel is
        // clicked.
        options.readLimit = 256 * 1024;
        fixtures::FtpServer server(options);
        if (!server.IsRunning()) QSKIP(server.FailureReason().c_str());
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        const std::string dir = quarn.ProjectDir("default");
        UploadTo(server, "default");
        quarn.PutFile(dir + "/html/a.html", "first");
        quarn.PutFile(dir + "/html/b.html", std::string(16 << 20, 'x'));
        // The output log lists the two files that Upload All Output sends, in that order.
        quarn.PutFile(dir + "/htmlgen.log", "a.html\r\nb.html\r\n");

        quarn.frame->Command(kUploadAllOutput)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            quarn.frame->ProgressDlg() != nullptr &&
                quarn.frame->ProgressDlg()->windowTitle() == "Uploading file 2 of 2  (b.html)",
            20000);
        CProgressDlg* progress = quarn.frame->ProgressDlg();
        // The position while the second of the two files is under way.
        QCOMPARE(progress->Position(), 50);
        // The progress window's button named "2" must raise the cancel flag.
        QTest::mouseClick(progress->findChild<QPushButton*>("2"), Qt::LeftButton);
        QVERIFY(g_bCancelRequested);
        QTRY_VERIFY_WITH_TIMEOUT(quarn.frame->ProgressDlg() == nullptr, 20000);
        QVERIFY(quarn.WaitUntilIdle());
        QCOMPARE(quarn.LastLine(), QString("ERROR 31- upload cancelled by user."));
        QCOMPARE(Pane(*quarn.frame, 59143), QString(" ! "));
        // The first file, finished before the cancel, arrived whole on the server.
        QCOMPARE(fixtures::ReadTextFile(server.RootFile("a.html")).value_or(""),
                 std::string("first"));
    }

    void TheWindowNeverWaitsForTheProjectLock() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        // A job that holds the project and has not yet said it is busy.
        ProjectLockHolder job;
        // A file answer is queued, so a file dialog opened by mistake would return at once; the
        // count proves none opened.
        quarn.dialogs.files.push_back(QString("x.scp"));
        frame.Command(kOpenRunScript)->trigger();
        QCOMPARE(quarn.dialogs.fileDialogs, 0);
        auto* combo = frame.findChild<QComboBox*>("32832");
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        // The refused switch puts the selector back on the active project, which is unchanged.
        QCOMPARE(combo->currentText(), QString("default"));
        QCOMPARE(g_strProject.Get(), std::string("default"));
        job.Release();

        // Free again: the switch goes through.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(g_strProject.Get(), std::string("shop"));
        // A successful switch also records the new project as defprofile in the global settings.
        QCOMPARE(g_settings.GetGlobal(global_key::defprofile), std::string("shop"));
    }

    void ExitAsksWhileBusyAndSavesThePlacement() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        quarn.queue.Post(WM_FRAMENOTIFY, FRAME_BUSY, 0);
        QTRY_VERIFY(!frame.IsIdle());
        // Enter: the default answer, No.
        quarn.dialogs.buttons.clear();
        frame.Command(kExit)->trigger();
        QVERIFY(frame.isVisible());
        QCOMPARE(quarn.dialogs.asked.back().text,
                 QString("Quarn Pro is busy. Are you sure you want to quit?"));
        QCOMPARE(DefaultButton(quarn.dialogs.asked.back().type), 7);
        frame.resize(520, 400);
        quarn.dialogs.buttons = {6};  // Yes
        frame.Command(kExit)->trigger();
        QVERIFY(!frame.isVisible());
        // Exit saved the size set just before it.
        QCOMPARE(g_settings.GetGlobal(global_key::windowx), 520);
        QCOMPARE(g_settings.GetGlobal(global_key::windowy), 400);
        QVERIFY(
            !g_settings.File().GetString(CMainFrame::BarStateSection(), "barstate", "").empty());
        quarn.queue.Post(WM_FRAMENOTIFY, FRAME_IDLE, 0);
    }

    void TheTrayHoldsTheHiddenWindowAndGivesItBack() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        QVERIFY(quarn.tray.shown);
        QCOMPARE(quarn.tray.tip, QString("Quarn Pro"));
        QCOMPARE(quarn.tray.menu, frame.TrayMenu());
        QStringList entries;
        for (const QAction* action : frame.TrayMenu()->actions())
            entries << (action->isSeparator() ? "-" : action->objectName());
        // The Restore entry, which has no object name, comes first. Then come a separator, the
        // three job commands in CreateTray's order, another separator and Exit.
        QCOMPARE(entries, QStringList({"", "-", "32780", "32782", "32813", "-", "32792"}));

        // Double click and the menu's first entry each bring the hidden window back.
        const std::function<void()> restores[] = {
            quarn.tray.doubleClick, [&] { frame.TrayMenu()->actions().front()->trigger(); }};
        for (const std::function<void()>& restore : restores) {
            quarn.queue.Post(WM_FRAMENOTIFY, FRAME_HIDE_TO_TRAY, 0);
            QTRY_VERIFY(frame.isHidden());
            // A tray is available here, so the window is hidden rather than minimised.
            QVERIFY(!frame.isMinimized());
            restore();
            QVERIFY(frame.isVisible());
        }
        // A double click on the icon of a shown window leaves it as it is.
        quarn.tray.doubleClick();
        QVERIFY(frame.isVisible());

        frame.TrayMenu()->adjustSize();
        SaveScreenshot(*frame.TrayMenu(), "tray_menu");
        // An idle window exits without a question, and the exit hides the tray icon.
        QVERIFY(frame.ExitProgram());
        QVERIFY(!quarn.tray.shown);
    }

    void TheSplashShowsAndGoes() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        quarn.frame->ShowSplash(200);
        QVERIFY(quarn.frame->Splash() != nullptr);
        QCOMPARE(quarn.frame->Splash()->size(), QSize(400, 273));
        SaveScreenshot(*quarn.frame->Splash(), "splash");
        // The splash deletes itself after 200 ms, and the QPointer then reads null.
        QTRY_VERIFY(quarn.frame->Splash() == nullptr);
    }
};

QUARN_QT_TEST(UiMainFrameTest)
#include "main_frame_test.moc"
