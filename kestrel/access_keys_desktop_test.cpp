// kestrel's access keys pressed for real under a window manager: on the script type page, Alt and
// the letter each kind's text marks, sent through the X server, choose that kind.

#include <QTest>
#include <memory>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_sheet.h"
#include "kestrel/page_flow.h"
#include "shared/widgets/wizard_fakes.h"
#include "tests/fixtures/access_key_press.h"
#include "tests/fixtures/access_keys.h"
#include "tests/fixtures/qt_test_registry.h"
#include "tests/fixtures/x_input.h"

// Each key press goes through the real X server, so the test cannot pass under Qt's offscreen or
// minimal platforms.
class UiKestrelAccessKeysDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void ScriptKindsTakeTheirKeys() {
        // Fails at once unless Qt runs on xcb with XInput available, because the presses through
        // the X server depend on both.
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY(fixtures::HasXInput());
        CKestrelApp app;
        RecordingPrompts prompts;
        CKestrelSheet sheet{app, prompts, [] { return std::make_unique<FakeCatalog>(); }};
        sheet.setStartId(kestrel_page::kScriptType);
        sheet.restart();
        sheet.show();
        sheet.activateWindow();
        // Each row pairs the name AccessKeyHolder looks up on the current page with the
        // m_nScriptType its key must leave in the app. No two rows in a row share a type, so a
        // press that does nothing leaves the previous row's type, and that row is reported.
        const struct Row {
            const char* radio;
            int scriptType;
        } rows[] = {{"1013", 2}, {"1014", 3}, {"1015", 4}, {"1021", 5}, {"1022", 6}, {"1012", 1}};
        QStringList problems;
        // Problems are collected instead of asserted one by one, so a single run lists every
        // control whose key failed, including any control that was not found.
        for (const Row& row : rows) {
            QWidget* radio = fixtures::AccessKeyHolder(*sheet.currentPage(), row.radio);
            const QString problem =
                radio != nullptr ? fixtures::PressAccessKey(*radio) : QString("not found");
            if (!problem.isEmpty())
                problems << QString("%1: %2").arg(row.radio, problem);
            else if (app.m_nScriptType != row.scriptType)
                problems << QString("%1: script type %2").arg(row.radio).arg(app.m_nScriptType);
        }
        QVERIFY2(fixtures::NoAccessKeyProblems(problems), "the keys that failed are listed above");
    }
};

QUARN_QT_TEST(UiKestrelAccessKeysDesktopTest)
#include "access_keys_desktop_test.moc"
