// Every window and menu of quarn can be worked with Alt and a letter: each labelled control and
// menu entry has an access key, and no two shown together share one.

#include <QMenu>
#include <QTest>
#include <functional>
#include <memory>

#include "quarn/app/project_settings.h"
#include "quarn/app/ui/event_log_dlg.h"
#include "quarn/app/ui/folder_browser.h"
#include "quarn/app/ui/new_project_dlg.h"
#include "quarn/app/ui/output_files_dlg.h"
#include "quarn/app/ui/program_settings_sheet.h"
#include "quarn/app/ui/progress_dlg.h"
#include "quarn/app/ui/project_scripts_dlg.h"
#include "quarn/app/ui/project_settings_sheet.h"
#include "quarn/app/ui/startup_dlgs.h"
#include "quarn/app/ui/ui_test_support.h"
#include "quarn/services/program_context.h"
#include "tests/fixtures/access_keys.h"

class UiAccessKeysTest : public QObject {
    Q_OBJECT
private slots:
    // Each case is either a window the main window already owns, given by pointer, or one built
    // fresh by its make function; one verify at the end lets every window be checked and every
    // problem listed, rather than stopping at the first.
    void EveryWindowAndMenuHasItsOwnKeys() {
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        // The project is loaded before the Project Settings sheet is made from it, and the browser
        // is declared here so that it outlives the folder browser dialog built on it.
        CProjectSettings project(g_strProject.Get(), g_szProjectDir.Get());
        project.Load();
        CFolderBrowser browser;
        using Make = std::function<std::unique_ptr<QWidget>()>;
        // Wraps a freshly made window so that each make function returns an owning pointer of the
        // same type.
        const auto owned = [](QWidget* window) { return std::unique_ptr<QWidget>(window); };
        const struct Case {
            const char* what;
            QWidget* window;  // one the main window owns, else made by `make`
            Make make;
        } cases[] = {
            {"main window", &frame, {}},
            {"tray menu", frame.TrayMenu(), {}},
            {"Project Scripts", frame.ScriptsWindow(), {}},
            {"Project Scripts menu", frame.ScriptsWindow()->findChild<QMenu*>(), {}},
            {"Program Settings", nullptr,
             [&] {
                 // This sheet takes a callback; the one given here returns 1 whatever it is called
                 // with.
                 auto sheet = std::make_unique<CIPropSheet2>(&frame, quarn.dialogs,
                                                             [](int, std::string*) { return 1; });
                 // Program settings are loaded into the sheet first, so the check runs against a
                 // sheet that holds them.
                 sheet->Load(LoadProgramSettings());
                 return std::unique_ptr<QWidget>(std::move(sheet));
             }},
            {"Project Settings", nullptr,
             [&] { return owned(new CIpropSheet(&frame, project, quarn.dialogs)); }},
            {"event log", nullptr, [&] { return owned(new CEventLogDlg(&frame, quarn.dialogs)); }},
            {"output files", nullptr,
             [&] { return owned(new COutputFilesDlg(&frame, quarn.dialogs, quarn.launcher)); }},
            {"New Project", nullptr, [&] { return owned(new CNewProjectDlg(&frame)); }},
            {"folder browser", nullptr,
             [&] {
                 return owned(new CFolderBrowserDlg(&frame, browser,
                                                    QString::fromStdString(g_szProjectDir.Get())));
             }},
            {"progress", nullptr, [&] { return owned(new CProgressDlg(&frame)); }},
            {"readme prompt", nullptr, [&] { return owned(new CReadmeDlg(&frame)); }},
            {"already running", nullptr, [&] { return owned(new CAlreadyRunningDlg(&frame)); }},
        };
        QStringList problems;
        for (const Case& c : cases) {
            // A made window is destroyed when this iteration ends, so only one made window exists
            // at a time, and it lives just for its own check.
            std::unique_ptr<QWidget> made = c.make ? c.make() : nullptr;
            QWidget* window = made ? made.get() : c.window;
            // A case with no make and a null pointer, such as a missing tray menu or Scripts menu,
            // counts as a problem instead of crashing the loop.
            if (window == nullptr) {
                problems << QString("%1: not found").arg(c.what);
                continue;
            }
            problems << fixtures::AccessKeyProblems(*window);
        }
        QVERIFY2(fixtures::NoAccessKeyProblems(problems),
                 "the access key problems are listed above");
    }
};

QUARN_QT_TEST(UiAccessKeysTest)
#include "access_keys_test.moc"
