// Projects from the keyboard alone, as a person without a mouse works under a real window manager:
// the X server's key events create a project from the Project menu, switch projects in the
// toolbar's selector (reached by its command and by Tab) and delete one, with the platform's own
// dialogs.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "quarn/app/ui/frame_commands.h"
#include "quarn/app/ui/frame_dialogs.h"
#include "quarn/app/ui/main_frame.h"
#include "quarn/app/ui/quarn_view.h"
#include "quarn/app/ui/ui_test_support.h"
#include "quarn/services/program_context.h"
#include "tests/fixtures/qt_test_registry.h"
#include "tests/fixtures/x_input.h"

namespace {

// Calls `act` once, when a modal window is active and has the X server's keyboard focus.
void WhenModalHasTheKeyboard(std::function<void(QWidget&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || QApplication::activeWindow() != modal ||
            fixtures::XFocusWindow() != modal->winId())
            return;
        timer->stop();
        timer->deleteLater();
        act(*modal);
    });
    timer->start();
}

QString Active() {
    return QString::fromStdString(g_strProject.Get());
}

}  // namespace

class UiProjectKeyboardDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void CreateSwitchAndDeleteWithKeysAlone() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY(fixtures::HasXInput());
        CQtFrameDialogs dialogs;
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        QVERIFY(quarn.frame->ExitProgram());
        quarn.frame = std::make_unique<CMainFrame>(quarn.queue, quarn.tasks, dialogs,
                                                   quarn.launcher, quarn.tray);
        CMainFrame& frame = *quarn.frame;
        auto* combo = frame.findChild<QComboBox*>(QString::number(frame_command::kProjectCombo));
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTRY_COMPARE(fixtures::XFocusWindow(), frame.winId());

        // Project, New Project: the name typed into the dialog, Enter.
        WhenModalHasTheKeyboard([](QWidget& dialog) {
            QCOMPARE(dialog.objectName(), QString("165"));
            QVERIFY(fixtures::XType("keys1"));
            QVERIFY(fixtures::XKeys("Return"));
        });
        QVERIFY(fixtures::XKeys("Alt_L+p"));
        QVERIFY(fixtures::XKeys("n"));
        QTRY_COMPARE(Active(), QString("keys1"));
        QCOMPARE(combo->currentText(), QString("keys1"));
        QVERIFY(std::filesystem::is_directory(quarn.ProjectDir("keys1") + "/html"));

        // Select Project's shortcut opens the selector's list; the arrow moves in it and only
        // Enter switches.
        QTRY_COMPARE(QApplication::activeWindow(), &frame);
        QVERIFY(fixtures::XKeys("Control_L+Shift_L+p"));
        QTRY_VERIFY(combo->view()->isVisible());
        QVERIFY(fixtures::XKeys("Up"));
        QTRY_COMPARE(combo->view()->currentIndex().data().toString(), QString("shop"));
        QCOMPARE(Active(), QString("keys1"));
        QVERIFY(fixtures::XKeys("Return"));
        QTRY_COMPARE(Active(), QString("shop"));
        QTRY_VERIFY(!combo->view()->isVisible());

        // Tab reaches the selector; an arrow opens its list rather than switching at once.
        QTRY_COMPARE(QApplication::activeWindow(), &frame);
        frame.View()->setFocus();
        for (int press = 0; press < 10 && QApplication::focusWidget() != combo; ++press) {
            QWidget* before = QApplication::focusWidget();
            QVERIFY(fixtures::XKeys("Tab"));
            QTRY_VERIFY(QApplication::focusWidget() != before);
        }
        QCOMPARE(QApplication::focusWidget(), combo);
        QVERIFY(fixtures::XKeys("Down"));
        QTRY_VERIFY(combo->view()->isVisible());
        QCOMPARE(Active(), QString("shop"));
        QVERIFY(fixtures::XKeys("Down"));
        QTRY_COMPARE(combo->view()->currentIndex().data().toString(), QString("keys1"));
        QVERIFY(fixtures::XKeys("Return"));
        QTRY_COMPARE(Active(), QString("keys1"));

        // Project, Delete Project: Enter in the question keeps the project, as the question starts
        // on Cancel.
        bool asked = false;
        WhenModalHasTheKeyboard([&asked](QWidget& box) {
            asked = true;
            SaveScreenshot(box, "delete_project_question");
            QCOMPARE(QApplication::focusWidget(), box.findChild<QWidget*>("2"));
            QVERIFY(fixtures::XKeys("Return"));
        });
        QTRY_COMPARE(QApplication::activeWindow(), &frame);
        QVERIFY(fixtures::XKeys("Alt_L+p"));
        QVERIFY(fixtures::XKeys("d"));
        QTRY_VERIFY(asked);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(Active(), QString("keys1"));
        QVERIFY(std::filesystem::is_directory(quarn.ProjectDir("keys1")));

        // Again, with Tab over to OK.
        WhenModalHasTheKeyboard([](QWidget& box) {
            QVERIFY(fixtures::XKeys("Tab"));
            QTRY_COMPARE(QApplication::focusWidget(), box.findChild<QWidget*>("1"));
            QVERIFY(fixtures::XKeys("Return"));
        });
        QTRY_COMPARE(QApplication::activeWindow(), &frame);
        QVERIFY(fixtures::XKeys("Alt_L+p"));
        QVERIFY(fixtures::XKeys("d"));
        QTRY_VERIFY(!std::filesystem::exists(quarn.ProjectDir("keys1")));
        QTRY_COMPARE(combo->findText("keys1"), -1);
        SaveScreenshot(frame, "main_frame_project_menu_keys");
    }
};

QUARN_QT_TEST(UiProjectKeyboardDesktopTest)
#include "project_keyboard_desktop_test.moc"
