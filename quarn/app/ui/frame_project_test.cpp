// The main window's project commands and program launches, driven by their command ids.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "quarn/app/ui/frame_commands.h"
#include "quarn/app/ui/frame_dialogs.h"
#include "quarn/app/ui/main_frame.h"
#include "quarn/app/ui/ui_test_support.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "quarn/services/settings.h"
#include "tests/fixtures/qt_test_registry.h"

namespace {

using namespace frame_command;
namespace fs = std::filesystem;

// Box styles and answers as the fake dialogs record them. kOkCancelWarning combines kWarning with
// 1 and 256, and its default answer is kCancelButton, as the delete test checks.
constexpr int kWarning = 48;
constexpr int kError = 16;
// Cancel the default button.
constexpr int kOkCancelWarning = 1 | 48 | 256;
// Button results; kOk is the answer queued to confirm a deletion.
constexpr int kOk = 1;
constexpr int kCancelButton = 2;

// The project combo is found by its command id, used as its object name.
QComboBox* Combo(const CMainFrame& frame) {
    return frame.findChild<QComboBox*>(QString::number(kProjectCombo));
}

QStringList Entries(const QComboBox& combo) {
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    return entries;
}

}  // namespace

class UiFrameProjectTest : public QObject {
    Q_OBJECT
private slots:
    // Each refused name must raise exactly one warning box and leave the project list as it was.
    void NewProjectCreatesSelectsAndRefusesBadNames() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        // "SHOP" is refused as existing, so names are matched against "shop" without regard to
        // case; ".." gets the same answer.
        const QString exists = "A project of this name already exists. Please choose another name.";
        const struct {
            QString typed;
            QString message;
        } kRefused[] = {
            {"..", exists},
            {"SHOP", exists},
            {"a/b",
             "The following characters are illegal in project names.\n"
             "\\ / : * ? \" < > | [ ] and control characters"},
            {"  ", "You cannot create a new project without giving it a name."},
            {"news ", "Project names cannot end with a blank."},
        };
        // Queues one typed name per try; the fake dialogs hand it to the next name prompt.
        for (const auto& c : kRefused) {
            quarn.dialogs.asked.clear();
            quarn.dialogs.names.push_back(c.typed);
            frame.Command(kNewProject)->trigger();
            QCOMPARE(quarn.dialogs.asked.size(), size_t{1});
            QCOMPARE(quarn.dialogs.asked[0].text, c.message);
            QCOMPARE(quarn.dialogs.asked[0].type, kWarning);
        }
        QCOMPARE(Entries(*Combo(frame)), QStringList({"default", "shop"}));

        quarn.dialogs.asked.clear();
        quarn.dialogs.names.push_back(QString());  // Cancel
        frame.Command(kNewProject)->trigger();
        // Cancelling the prompt is not an error, so no box appears.
        QVERIFY(quarn.dialogs.asked.empty());

        // Leading blanks are dropped, so "  news" is created as "news", while the trailing blank
        // of "news " above is refused.
        quarn.dialogs.names.push_back("  news");
        frame.Command(kNewProject)->trigger();
        QVERIFY(quarn.dialogs.asked.empty());
        QCOMPARE(Entries(*Combo(frame)), QStringList({"default", "shop", "news"}));
        // The new project becomes the combo's current entry, the active project and the saved
        // default profile.
        QCOMPARE(Combo(frame)->currentText(), QString("news"));
        QCOMPARE(g_strProject.Get(), std::string("news"));
        QCOMPARE(g_settings.GetGlobal(global_key::defprofile), std::string("news"));
        // A new project gets an html folder and a first script, and it becomes the working
        // directory.
        QVERIFY(fs::is_directory(quarn.ProjectDir("news") + "/html"));
        QVERIFY(fs::is_regular_file(quarn.ProjectDir("news") + "/Script1.scp"));
        QCOMPARE(fs::canonical(fs::current_path()), fs::canonical(quarn.ProjectDir("news")));
    }

    // Uses CQtFrameDialogs rather than the fake, answered by a timer because AskProjectName blocks
    // in the dialog's own event loop until the dialog closes.
    void TheNewProjectDialogTakesTheTypedName() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CQtFrameDialogs dialogs;
        // Scheduled before each AskProjectName call; a singleShot with 0 fires once the modal
        // dialog's loop runs.
        const auto answerWith = [](int key) {
            QTimer::singleShot(0, [key] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog != nullptr);
                QCOMPARE(dialog->objectName(), QString("165"));
                QCOMPARE(dialog->windowTitle(), QString("Quarn Pro"));
                auto* name = dialog->findChild<QLineEdit*>("1000");
                QCOMPARE(name->maxLength(), 32);
                QCOMPARE(name->toolTip(), QString("Quarn Pro project name"));
                // The text is typed into the name field; Return then accepts the dialog and Escape
                // rejects it.
                QTest::keyClicks(name, "My Site");
                SaveScreenshot(*dialog, "new_project_dialog");
                QTest::keyClick(name, static_cast<Qt::Key>(key));
            });
        };
        answerWith(Qt::Key_Return);
        // Return gives the typed text; Escape gives no value.
        QCOMPARE(dialogs.AskProjectName(quarn.frame.get()), std::optional<QString>("My Site"));
        answerWith(Qt::Key_Escape);
        QCOMPARE(dialogs.AskProjectName(quarn.frame.get()), std::nullopt);
    }

    void DeleteAsksAndRemovesTheActiveProject() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        QComboBox& combo = *Combo(frame);
        quarn.dialogs.asked.clear();
        // The default project is protected: it gets a warning and no question.
        frame.Command(kDeleteProject)->trigger();
        QCOMPARE(quarn.dialogs.asked.size(), size_t{1});
        QCOMPARE(quarn.dialogs.asked[0].text, QString("You cannot delete the default project."));
        QCOMPARE(quarn.dialogs.asked[0].type, kWarning);

        // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's
        // choice would send it; this switches the active project to "shop".
        combo.setCurrentIndex(1);
        emit combo.activated(1);
        QCOMPARE(g_strProject.Get(), std::string("shop"));
        // A file inside html makes the later deletion remove a non-empty tree.
        quarn.PutFile(quarn.ProjectDir("shop") + "/html/index.html", "x");
        const QString question =
            "This action will permanently remove all files and settings stored under project "
            "\"shop\". Are you sure you want to continue?";
        quarn.dialogs.asked.clear();
        // Enter: the default answer, Cancel.
        quarn.dialogs.buttons.clear();
        frame.Command(kDeleteProject)->trigger();
        QCOMPARE(quarn.dialogs.asked.size(), size_t{1});
        QCOMPARE(quarn.dialogs.asked[0].text, question);
        QCOMPARE(quarn.dialogs.asked[0].type, kOkCancelWarning);
        // Confirms that this style's default answer is the cancel result, which is why an empty
        // queue keeps the project.
        QCOMPARE(DefaultButton(kOkCancelWarning), kCancelButton);
        QVERIFY(fs::exists(quarn.ProjectDir("shop") + "/html/index.html"));

        // Confirming removes the whole project folder and keeps default, which becomes the listed,
        // active and saved project.
        quarn.dialogs.buttons = {kOk};
        frame.Command(kDeleteProject)->trigger();
        QVERIFY(!fs::exists(quarn.ProjectDir("shop")));
        QVERIFY(fs::is_directory(quarn.ProjectDir("default")));
        QCOMPARE(Entries(combo), QStringList({"default"}));
        QCOMPARE(combo.currentText(), QString("default"));
        QCOMPARE(g_strProject.Get(), std::string("default"));
        QCOMPARE(g_settings.GetGlobal(global_key::defprofile), std::string("default"));
    }

    // While `job` is held, each of the four commands must return before showing a box, asking for
    // a name, opening a file dialog or launching.
    void ProjectCommandsAnswerBusyWhileAJobHoldsTheProject() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        ProjectLockHolder job;
        quarn.dialogs.asked.clear();
        // Answers are queued so that a command which did ask would use them; the untouched name
        // queue and zero file dialogs show that none asked.
        quarn.dialogs.names.push_back("news");
        quarn.dialogs.files.push_back("/tmp/a.scp");
        for (int id : {kNewProject, kDeleteProject, kOpenEditScript, kPreview})
            frame.Command(id)->trigger();
        job.Release();
        QVERIFY(quarn.dialogs.asked.empty());
        QCOMPARE(quarn.dialogs.names.size(), size_t{1});
        QCOMPARE(quarn.dialogs.fileDialogs, 0);
        QVERIFY(quarn.launcher.launched.empty());
        QCOMPARE(Entries(*Combo(frame)), QStringList({"default", "shop"}));
    }

    void LaunchesReachTheLauncherWithTheirCommandLines() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        const std::string project = quarn.ProjectDir("default");
        const std::string programDir = g_strProgramDir;
        std::vector<LaunchCommand>& launched = quarn.launcher.launched;

        // A path with a blank must reach the launcher as one argument.
        quarn.dialogs.files.push_back("/scripts/my page.scp");
        frame.Command(kOpenEditScript)->trigger();
        frame.Command(kWizard)->trigger();
        frame.Command(kTolvane)->trigger();
        frame.Command(kListOutput)->trigger();
        // Leading blanks and quotes in the setting are parsed away, leaving the program and one
        // argument that contains a blank.
        g_settings.Set("default", project_key::database, "  sqlitebrowser \"site data.db\"");
        frame.Command(kOpenDatabase)->trigger();
        g_settings.Set("default", project_key::htmltop, "index.html");
        frame.Command(kPreview)->trigger();
        // In trigger order. The editor, list viewer and database carry the project directory as
        // the third field; the utilities and the preview carry an empty one.
        const std::vector<LaunchCommand> expected = {
            {"tolvane", {"/scripts/my page.scp"}, project},
            {programDir + "/kestrel", {}, ""},
            {programDir + "/tolvane", {}, ""},
            {"xdg-open", {project + "/listfile.txt"}, project},
            {"sqlitebrowser", {"site data.db"}, project},
            {"xdg-open", {project + "/html/index.html"}, ""},
        };
        QVERIFY(launched == expected);
        QVERIFY(quarn.dialogs.asked.empty());

        // An absolute HTML root, written with "\", is where publishing writes: the preview
        // opens the page there too.
        const std::string root = project + "/elsewhere/site";
        fs::create_directories(root);
        // Backslashes, the trailing one included, are expected to resolve to the directory created
        // above, so the preview opens root + "/index.html".
        g_settings.Set("default", project_key::roothtml, project + "\\elsewhere\\site\\");
        launched.clear();
        frame.Command(kPreview)->trigger();
        QVERIFY(launched == std::vector<LaunchCommand>({{"xdg-open", {root + "/index.html"}, ""}}));
    }

    void LaunchFailuresShowTheirErrors() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        // Returns the text of the single error box; a wrong count or style yields a marker text
        // that fails the comparison visibly.
        const auto answer = [&](int id) {
            quarn.dialogs.asked.clear();
            frame.Command(id)->trigger();
            if (quarn.dialogs.asked.size() != 1)
                return QString("<%1 messages>").arg(quarn.dialogs.asked.size());
            if (quarn.dialogs.asked[0].type != kError) return QString("<not an error box>");
            return quarn.dialogs.asked[0].text;
        };
        // The database and the page are unset at first, so both commands fail on their settings
        // before any launch.
        QCOMPARE(answer(kOpenDatabase),
                 QString("ERROR 43- user database has not been defined. Check Helper Apps "
                         "settings under Project settings."));
        QCOMPARE(answer(kPreview),
                 QString("ERROR 39- top-level HTML document not defined. (Before previewing "
                         "HTML, you need to run a script.)"));
        g_settings.Set("default", project_key::htmltop, "index.html");
        // An HTML root that does not exist stops the preview with error 94.
        g_settings.Set("default", project_key::roothtml, "missing");
        QCOMPARE(answer(kPreview), QString("ERROR 94- local HTML directory could not be opened. "
                                           "Check program settings."));
        // From here on the settings are valid and every launch fails, which tests the launch
        // errors themselves.
        g_settings.Set("default", project_key::roothtml, "html");
        g_settings.Set("default", project_key::database, "sqlitebrowser");
        quarn.launcher.fail = true;
        // The program is named as set, never rewritten by the program title "Quarn Pro".
        g_settings.Set(kGlobalSection, global_key::webb, "/opt/Quarn/browser --new");
        g_settings.Set(kGlobalSection, global_key::listviewer, "less");
        QCOMPARE(answer(kPreview),
                 QString("ERROR 40- unable to run web browser \"/opt/Quarn/browser\". Check Web "
                         "browser under Helper Applications in Program Settings."));
        QCOMPARE(answer(kOpenDatabase), QString("ERROR 42- unable to run database. Check Helper "
                                                "Apps settings under Project Settings."));
        // Both utilities share the fixed error 38.
        QCOMPARE(answer(kWizard), QString("ERROR 38- unable to run utility."));
        QCOMPARE(answer(kTolvane), QString("ERROR 38- unable to run utility."));
        QCOMPARE(answer(kListOutput),
                 QString("ERROR 37- unable to run list file viewer \"less\". Check List file "
                         "editor under Helper Applications in Program Settings."));
        // EditScript asks for a file before it launches, so each try needs a queued answer.
        quarn.dialogs.files.push_back("/scripts/a.scp");
        g_settings.Set(kGlobalSection, global_key::texted, "gedit");
        QCOMPARE(answer(kOpenEditScript),
                 QString("ERROR 37- unable to run text editor \"gedit\". Check Script editor "
                         "under Helper Applications in Program Settings."));
        // The launcher would now succeed, but an editor setting of only a blank yields no command
        // and its own "none is set" message.
        quarn.launcher.fail = false;
        quarn.dialogs.files.push_back("/scripts/a.scp");
        g_settings.Set(kGlobalSection, global_key::texted, " ");
        QCOMPARE(answer(kOpenEditScript),
                 QString("ERROR 37- unable to run text editor: none is set. Check Script editor "
                         "under Helper Applications in Program Settings."));
    }
};

QUARN_QT_TEST(UiFrameProjectTest)
#include "frame_project_test.moc"
