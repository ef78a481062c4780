// The main dialog against a scripted server: each button sends its command and shows the reply's
// message, a failed log-on leaves every button refused, a running job keeps the window alive
// with its buttons disabled and clicks on them dropped, and the settings and About windows open
// from the menus.

#include "remote/ui/remote_dlg.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "remote/scripted_log_on.h"
#include "remote/ui/about_dlg.h"
#include "remote/ui/remote_settings_dlg.h"
#include "remote/ui/remote_ui_test_support.h"
#include "tests/fixtures/caption_fit.h"
#include "tests/fixtures/qt_test_registry.h"
#include "tests/fixtures/scripted_ftp_server.h"

namespace {

using fixtures::ScriptedFtpServer;
using Lines = std::vector<std::string>;

// The argument order puts the script before the project, unlike this function's parameters.
RemoteSettings SettingsFor(const ScriptedFtpServer& server, std::string project = "",
                           std::string script = "s.scp") {
    return {"127.0.0.1", server.Port(), "ann", "a b", std::move(script), std::move(project)};
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int painted = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++painted;
        // Returning false lets the paint go on to the dialog; the filter only counts it.
        return false;
    }
};

// Runs `answer` on the next modal dialog that opens.
void AnswerNextModal(std::function<void(QWidget&)> answer) {
    // trigger() blocks inside the modal's exec, so this zero-delay timer fires from within that
    // event loop, while the modal is active.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        answer(*modal);
    });
}

bool ButtonsEnabled(QWidget& dialog) {
    for (const char* id : {"1000", "1006", "1007"})
        if (!dialog.findChild<QPushButton*>(id)->isEnabled()) return false;
    return true;
}

}  // namespace

class UiRemoteDlgTest : public QObject {
    Q_OBJECT
private slots:
    void eachButtonSendsItsCommandAndShowsTheReply_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("project");
        // For example, "lock", "214 OK" means that the server expects lock and answers 214 OK.
        QTest::addColumn<QStringList>("exchange");  // expected line, then the reply, in pairs
        QTest::addColumn<QString>("shown");
        QTest::newRow("run") << "1000"
                             << "" << QStringList{"run s.scp", "200 OK"} << "Command Successful";
        QTest::newRow("publish") << "1006"
                                 << "" << QStringList{"publish", "550 no upload"}
                                 << "Quarn returned the following error message:\nno upload";
        QTest::newRow("ftp") << "1007"
                             << "" << QStringList{"ftp", "551 BUSY"}
                             << "Quarn is busy. Command ignored.";
        QTest::newRow("run in a project")
            << "1000"
            << "shop" << QStringList{"lock",      "214 OK", "project shop", "214 OK",
                                     "run s.scp", "200 OK", "unlock",       "214 OK"}
            << "Command Successful";
    }
    void eachButtonSendsItsCommandAndShowsTheReply() {
        QFETCH(QString, button);
        QFETCH(QString, project);
        QFETCH(QStringList, exchange);
        QFETCH(QString, shown);
        ScriptedFtpServer server;
        LogOnSteps(server);
        Lines sent;
        // Stops before an unpaired last entry, since i + 1 must still index a reply.
        for (qsizetype i = 0; i + 1 < exchange.size(); i += 2) {
            server.Expect(exchange[i].toStdString()).Reply(exchange[i + 1].toStdString());
            sent.push_back(exchange[i].toStdString());
        }
        server.ExpectClose();
        QVERIFY(server.Start());
        SettingsFixture settings;
        QVERIFY(settings.Put(SettingsFor(server, project.toStdString())));
        CRecordingRemoteMessages messages;
        {
            CRemoteDlg dialog(settings.store, messages);
            dialog.show();
            // The log-on has finished once the dialog is no longer busy; a successful log-on shows
            // no message.
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), 60000);
            QVERIFY(messages.shown.empty());
            ClickButton(dialog, button.toLatin1().constData());
            QVERIFY(messages.WaitForCount(1));
            QCOMPARE(QString::fromStdString(messages.shown[0].text), shown);
        }
        QVERIFY2(server.WaitDone(), server.Failure().c_str());
        QCOMPARE(server.Received(), WithLogOn(sent));
    }

    void aFailedLogOnLeavesEveryButtonRefused() {
        ScriptedFtpServer server;
        server.Reply("421 Service not available").ExpectClose();
        QVERIFY(server.Start());
        SettingsFixture settings;
        QVERIFY(settings.Put(SettingsFor(server, "shop")));
        CRecordingRemoteMessages messages;
        {
            CRemoteDlg dialog(settings.store, messages);
            dialog.show();
            // The failed log-on is the first message; the 421 server is never sent a line.
            QVERIFY(messages.WaitForCount(1));
            QCOMPARE(messages.shown[0], remote_message::InvalidGreeting());
            // Each click waits for the one before it: clicks during an exchange are dropped.
            for (const char* id : {"1000", "1006", "1007"}) {
                ClickButton(dialog, id);
                // Each click must show its message before the next, because a click during an
                // exchange would be dropped. Nothing is sent, as the empty record at the end
                // shows.
                QVERIFY(messages.WaitForCount(messages.shown.size() + 1));
                QCOMPARE(messages.shown.back(), remote_message::NotLoggedOn());
            }
        }
        QVERIFY2(server.WaitDone(), server.Failure().c_str());
        QCOMPARE(server.Received(), Lines{});
    }

    // While a job runs the window still paints, its buttons are disabled with the wait cursor
    // shown, and clicks on them then start nothing, not even once the job has ended.
    void aRunningJobKeepsTheWindowAliveAndDropsClicks() {
        std::atomic<bool> arrived{false};
        std::atomic<bool> release{false};
        ScriptedFtpServer server;
        LogOnSteps(server);
        // The call holds the server's thread until release, so the reply to run is withheld and
        // the job stays running.
        server.Expect("run s.scp")
            .Call([&] {
                arrived = true;
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            })
            .Reply("200 OK")
            .Expect("publish")
            .Reply("200 OK")
            .ExpectClose();
        QVERIFY(server.Start());
        SettingsFixture settings;
        QVERIFY(settings.Put(SettingsFor(server)));
        CRecordingRemoteMessages messages;
        {
            CRemoteDlg dialog(settings.store, messages);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), 60000);
            QVERIFY(ButtonsEnabled(dialog));

            ClickButton(dialog, "1000");
            // Once run has arrived the dialog is in the job's exchange, so its busy state can be
            // checked.
            QTRY_VERIFY_WITH_TIMEOUT(arrived.load(), 60000);
            QVERIFY(dialog.IsBusy());
            for (const char* id : {"1000", "1006", "1007"})
                QVERIFY(!dialog.findChild<QPushButton*>(id)->isEnabled());
            QCOMPARE(dialog.cursor().shape(), Qt::WaitCursor);
            PaintCounter counter;
            dialog.installEventFilter(&counter);
            // update() asks for a repaint; a paint arriving while the worker waits shows that the
            // GUI thread is not blocked.
            dialog.update();
            QTRY_VERIFY_WITH_TIMEOUT(counter.painted > 0, 60000);
            dialog.removeEventFilter(&counter);
            SaveScreenshot(dialog, "remote_main_busy");
            // These clicks and the Return key come while the job runs, so none of them may send
            // anything, not even after the job has ended.
            for (const char* id : {"1006", "1007", "1000"})
                ClickButton(dialog, id);
            QTest::keyClick(&dialog, Qt::Key_Return);

            // Releasing the server's thread lets the 200 reply go out and the exchange finish.
            release = true;
            QVERIFY(messages.WaitForCount(1));
            QCOMPARE(messages.shown[0], remote_message::CommandSuccessful());
            QVERIFY(ButtonsEnabled(dialog));
            QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
            // The next command the server gets is the one clicked now.
            ClickButton(dialog, "1006");
            QVERIFY(messages.WaitForCount(2));
            QCOMPARE(messages.shown[1], remote_message::CommandSuccessful());
        }
        QVERIFY2(server.WaitDone(), server.Failure().c_str());
        // Only the two commands clicked while idle reached the server.
        QCOMPARE(server.Received(), WithLogOn({"run s.scp", "publish"}));
    }

    void closingDuringAJobEndsTheWaitAndShowsNothing() {
        std::atomic<bool> arrived{false};
        ScriptedFtpServer server;
        LogOnSteps(server);
        // No reply to ftp follows, so the client waits until the dialog is destroyed.
        server.Expect("ftp").Call([&] { arrived = true; }).ExpectClose();
        QVERIFY(server.Start());
        SettingsFixture settings;
        QVERIFY(settings.Put(SettingsFor(server)));
        CRecordingRemoteMessages messages;
        auto dialog = std::make_unique<CRemoteDlg>(settings.store, messages);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsBusy(), 60000);
        ClickButton(*dialog, "1007");
        QTRY_VERIFY_WITH_TIMEOUT(arrived.load(), 60000);
        dialog.reset();
        QVERIFY2(server.WaitDone(), server.Failure().c_str());
        // Delivers any queued call the worker posted before the dialog went; none may show a
        // message.
        QCoreApplication::processEvents();
        QVERIFY(messages.shown.empty());
    }

    void settingsWritesItsSixValuesOnOkAndNothingOnCancel() {
        SettingsFixture settings;
        CRecordingRemoteMessages messages;
        CRemoteDlg dialog(settings.store, messages);
        // The settings fixture's defaults reach no server, so the first message is the connect
        // error.
        QVERIFY(messages.WaitForCount(1));
        QCOMPARE(messages.shown[0], remote_message::ConnectError());
        auto* action = dialog.findChild<QAction*>("settings");
        QVERIFY(action != nullptr);

        AnswerNextModal([](QWidget& modal) {
            QCOMPARE(modal.objectName(), QString("130"));
            modal.findChild<QLineEdit*>("1001")->setText("10.0.0.7");
            qobject_cast<QDialog*>(&modal)->reject();
        });
        action->trigger();
        // A cancelled dialog writes nothing, not even the store's file.
        QVERIFY(!QFile::exists(QString::fromStdString(settings.store.Path())));

        AnswerNextModal([](QWidget& modal) {
            // The defaults come first.
            QCOMPARE(modal.findChild<QLineEdit*>("1002")->text(), QString("124"));
            const std::pair<const char*, const char*> fields[] = {
                {"1001", "10.0.0.7"}, {"1002", "4124"}, {"1003", "ann"},
                {"1004", "a b"},      {"1008", "shop"}, {"1005", "s.scp"}};
            for (const auto& [id, text] : fields)
                modal.findChild<QLineEdit*>(id)->setText(text);
            qobject_cast<QDialog*>(&modal)->accept();
        });
        action->trigger();
        QCOMPARE(settings.store.Load(),
                 (RemoteSettings{"10.0.0.7", 4124, "ann", "a b", "s.scp", "shop"}));
        // A successful save adds no message to the one from the connect.
        QCOMPARE(messages.shown.size(), std::size_t(1));
    }

    void aboutOpensFromTheHelpMenu() {
        SettingsFixture settings;
        CRecordingRemoteMessages messages;
        CRemoteDlg dialog(settings.store, messages);
        QVERIFY(messages.WaitForCount(1));
        bool opened = false;
        AnswerNextModal([&](QWidget& modal) {
            opened = true;
            QCOMPARE(modal.objectName(), QString("100"));
            QCOMPARE(modal.windowTitle(), QString("About remote"));
            QCOMPARE(modal.findChild<QLabel*>("version")->text(), QString("Quarn remote V1.2"));
            // An empty problem string means the caption fits in the title bar.
            QCOMPARE(fixtures::CaptionCutProblem(modal), QString());
            SaveScreenshot(modal, "remote_about");
            qobject_cast<QDialog*>(&modal)->accept();
        });
        dialog.findChild<QAction*>("about")->trigger();
        QVERIFY(opened);
    }

    void theMainDialogHasItsCaptionButtonsAndMenus() {
        SettingsFixture settings;
        CRecordingRemoteMessages messages;
        CRemoteDlg dialog(settings.store, messages);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(messages.WaitForCount(1));
        QCOMPARE(dialog.objectName(), QString("102"));
        QCOMPARE(dialog.windowTitle(), QString("Quarn Remote"));
        const std::pair<const char*, const char*> buttons[] = {
            {"1006", "P&ublish"}, {"1000", "&Run"}, {"1007", "FT&P"}};
        for (const auto& [id, text] : buttons)
            QCOMPARE(dialog.findChild<QPushButton*>(id)->text(), QString(text));
        const std::pair<const char*, const char*> actions[] = {
            {"exit", "E&xit"}, {"settings", "&Settings"}, {"help", "&Help"}, {"about", "&About"}};
        for (const auto& [id, text] : actions)
            QCOMPARE(dialog.findChild<QAction*>(id)->text(), QString(text));
        QVERIFY(!dialog.findChild<QLabel*>("picture")->pixmap().isNull());
        SaveScreenshot(dialog, "remote_main");
        dialog.findChild<QAction*>("exit")->trigger();
        QVERIFY(!dialog.isVisible());
        // Exit is wired to reject, so the dialog closes with the Rejected result.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void messageBoxesCarryTheirIconAndCaption() {
        struct Case {
            RemoteMessage message;
            QMessageBox::Icon icon;
            const char* caption;
        };
        const Case cases[] = {
            {remote_message::SocketError(), QMessageBox::NoIcon, "remote"},
            {remote_message::ConnectError(), QMessageBox::Critical, "Quarn remote"},
            {remote_message::InvalidGreeting(), QMessageBox::Critical, "Quarn remote"},
            {remote_message::InvalidUserReply(), QMessageBox::Warning, "Quarn remote"},
            {remote_message::AccessDenied(), QMessageBox::Warning, "Quarn remote"},
            {remote_message::NotLoggedOn(), QMessageBox::Warning, "Quarn remote"},
            {remote_message::ConnectionLost("10.0.0.7", 124), QMessageBox::Warning, "Quarn remote"},
            {remote_message::StillLoggingOn(true), QMessageBox::Warning, "Quarn remote"},
            {remote_message::Busy(), QMessageBox::Warning, "Quarn remote"},
            {remote_message::ProjectError(), QMessageBox::Warning, "Quarn remote"},
            {remote_message::CommandFailed("x"), QMessageBox::Warning, "Quarn remote"},
            {remote_message::CommandSuccessful(), QMessageBox::Information, "Quarn remote"},
        };
        for (const Case& c : cases) {
            const std::unique_ptr<QMessageBox> box(MakeRemoteMessageBox(nullptr, c.message));
            QCOMPARE(box->text(), QString::fromStdString(c.message.text));
            QCOMPARE(box->icon(), c.icon);
            QCOMPARE(box->windowTitle(), QString(c.caption));
            // Every message box has exactly one button.
            QCOMPARE(box->buttons().size(), qsizetype(1));
        }
    }
};

QUARN_QT_TEST(UiRemoteDlgTest)

#include "remote_dlg_test.moc"
