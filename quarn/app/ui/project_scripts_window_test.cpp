// The Project Scripts window of a running quarn: listing and refreshing, running a script on the
// real task thread, editing through the launcher, deleting after the question, following the main
// window, and its placement kept across a restart.

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "quarn/app/ui/frame_commands.h"
#include "quarn/app/ui/main_frame.h"
#include "quarn/app/ui/project_scripts_dlg.h"
#include "quarn/app/ui/quarn_view.h"
#include "quarn/app/ui/ui_test_support.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "tests/fixtures/caption_fit.h"
#include "tests/fixtures/qt_test_registry.h"

namespace {

namespace fs = std::filesystem;

// These are the answer and type values the recording dialogs store. kError and kYesNoWarning match
// the dialog's own constants.
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kError = 16;
constexpr int kYesNoWarning = 4 | 48;

// Records the jobs a window posts instead of running them.
class CRecordingPoster : public ITaskPoster {
public:
    // Jobs are kept in order of posting, so jobs[0] is the first Run.
    std::vector<TaskJob> jobs;
    void PostJob(TaskJob job) override { jobs.push_back(std::move(job)); }
};

QListWidget* List(const CProjectScriptsDlg& window) {
    // "1011" is the list's object name, kListId in the dialog.
    return window.findChild<QListWidget*>("1011");
}

QStringList Names(const CProjectScriptsDlg& window) {
    QStringList names;
    for (int i = 0; i < List(window)->count(); ++i)
        names << List(window)->item(i)->text();
    return names;
}

void Select(const CProjectScriptsDlg& window, const QString& name) {
    // The name must match exactly one item. Because this helper returns void, a failed QCOMPARE
    // ends only this helper; the calling test then fails at its own next check.
    const QList<QListWidgetItem*> found = List(window)->findItems(name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    List(window)->setCurrentItem(found.front());
}

void Choose(CProjectScriptsDlg& window, int id) {
    // The action is found by its command id as object name and triggered directly, the same path a
    // menu click takes.
    window.findChild<QAction*>(QString::number(id))->trigger();
}

}  // namespace

class UiProjectScriptsTest : public QObject {
    Q_OBJECT
private slots:
    void ListsRefreshesAndFollowsTheProject() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        const std::string dir = quarn.ProjectDir("default");
        quarn.PutFile(dir + "/b.scp", "");
        quarn.PutFile(dir + "/A.scp", "");
        quarn.PutFile(dir + "/notes.txt", "");
        CProjectScriptsDlg& window = *quarn.frame->ScriptsWindow();
        QCOMPARE(window.objectName(), QString("183"));
        QCOMPARE(window.windowTitle(), QString("Project Scripts"));
        QCOMPARE(List(window)->toolTip(),
                 QString("Right-click to edit script, double-click to run"));
        QVERIFY(window.isVisible());
        QVERIFY(Names(window).isEmpty());  // listed when the window was made
        // 32851 is Refresh. The result shows that only .scp files are listed, so notes.txt is left
        // out, and that they appear in the order A.scp, b.scp.
        Choose(window, 32851);
        QCOMPARE(Names(window), QStringList({"A.scp", "b.scp"}));
        quarn.PutFile(dir + "/c.scp", "");
        Choose(window, 32851);
        QCOMPARE(Names(window), QStringList({"A.scp", "b.scp", "c.scp"}));
        SaveScreenshot(window, "project_scripts_window");

        // Another project, and another script directory.
        fs::create_directories(quarn.ProjectDir("shop") + "/scripts");
        quarn.PutFile(quarn.ProjectDir("shop") + "/scripts/shop.scp", "");
        // The setting's value carries a leading space, and the switch is still expected to list
        // shop/scripts.
        g_settings.Set("shop", project_key::pscriptdir, " scripts");
        auto* combo = quarn.frame->findChild<QComboBox*>("32832");
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the
        // test emits it to take the main window's project-switch path.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(Names(window), QStringList({"shop.scp"}));

        // The list takes no commands while a job runs.
        quarn.queue.Post(WM_FRAMENOTIFY, FRAME_BUSY, 0);
        QTRY_VERIFY(!List(window)->isEnabled());
        quarn.queue.Post(WM_FRAMENOTIFY, FRAME_IDLE, 0);
        QTRY_VERIFY(List(window)->isEnabled());
    }

    void RunPostsTheSelectedScript() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        const std::string dir = quarn.ProjectDir("default");
        quarn.PutFile(dir + "/hello.scp", "&print(\"hello from the list\")");
        CProjectScriptsDlg& window = *quarn.frame->ScriptsWindow();
        window.RefreshList();
        Select(window, "hello.scp");
        QListWidgetItem* item = List(window)->currentItem();
        // A double click runs it, as Run does.
        emit List(window)->itemDoubleClicked(item);
        // The script runs on the real task thread. Its printed line and the completion line reach
        // the view asynchronously, so the test waits up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(quarn.LastLine(), QString("Script execution complete."), 20000);
        QVERIFY(quarn.frame->View()->Lines().contains("hello from the list"));
        QVERIFY(quarn.WaitUntilIdle());

        // What Run posts, with nothing selected and with a path past the limit.
        CRecordingPoster poster;
        // A second window with no owner and a recording poster, so Run's jobs are captured instead
        // of executed.
        CProjectScriptsDlg alone(nullptr, poster, quarn.dialogs, quarn.launcher);
        Select(alone, "hello.scp");
        Choose(alone, 32848);
        List(alone)->clearSelection();
        Choose(alone, 32848);
        // Two jobs: one with hello.scp selected and one with nothing selected. The second shows
        // that Run does not stop on an empty selection.
        QCOMPARE(poster.jobs.size(), size_t{2});
        QCOMPARE(poster.jobs[0].code, unsigned{TASK_RUN_SCRIPT});
        QCOMPARE(poster.jobs[0].scriptPath, dir + "/hello.scp");
        QCOMPARE(poster.jobs[0].requester, kNoRequester);
        // With an empty name, the posted path is the script directory itself.
        QCOMPARE(poster.jobs[1].scriptPath, dir);

        // The full path is always 265 characters, whatever dir's length. For example, a
        // 40-character dir gives 220 x's plus ".scp", and 40 + 1 + 224 = 265. The test expects
        // that to exceed Run's limit.
        const std::string longName = std::string(260 - dir.size(), 'x') + ".scp";
        quarn.PutFile(dir + "/" + longName, "");
        alone.RefreshList();
        Select(alone, QString::fromStdString(longName));
        quarn.dialogs.asked.clear();
        Choose(alone, 32848);
        // No third job was posted; the only effect is the error box checked below.
        QCOMPARE(poster.jobs.size(), size_t{2});
        QCOMPARE(quarn.dialogs.asked.size(), size_t{1});
        QCOMPARE(quarn.dialogs.asked[0].text,
                 QString::fromStdString("ERROR 66- the script file " + dir + "/" + longName +
                                        " could not be opened."));
        QCOMPARE(quarn.dialogs.asked[0].type, kError);
    }

    void EditStartsTheEditorInTheScriptDirectory() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        const std::string dir = quarn.ProjectDir("default") + "/scripts";
        g_settings.Set("default", project_key::pscriptdir, "scripts");
        fs::create_directories(dir);
        quarn.PutFile(dir + "/my page.scp", "");
        CProjectScriptsDlg& window = *quarn.frame->ScriptsWindow();
        window.RefreshList();
        Select(window, "my page.scp");
        Choose(window, 32849);
        // The editor gets the script's full path as its single argument, and the script directory
        // as its working directory, even though the name contains a space.
        QVERIFY(quarn.launcher.launched ==
                std::vector<LaunchCommand>({{"tolvane", {dir + "/my page.scp"}, dir}}));

        // While a job holds the project nothing happens.
        {
            // While the holder lives, the project lock is taken, as by a running job. Edit's
            // try-lock fails, so no second launch is recorded.
            ProjectLockHolder job;
            Choose(window, 32849);
        }
        QCOMPARE(quarn.launcher.launched.size(), size_t{1});

        // The launcher reports failure on the next start, which makes Edit show message 37, naming
        // the program it tried.
        quarn.launcher.fail = true;
        quarn.dialogs.asked.clear();
        Choose(window, 32849);
        QCOMPARE(quarn.dialogs.asked.size(), size_t{1});
        QCOMPARE(quarn.dialogs.asked[0].text,
                 QString("ERROR 37- unable to run text editor \"%1\". Check Script editor under "
                         "Helper Applications in Program Settings.")
                     .arg(quarn.launcher.launched[0].program.c_str()));
        QCOMPARE(quarn.dialogs.asked[0].type, kError);
    }

    void DeleteAsksFirstAndNeedsASelection() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        const std::string dir = quarn.ProjectDir("default");
        quarn.PutFile(dir + "/a.scp", "");
        quarn.PutFile(dir + "/b.scp", "");
        CProjectScriptsDlg& window = *quarn.frame->ScriptsWindow();
        window.RefreshList();
        quarn.dialogs.asked.clear();
        // 32850 is Delete.
        Choose(window, 32850);  // nothing selected: no question, nothing removed
        QVERIFY(quarn.dialogs.asked.empty());
        // The project directory is still there after a Delete with nothing selected.
        QVERIFY(fs::is_directory(dir));

        Select(window, "a.scp");
        // The recording dialogs answer No to the next question.
        quarn.dialogs.buttons = {kNo};
        Choose(window, 32850);
        QCOMPARE(quarn.dialogs.asked.size(), size_t{1});
        QCOMPARE(quarn.dialogs.asked[0].text,
                 QString("Are you sure you want to permanently delete the script file?"));
        QCOMPARE(quarn.dialogs.asked[0].type, kYesNoWarning);
        QVERIFY(fs::exists(dir + "/a.scp"));

        quarn.dialogs.buttons = {kYes};
        Choose(window, 32850);
        QVERIFY(!fs::exists(dir + "/a.scp"));
        // Delete refreshes the list itself, so no Refresh is needed before checking.
        QCOMPARE(Names(window), QStringList({"b.scp"}));
    }

    void PlacementAndShownStateSurviveARestart() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        CProjectScriptsDlg& window = *frame.ScriptsWindow();
        // The show/hide toggle starts checked because the window starts shown.
        QAction* toggle = frame.Command(frame_command::kShowScripts);
        QVERIFY(toggle->isEnabled());
        QVERIFY(toggle->isChecked());
        // With nothing saved it stands beside the main window (but on the screen), as wide as its
        // caption needs.
        const int width = std::max(120, window.minimumWidth());
        // With nothing saved, the window sits 4 pixels left of the main window and is clamped to
        // 0. For example, a frame at x=300 with width 120 gives 176, while a frame at x=50 would
        // give -74, clamped to 0.
        QCOMPARE(window.pos(), QPoint(std::max(0, frame.x() - width - 4), frame.y()));
        QCOMPARE(window.size(), QSize(width, 222));
        QCOMPARE(fixtures::CaptionCutProblem(window), QString());

        // It follows the main window.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QPoint before = window.pos();
        const QPoint frameBefore = frame.geometry().topLeft();
        frame.move(frame.pos() + QPoint(30, 40));
        QTRY_VERIFY(frame.geometry().topLeft() != frameBefore);
        // The window moves by exactly the main window's offset, after the move has been applied.
        QTRY_COMPARE(window.pos() - before, frame.geometry().topLeft() - frameBefore);

        window.resize(260, 310);
        window.move(15, 25);
        toggle->trigger();
        QVERIFY(!window.isVisible());
        QVERIFY(!toggle->isChecked());
        toggle->trigger();
        QVERIFY(window.isVisible());
        QVERIFY(toggle->isChecked());
        window.reject();  // the close box: hidden, and recorded so
        QVERIFY(!window.isVisible());
        // The toggle follows ShowStateChanged, so hiding through reject unchecks it.
        QVERIFY(!toggle->isChecked());

        // Hiding to the tray and coming back keeps it hidden; a shown one comes back.
        quarn.queue.Post(WM_FRAMENOTIFY, FRAME_HIDE_TO_TRAY, 0);
        QTRY_VERIFY(frame.isHidden());
        quarn.tray.doubleClick();
        QVERIFY(frame.isVisible());
        // A hidden window is not brought back with the main window, matching ApplyShowState, which
        // only shows a window recorded as shown.
        QVERIFY(!window.isVisible());
        toggle->trigger();
        quarn.queue.Post(WM_FRAMENOTIFY, FRAME_HIDE_TO_TRAY, 0);
        QTRY_VERIFY(frame.isHidden());
        QVERIFY(!window.isVisible());
        quarn.tray.doubleClick();
        // A window that was shown before going to the tray comes back with the main window.
        QVERIFY(window.isVisible());
        window.reject();

        QVERIFY(frame.ExitProgram());
        // ExitProgram saves the 260 by 310 size, the 15,25 position from the resize and move
        // above, and 0 for the hidden state left by the last reject.
        QCOMPARE(g_settings.GetGlobal(global_key::pswindowx1), 260);
        QCOMPARE(g_settings.GetGlobal(global_key::pswindowy1), 310);
        QCOMPARE(g_settings.GetGlobal(global_key::pswindowx2), 15);
        QCOMPARE(g_settings.GetGlobal(global_key::pswindowy2), 25);
        QCOMPARE(g_settings.GetGlobal(global_key::pswindowvis), 0);

        // The next start reads it back: same place and size, hidden.
        platform::MessageQueue queue;
        CRecordingPoster poster;
        CRecordingTrayIcon tray;
        // A fresh frame with its own queue, poster and tray builds a new scripts window from the
        // saved settings alone.
        CMainFrame next(queue, poster, quarn.dialogs, quarn.launcher, tray);
        next.show();
        CProjectScriptsDlg& restored = *next.ScriptsWindow();
        QCOMPARE(restored.pos(), QPoint(15, 25));
        QCOMPARE(restored.size(), QSize(260, 310));
        QVERIFY(!restored.isVisible());
        // The restored hidden state reaches the toggle through the signal sent when the placement
        // is restored.
        QVERIFY(!next.Command(frame_command::kShowScripts)->isChecked());
        next.Command(frame_command::kShowScripts)->trigger();
        QVERIFY(restored.isVisible());
    }
};

// Registers the test class with the shared Qt test runner.
QUARN_QT_TEST(UiProjectScriptsTest)
#include "project_scripts_window_test.moc"
