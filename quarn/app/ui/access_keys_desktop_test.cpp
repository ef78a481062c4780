// quarn's access keys pressed for real under a window manager: Alt and the letter each text marks,
// sent through the X server, toggle the settings' and prompts' check boxes, check the radio
// buttons, focus the fields their labels name, and reach a menu entry by its own letter.

#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include "quarn/app/project_settings.h"
#include "quarn/app/ui/event_log_dlg.h"
#include "quarn/app/ui/frame_commands.h"
#include "quarn/app/ui/project_settings_sheet.h"
#include "quarn/app/ui/startup_dlgs.h"
#include "quarn/app/ui/ui_test_support.h"
#include "quarn/services/program_context.h"
#include "tests/fixtures/access_key_press.h"
#include "tests/fixtures/access_keys.h"
#include "tests/fixtures/x_input.h"

namespace {

// The page of `sheet` titled `title`, made the one on show.
QWidget* ShowPage(CIpropSheet& sheet, const QString& title) {
    QTabWidget& tabs = *sheet.Tabs();
    for (int page = 0; page < tabs.count(); ++page)
        if (tabs.tabText(page) == title) {
            tabs.setCurrentIndex(page);
            return tabs.widget(page);
        }
    return nullptr;
}

QMenu* MenuTitled(QWidget& window, const QString& title) {
    for (QAction* action : window.findChild<QMenuBar*>()->actions())
        if (action->text() == title) return action->menu();
    return nullptr;
}

}  // namespace

class UiAccessKeysDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void AltAndTheMarkedLetterReachEachControl() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY(fixtures::HasXInput());
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        CMainFrame& frame = *quarn.frame;
        CProjectSettings project(g_strProject.Get(), g_szProjectDir.Get());
        project.Load();
        CIpropSheet settings(&frame, project, quarn.dialogs);
        CEventLogDlg log(&frame, quarn.dialogs);
        CReadmeDlg readme(&frame);
        const struct Row {
            QWidget& window;
            const char* page;  // a Project Settings page, else the window itself
            const char* control;
        } rows[] = {
            {settings, "Publish Actions", "1004"},
            {settings, "Publish Actions", "1005"},
            {settings, "Publish Actions", "1008"},
            {settings, "Publish Actions", "1006"},
            {settings, "Publish Actions", "1007"},
            {settings, "Scripter Settings", "1005"},
            {settings, "ODBC", "1023"},
            {settings, "FTP Logon", "1004"},
            {settings, "FTP Logon", "1000"},
            // Resume is enabled with changed-only uploads, which this project does not use yet.
            {settings, "FTP Options", "1021"},
            {settings, "FTP Options", "1004"},
            {settings, "FTP Options", "1005"},
            {settings, "FTP Options", "1006"},
            {settings, "FTP Options", "1002"},
            {log, nullptr, "1004"},
            {log, nullptr, "1005"},
            {readme, nullptr, "1004"},
        };
        QStringList problems;
        QWidget* shown = nullptr;
        for (const Row& row : rows) {
            if (shown != &row.window) {
                if (shown != nullptr) shown->hide();
                shown = &row.window;
                shown->show();
                shown->activateWindow();
            }
            QWidget* area = row.page != nullptr ? ShowPage(settings, row.page) : &row.window;
            QWidget* control =
                area != nullptr ? fixtures::AccessKeyHolder(*area, row.control) : nullptr;
            const QString where =
                QString("%1 %2 %3").arg(row.window.objectName(), row.page, row.control);
            if (control == nullptr)
                problems << where + ": not found";
            else if (const QString problem = fixtures::PressAccessKey(*control); !problem.isEmpty())
                problems << where + ": " + problem;
        }
        SaveScreenshot(settings, "project_settings_access_keys");
        shown->hide();

        // Reset Project Upload Status by its own letter, not the one of the Upload menu above it.
        frame.show();
        frame.activateWindow();
        QMenu* menu = MenuTitled(frame, "&Project");
        QVERIFY(menu != nullptr);
        const QString reset = fixtures::PressMenuAccessKeys(
            frame, *menu, *frame.Command(frame_command::kResetUpload));
        if (!reset.isEmpty()) problems << reset;
        QVERIFY2(fixtures::NoAccessKeyProblems(problems), "the keys that failed are listed above");
    }
};

QUARN_QT_TEST(UiAccessKeysDesktopTest)
#include "access_keys_desktop_test.moc"
