// Every command of the main window, found by its id among the menus and toolbars and chosen as a
// person does: each reaches its real effect or the recording fake that stands for it, and those
// whose window comes with a later version are shown disabled.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <vector>

#include "quarn/app/ui/frame_commands.h"
#include "quarn/app/ui/main_frame.h"
#include "quarn/app/ui/project_scripts_dlg.h"
#include "quarn/app/ui/ui_test_support.h"
#include "quarn/app/upload.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "tests/fixtures/qt_test_registry.h"
#include "tests/fixtures/temp_dir.h"

namespace {

using namespace frame_command;

// Records the jobs a window posts instead of running them.
class CRecordingPoster : public ITaskPoster {
public:
    // Holds every posted job in posting order; Jobs() formats them after the command has run.
    std::vector<TaskJob> jobs;
    // Only stores the job, so nothing a command posts runs during the test.
    void PostJob(TaskJob job) override { jobs.push_back(std::move(job)); }
};

// One window with recording peers; a fresh one for each command.
struct Window {
    // The recorders belong to the fixture and are shared by every Window built in the case loop,
    // so they are cleared here or a case would also see what earlier windows did.
    explicit Window(WindowFixture& quarn)
        : dialogs(quarn.dialogs),
          launcher(quarn.launcher),
          frame(queue, poster, dialogs, launcher, tray) {
        dialogs.asked.clear();
        launcher.launched.clear();
        // Shown so that visibility checks mean something: a child of a hidden window never reports
        // visible, and the exit case needs a visible window to see it hidden.
        frame.show();
    }
    platform::MessageQueue queue;
    CRecordingPoster poster;
    CRecordingTrayIcon tray;
    CRecordingFrameDialogs& dialogs;
    CRecordingLauncher& launcher;
    // Declared last, because members are built in declaration order: the queue, poster, tray and
    // both references exist when the frame's constructor receives them.
    CMainFrame frame;
};

// What a command did, in words a table can hold.
QString Jobs(const Window& w) {
    QStringList jobs;
    for (const TaskJob& job : w.poster.jobs)
        jobs << QString("job %1 %2 %3")
                    .arg(job.code)
                    .arg(job.param)
                    .arg(QString::fromStdString(job.scriptPath));
    return jobs.join("; ");
}

// Each launch becomes "launch" followed by the program and its arguments joined by blanks. The
// third field of LaunchCommand is left out, so only the program and its arguments are compared.
QString Launches(const Window& w) {
    QStringList launches;
    for (const LaunchCommand& command : w.launcher.launched) {
        QStringList words{QString::fromStdString(command.program)};
        for (const std::string& arg : command.args)
            words << QString::fromStdString(arg);
        launches << "launch " + words.join(' ');
    }
    return launches.join("; ");
}

QString Messages(const Window& w) {
    QStringList texts;
    for (const CRecordingFrameDialogs::Question& question : w.dialogs.asked)
        texts << "message " + question.text;
    return texts.join("; ");
}

// Reads the two toolbars by object name and also the status bar. Each flag prints as 0 or 1, so
// each hide case expects exactly one 0.
QString Bars(const Window& w) {
    return QString("bars main %1 project %2 status %3")
        .arg(w.frame.findChild<QToolBar*>("59397")->isVisible())
        .arg(w.frame.findChild<QToolBar*>("59392")->isVisible())
        .arg(w.frame.statusBar()->isVisible());
}

// The ids of every action reachable from the menu bar and the toolbars.
QSet<int> ReachableIds(const CMainFrame& frame) {
    QSet<int> ids;
    // Kept in a std::function so that the lambda can call itself for submenus, such as Upload
    // nested under Project.
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (const QAction* action : actions) {
            // Recurses before reading the name, so the items of a submenu count as reachable as
            // well as the submenu's own action.
            if (action->menu() != nullptr) collect(action->menu()->actions());
            bool number = false;
            // Separators and actions whose name is not a whole number fail the conversion and are
            // skipped rather than counted as id 0.
            const int id = action->objectName().toInt(&number);
            if (number) ids.insert(id);
        }
    };
    collect(frame.menuBar()->actions());
    // Toolbars are walked too: commands that AddFrameMenus never places, such as kFtp, kCancel and
    // kContextHelp, can pass this check only through a toolbar.
    for (const QToolBar* bar : frame.findChildren<QToolBar*>())
        collect(bar->actions());
    return ids;
}

// The caption of the modal window CloseNextModal closed last.
QString& ClosedModalTitle() {
    // A function-local static, so the timer callback and ClosedModal share the same string across
    // cases.
    static QString title;
    return title;
}

// Cancels the next modal window once it runs, noting its caption.
void CloseNextModal() {
    // Cleared first, so a case in which no modal window appears yields "closed " rather than an
    // earlier caption.
    ClosedModalTitle().clear();
    // Fires only when the event loop runs, which happens inside the modal window's own loop once
    // the command is triggered. It must therefore be scheduled before the trigger, as the arrange
    // step does.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ClosedModalTitle() = dialog->windowTitle();
            dialog->reject();
        }
    });
}

QString ClosedModal() {
    return "closed " + ClosedModalTitle();
}

struct CommandCase {
    int id;
    // Sets up what the command needs; may be empty.
    std::function<void(WindowFixture&)> arrange;
    // Runs after the trigger and turns the state of the window or of the globals into the text
    // compared with expected.
    std::function<QString(const Window&)> observe;
    QString expected;  // empty: the command is shown disabled
};

}  // namespace

class UiFrameCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void EveryCommandReachesItsEffect() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        const QString project = QString::fromStdString(quarn.ProjectDir("default"));
        const QString programDir = QString::fromStdString(g_strProgramDir);
        const auto answerFile = [](WindowFixture& q) { q.dialogs.files.push_back("/s/a.scp"); };
        // Generic, so each key and value keep their own types. It returns an arrange step that
        // writes the setting into the "default" project.
        const auto set = [](auto key, auto value) {
            return [key, value](WindowFixture&) { g_settings.Set("default", key, value); };
        };
        const auto cancelled = [](const Window&) {
            return QString("cancel %1").arg(g_bCancelRequested.load());
        };
        // Quotes the flag so that blanks show: clearing " ! " is expected to leave three blanks,
        // the same length as before.
        const auto errorFlag = [](const Window&) {
            return "erstat '" + QString::fromStdString(g_settings.GetGlobal(global_key::erstat)) +
                   "'";
        };
        const auto shown = [](const Window& w) {
            return QString("visible %1").arg(w.frame.isVisible());
        };
        // A modal dialog's command: the dialog that opened, closed again at once.
        QString modal;
        // Writes "no dialog" first, so a command that opens nothing is reported as such and not
        // under an earlier case's name. The timer then names the active modal dialog by its object
        // name and rejects it.
        const auto closeModal = [&modal](WindowFixture&) {
            modal = "no dialog";
            QTimer::singleShot(0, [&modal] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr) return;
                modal = "dialog " + dialog->objectName();
                dialog->reject();
            });
        };
        const auto opened = [&modal](const Window&) { return modal; };
        const auto scripts = [](const Window& w) {
            return QString("scripts %1 checked %2")
                .arg(w.frame.ScriptsWindow()->isVisible())
                .arg(w.frame.Command(kShowScripts)->isChecked());
        };
        const auto projects = [](const Window& w) {
            QStringList names;
            const auto* combo = w.frame.findChild<QComboBox*>("32832");
            for (int i = 0; i < combo->count(); ++i)
                names << combo->itemText(i);
            return names.join(',');
        };
        // Cases share the fixture and the global settings, so a setting written by one case stays
        // for later ones; only the window is new for each case.
        const CommandCase cases[] = {
            {kOpenRunScript, answerFile, Jobs, "job 0 0 /s/a.scp"},
            {kOpenEditScript, answerFile, Launches, "launch tolvane /s/a.scp"},
            {kEditOutputFiles, closeModal, opened, "dialog 148"},
            {kOpenDatabase, set(project_key::database, "sqlitebrowser"), Launches,
             "launch sqlitebrowser"},
            {kExit, {}, shown, "visible 0"},
            {kPreview, set(project_key::htmltop, "index.html"), Launches,
             "launch xdg-open " + project + "/html/index.html"},
            {kPublish, {}, Jobs, "job 2 0 "},
            {kUploadChanged, {}, Jobs, QString("job 1 %1 ").arg(UPLOAD_CHANGED_ONLY)},
            {kUploadAllOutput, {}, Jobs, QString("job 1 %1 ").arg(UPLOAD_ALL_OUTPUT)},
            {kUploadDirectory, {}, Jobs, QString("job 1 %1 ").arg(UPLOAD_ALL_IN_DIRECTORY)},
            {kResetUpload,
             [](WindowFixture& q) {
                 std::string error;
                 // The log holds one output file name, which the reset is expected to carry into
                 // htmlgen.chg.
                 QVERIFY2(fixtures::WriteTextFile(q.ProjectDir("default") + "/htmlgen.log",
                                                  "a.html\r\n", &error),
                          error.c_str());
                 q.dialogs.buttons = {6};  // Yes
             },
             [project](const Window& w) {
                 // The chg file is trimmed so its line end does not matter, and a missing file
                 // reads "<missing>" instead of an empty text.
                 return Messages(w) + "; resetupload " +
                        QString::number(g_settings.Get("default", project_key::resetupload)) +
                        "; chg " +
                        QString::fromStdString(
                            fixtures::ReadTextFile(project.toStdString() + "/htmlgen.chg")
                                .value_or("<missing>"))
                            .trimmed();
             },
             "message This action will result in all output files being marked for upload. Do "
             "you wish to continue?; resetupload 1; chg a.html"},
            {kProjectSettings, [](WindowFixture&) { CloseNextModal(); },
             [](const Window&) { return ClosedModal(); }, "closed Project Settings (default)"},
            {kShowMainBar, {}, Bars, "bars main 0 project 1 status 1"},
            {kShowProjectBar, {}, Bars, "bars main 1 project 0 status 1"},
            {kShowStatusBar, {}, Bars, "bars main 1 project 1 status 0"},
            {kShowScripts, {}, scripts, "scripts 0 checked 0"},
            {kListOutput, {}, Launches, "launch xdg-open " + project + "/listfile.txt"},
            {kEventLog, closeModal, opened, "dialog 147"},
            {kWizard, {}, Launches, "launch " + programDir + "/kestrel"},
            {kTolvane, {}, Launches, "launch " + programDir + "/tolvane"},
            {kClearError,
             [](WindowFixture&) { g_settings.Set(kGlobalSection, global_key::erstat, " ! "); },
             errorFlag, "erstat '   '"},
            {kProgramSettings, [](WindowFixture&) { CloseNextModal(); },
             [](const Window&) { return ClosedModal(); }, "closed Program Settings"},
            {kHelpTopics, {}, {}, {}},
            {kContextHelp, {}, {}, {}},
            {kDeleteProject, {}, Messages, "message You cannot delete the default project."},
            {kSelectProject,
             {},
             [](const Window& w) {
                 auto* combo = w.frame.findChild<QComboBox*>("32832");
                 // The combo's list is expected to be open after the command, so it is read before
                 // the list is closed.
                 const bool listed = combo->view()->isVisible();
                 // Closed so that the open list does not linger while later cases build their
                 // windows.
                 combo->hidePopup();
                 return QString("list shown %1").arg(listed);
             },
             "list shown 1"},
            {kCancel, [](WindowFixture&) { g_bCancelRequested = false; }, cancelled, "cancel 1"},
            {kFtp, set(project_key::uploadchg, UPLOAD_ALL_IN_DIRECTORY), Jobs,
             QString("job 1 %1 ").arg(UPLOAD_ALL_IN_DIRECTORY)},
            // Last: the new project becomes the active one.
            {kNewProject, [](WindowFixture& q) { q.dialogs.names.push_back("extra"); }, projects,
             "default,shop,extra"},
        };

        // Seeded with kProjectCombo, which has no case in the table, so the final sweep does not
        // report it.
        QSet<int> covered{kProjectCombo};
        for (const CommandCase& c : cases) {
            // Actions carry their id in decimal as their object name, which both the lookup and
            // the failure messages use.
            const QByteArray name = QByteArray::number(c.id);
            covered.insert(c.id);
            Window w(quarn);
            QVERIFY2(ReachableIds(w.frame).contains(c.id), name + " is in no menu or toolbar");
            QAction* action = w.frame.findChild<QAction*>(name);
            QVERIFY2(action != nullptr, name);
            // An empty expected text only checks that the command is disabled; arrange and trigger
            // are skipped.
            if (c.expected.isEmpty()) {
                QVERIFY2(!action->isEnabled(), name + " is enabled");
                continue;
            }
            // Arrange runs after the window is built but before the trigger, so the timers it
            // schedules fire inside the command's modal window.
            if (c.arrange) c.arrange(quarn);
            QVERIFY2(action->isEnabled(), name + " is disabled");
            // Observed right after trigger returns; a modal window opened by the command runs and
            // closes inside this call.
            action->trigger();
            const QString seen = c.observe(w);
            QVERIFY2(
                seen == c.expected,
                qPrintable(QString("%1 did \"%2\", not \"%3\"").arg(c.id).arg(seen, c.expected)));
        }
        // Every command that FrameCommands lists must have appeared in the table or in the seed,
        // so a new command without a case fails here.
        for (const FrameCommand& command : FrameCommands())
            QVERIFY2(covered.contains(command.id), QByteArray::number(command.id) + " untested");
    }
};

QUARN_QT_TEST(UiFrameCommandsTest)
#include "frame_commands_test.moc"
