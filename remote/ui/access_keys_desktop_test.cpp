// remote's access keys pressed for real under a window manager: Alt and the letter each text
// marks, sent through the X server, focus the Settings fields and press the main window's
// buttons, each of which then says that the server is not there.

#include <QPushButton>
#include <QTest>

#include "remote/ui/remote_dlg.h"
#include "remote/ui/remote_settings_dlg.h"
#include "remote/ui/remote_ui_test_support.h"
#include "tests/fixtures/access_key_press.h"
#include "tests/fixtures/access_keys.h"
#include "tests/fixtures/free_port.h"
#include "tests/fixtures/x_input.h"

class UiRemoteAccessKeysDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void SettingsFieldsAndButtonsTakeTheirKeys() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY(fixtures::HasXInput());
        SettingsFixture settings;
        // A port nobody listens on: every command is refused.
        QVERIFY(settings.Put(
            {"127.0.0.1", fixtures::FreeLoopbackPort(), "ann", "pw", "s.scp", "default"}));
        CRecordingRemoteMessages messages;
        CRemoteDlg main(settings.store, messages);
        QVERIFY(messages.WaitForCount(1));
        QStringList problems;

        CRemoteSettingsDlg dialog(messages, &main);
        dialog.show();
        dialog.activateWindow();
        for (const char* field : {"1001", "1002", "1003", "1004", "1008", "1005"}) {
            QWidget* label = fixtures::AccessKeyHolder(dialog, field);
            if (label == nullptr)
                problems << QString("settings field %1 has no label").arg(field);
            else if (const QString problem = fixtures::PressAccessKey(*label); !problem.isEmpty())
                problems << problem;
        }
        dialog.hide();

        main.show();
        main.activateWindow();
        for (const char* button : {"1006", "1000", "1007"}) {
            const std::size_t before = messages.shown.size();
            if (const QString problem =
                    fixtures::PressAccessKey(*main.findChild<QPushButton*>(button));
                !problem.isEmpty())
                problems << problem;
            else if (!messages.WaitForCount(before + 1))
                problems << QString("button %1 said nothing").arg(button);
        }
        QVERIFY2(fixtures::NoAccessKeyProblems(problems), "the keys that failed are listed above");
    }
};

QUARN_QT_TEST(UiRemoteAccessKeysDesktopTest)
#include "access_keys_desktop_test.moc"
