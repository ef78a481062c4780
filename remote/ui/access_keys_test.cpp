// Every window and menu of remote can be worked with Alt and a letter: each labelled control and
// menu entry has an access key, and no two shown together share one.

#include <QTest>
#include <memory>

#include "remote/ui/about_dlg.h"
#include "remote/ui/remote_dlg.h"
#include "remote/ui/remote_settings_dlg.h"
#include "remote/ui/remote_ui_test_support.h"
#include "tests/fixtures/access_keys.h"

class UiRemoteAccessKeysTest : public QObject {
    Q_OBJECT
private slots:
    void EveryWindowAndMenuHasItsOwnKeys() {
        SettingsFixture settings;
        CRecordingRemoteMessages messages;
        CRemoteDlg main(settings.store, messages);
        QVERIFY(messages.WaitForCount(1));  // no server: the connect message
        const std::unique_ptr<QWidget> windows[] = {
            std::make_unique<CRemoteSettingsDlg>(messages, &main),
            std::make_unique<CAboutDlg>(&main),
        };
        QStringList problems = fixtures::AccessKeyProblems(main);
        for (const std::unique_ptr<QWidget>& window : windows)
            problems << fixtures::AccessKeyProblems(*window);
        QVERIFY2(fixtures::NoAccessKeyProblems(problems),
                 "the access key problems are listed above");
    }
};

QUARN_QT_TEST(UiRemoteAccessKeysTest)
#include "access_keys_test.moc"
