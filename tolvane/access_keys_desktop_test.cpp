// tolvane's access keys pressed for real under a window manager: in the Find and Replace
// dialogs, Alt and the letter each text marks, sent through the X server, focus the fields their
// labels name, toggle the check boxes and check the direction.

#include <QTest>

#include "tests/fixtures/access_key_press.h"
#include "tests/fixtures/access_keys.h"
#include "tests/fixtures/qt_test_registry.h"
#include "tests/fixtures/x_input.h"
#include "tolvane/find_replace_dlg.h"
#include "tolvane/tolvane_test_support.h"

class UiTolvaneAccessKeysDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void FindAndReplaceTakeTheirKeys() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY(fixtures::HasXInput());
        TolvaneFixture f;
        using Mode = CFindReplaceDlg::Mode;
        const struct Row {
            Mode mode;
            const char* controls[4];
        } rows[] = {
            {Mode::kFind, {"1040", "1041", "1056", "1152"}},
            {Mode::kReplace, {"1153", "1152", "1040", "1041"}},
        };
        QStringList problems;
        for (const Row& row : rows) {
            CFindReplaceDlg dialog(row.mode, &f.Frame());
            dialog.show();
            dialog.activateWindow();
            for (const char* id : row.controls) {
                QWidget* control = fixtures::AccessKeyHolder(dialog, id);
                const QString where = dialog.windowTitle() + " " + id;
                if (control == nullptr)
                    problems << where + ": not found";
                else if (const QString problem = fixtures::PressAccessKey(*control);
                         !problem.isEmpty())
                    problems << where + ": " + problem;
            }
        }
        QVERIFY2(fixtures::NoAccessKeyProblems(problems), "the keys that failed are listed above");
    }
};

QUARN_QT_TEST(UiTolvaneAccessKeysDesktopTest)
#include "access_keys_desktop_test.moc"
