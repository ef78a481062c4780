// The main dialog against the real quarn program file running as a service, with a real FTP
// server for FTP and Publish: each button with and without a project, a failing script, a job
// held busy by a second client, the log-on failures (wrong password, no server), a log-on the
// server delays after failed attempts, and the service stopped in the middle of a session.

#include <signal.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <vector>

#include "remote/ui/remote_dlg.h"
#include "remote/ui/remote_ui_test_support.h"
#include "tests/fixtures/free_port.h"
#include "tests/fixtures/ftp_server.h"
#include "tests/fixtures/line_client.h"
#include "tests/fixtures/qt_test_registry.h"
#include "tests/fixtures/quarn_service.h"

namespace {

// Runs until the test creates the file "release" in the project directory.
constexpr const char* kHeldScript =
    "&exec(\"until [ -e release ]; do sleep 0.02; done\")&html(\"held.html\"){held}";

// An absent file reads as "<missing>", which matches none of the expected texts, so a file that
// was never written fails the comparison with a readable value.
std::string FileText(const std::string& path) {
    return fixtures::ReadTextFile(path).value_or("<missing>");
}

}  // namespace

class UiRemoteEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function, so every test gets a fresh FTP server and a
    // fresh service. A test is skipped, not failed, when the FTP server cannot run; the scripts
    // are written before Start so the service finds them.
    void init() {
        m_ftp = std::make_unique<fixtures::FtpServer>();
        if (!m_ftp->IsRunning()) QSKIP(m_ftp->FailureReason().c_str());
        m_quarn = std::make_unique<fixtures::QuarnService>(QUARN_BINARY);
        QVERIFY2(m_quarn->SetupError().empty(), m_quarn->SetupError().c_str());
        // Each name is "project/file" and is split at its first slash. The shop project gets only
        // Script1 and ok, so bad.scp and held.scp exist only in the default project.
        const std::pair<const char*, const char*> scripts[] = {
            {"default/Script1.scp", "&html(\"index.html\"){home}"},
            {"default/ok.scp", "&html(\"ok.html\"){ok}"},
            {"default/bad.scp", "&die(\"out of stock\")"},
            {"default/held.scp", kHeldScript},
            {"shop/Script1.scp", "&html(\"index.html\"){shop}"},
            {"shop/ok.scp", "&html(\"ok.html\"){shop ok}"}};
        for (const auto& [name, text] : scripts) {
            const std::string path = name;
            const auto slash = path.find('/');
            QVERIFY(m_quarn->PutFile(
                m_quarn->ProjectFile(path.substr(0, slash), path.substr(slash + 1)), text));
        }
        // Start returns an empty string on success; any other text is the reason shown with the
        // failure.
        const std::string started = m_quarn->Start(*m_ftp);
        QVERIFY2(started.empty(), started.c_str());
    }
    // The service is destroyed before the FTP server it was started against.
    void cleanup() {
        m_quarn.reset();
        m_ftp.reset();
    }

    void runPublishAndFtpWithoutAProject() {
        CRecordingRemoteMessages messages;
        SettingsFixture settings;
        // The fields are server, port, user, password, script and project, in the order that
        // CRemoteSettingsDlg::Settings also uses.
        QVERIFY(settings.Put({"127.0.0.1", m_quarn->Port(), "admin", "s3cret", "ok.scp", ""}));
        CRemoteDlg dialog(settings.store, messages);
        dialog.show();
        // The dialog logs on by itself and reports IsBusy until the log-on ends; no message shown
        // afterwards means the log-on succeeded.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), 60000);
        QVERIFY(messages.shown.empty());

        // Button "1000" runs the configured script, here ok.scp, which writes html/ok.html in the
        // default project.
        ClickButton(dialog, "1000");
        QVERIFY(messages.WaitForCount(1));
        QCOMPARE(messages.shown[0], remote_message::CommandSuccessful());
        QCOMPARE(FileText(m_quarn->ProjectFile("default", "html/ok.html")), std::string("ok"));
        // FTP uploads what the last run wrote.
        ClickButton(dialog, "1007");
        QVERIFY(messages.WaitForCount(2));
        QCOMPARE(messages.shown[1], remote_message::CommandSuccessful());
        QCOMPARE(FileText(m_ftp->RootFile("ok.html")), std::string("ok"));
        // Publish runs the project's default script and uploads.
        ClickButton(dialog, "1006");
        QVERIFY(messages.WaitForCount(3));
        QCOMPARE(messages.shown[2], remote_message::CommandSuccessful());
        QCOMPARE(FileText(m_ftp->RootFile("index.html")), std::string("home"));
    }

    void runPublishAndFtpInAProject() {
        CRecordingRemoteMessages messages;
        SettingsFixture settings;
        QVERIFY(settings.Put({"127.0.0.1", m_quarn->Port(), "bob", "Pw 2", "ok.scp", "shop"}));
        CRemoteDlg dialog(settings.store, messages);
        // The dialog is never shown in this test, yet the log-on still ends.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), 60000);
        QVERIFY(messages.shown.empty());

        ClickButton(dialog, "1000");
        QVERIFY(messages.WaitForCount(1));
        QCOMPARE(messages.shown[0], remote_message::CommandSuccessful());
        QCOMPARE(FileText(m_quarn->ProjectFile("shop", "html/ok.html")), std::string("shop ok"));
        // The default project has no ok.html, so the run happened in shop alone.
        QVERIFY(!std::filesystem::exists(m_quarn->ProjectFile("default", "html/ok.html")));
        // The lock was given back: another client can take it.
        fixtures::LineClient other;
        QVERIFY(other.Connect(m_quarn->Port()));
        // Each reply is checked by its code: the greeting, 331 after USER, 230 after PASS, and 214
        // for both LOCK and UNLOCK.
        QCOMPARE(other.Line(), std::string("220 Hi from Quarn Pro\r\n"));
        QVERIFY(other.Send("USER admin\r\n") && other.Line().rfind("331 ", 0) == 0);
        QVERIFY(other.Send("PASS s3cret\r\n") && other.Line() == "230 OK\r\n");
        QVERIFY(other.Send("LOCK\r\n"));
        QCOMPARE(other.Line(), std::string("214 OK\r\n"));
        QVERIFY(other.Send("UNLOCK\r\n"));
        QCOMPARE(other.Line(), std::string("214 OK\r\n"));

        ClickButton(dialog, "1007");
        QVERIFY(messages.WaitForCount(2));
        QCOMPARE(messages.shown[1], remote_message::CommandSuccessful());
        QCOMPARE(FileText(m_ftp->RootFile("ok.html")), std::string("shop ok"));
        ClickButton(dialog, "1006");
        QVERIFY(messages.WaitForCount(3));
        QCOMPARE(messages.shown[2], remote_message::CommandSuccessful());
        QCOMPARE(FileText(m_ftp->RootFile("index.html")), std::string("shop"));

        // A project quarn does not have.
        QVERIFY(settings.Put({"127.0.0.1", m_quarn->Port(), "bob", "Pw 2", "ok.scp", "nowhere"}));
        // The settings are read again at the click, so the changed project applies without a new
        // dialog.
        ClickButton(dialog, "1000");
        QVERIFY(messages.WaitForCount(4));
        QCOMPARE(messages.shown[3], remote_message::ProjectError());
    }

    void aFailingScriptShowsQuarnsMessage() {
        CRecordingRemoteMessages messages;
        SettingsFixture settings;
        QVERIFY(settings.Put({"127.0.0.1", m_quarn->Port(), "admin", "s3cret", "bad.scp", ""}));
        CRemoteDlg dialog(settings.store, messages);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), 60000);
        ClickButton(dialog, "1000");
        QVERIFY(messages.WaitForCount(1));
        // The script's &die text is carried inside the failure message, and its full wording is
        // checked below.
        QCOMPARE(messages.shown[0], remote_message::CommandFailed("out of stock"));
        QCOMPARE(QString::fromStdString(messages.shown[0].text),
                 QString("Quarn returned the following error message:\nout of stock"));
    }

    void aJobHeldByAnotherClientMakesQuarnBusy() {
        // The 60-second timeout covers the wait for the RUN reply, which arrives only once the
        // test creates "release".
        fixtures::LineClient holder(std::chrono::seconds(60));
        QVERIFY(holder.Connect(m_quarn->Port()));
        QCOMPARE(holder.Line(), std::string("220 Hi from Quarn Pro\r\n"));
        QVERIFY(holder.Send("USER bob\r\n") && holder.Line().rfind("331 ", 0) == 0);
        QVERIFY(holder.Send("PASS Pw 2\r\n") && holder.Line() == "230 OK\r\n");
        QVERIFY(holder.Send("RUN held.scp\r\n"));

        CRecordingRemoteMessages messages;
        SettingsFixture settings;
        QVERIFY(settings.Put({"127.0.0.1", m_quarn->Port(), "admin", "s3cret", "ok.scp", ""}));
        CRemoteDlg dialog(settings.store, messages);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), 60000);
        ClickButton(dialog, "1000");
        QVERIFY(messages.WaitForCount(1));
        // While the holder's job runs, the dialog's run is answered Busy.
        QCOMPARE(messages.shown[0], remote_message::Busy());
        // With a project, the lock is refused first.
        QVERIFY(settings.Put({"127.0.0.1", m_quarn->Port(), "admin", "s3cret", "ok.scp", "shop"}));
        ClickButton(dialog, "1006");
        QVERIFY(messages.WaitForCount(2));
        QCOMPARE(messages.shown[1], remote_message::Busy());

        // The holder logged on without a project, so held.scp runs in the default project, and
        // creating "release" there ends its wait loop.
        QVERIFY(m_quarn->PutFile(m_quarn->ProjectFile("default", "release"), ""));
        QCOMPARE(holder.Line(), std::string("200 OK\r\n"));
        ClickButton(dialog, "1000");
        QVERIFY(messages.WaitForCount(3));
        QCOMPARE(messages.shown[2], remote_message::CommandSuccessful());
    }

    void theServiceStoppedMidSessionSaysTheConnectionWasLost_data() {
        QTest::addColumn<QString>("project");
        // Each row runs the test once, so the stop is checked both with and without a project
        // lock.
        QTest::newRow("without a project") << "";
        QTest::newRow("in a project") << "shop";
    }
    void theServiceStoppedMidSessionSaysTheConnectionWasLost() {
        QFETCH(QString, project);
        CRecordingRemoteMessages messages;
        SettingsFixture settings;
        QVERIFY(settings.Put(
            {"127.0.0.1", m_quarn->Port(), "admin", "s3cret", "ok.scp", project.toStdString()}));
        CRemoteDlg dialog(settings.store, messages);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), 60000);
        ClickButton(dialog, "1000");
        QVERIFY(messages.WaitForCount(1));
        QCOMPARE(messages.shown[0], remote_message::CommandSuccessful());

        // After SIGTERM the service must exit with code 0 within 60 seconds, so that the dialog's
        // session faces a closed connection.
        m_quarn->Process().Signal(SIGTERM);
        std::vector<std::string> output;
        QCOMPARE(m_quarn->Process().Finish(
                     output, fixtures::ProgramProcess::Clock::now() + std::chrono::seconds(60)),
                 0);
        const RemoteMessage lost = remote_message::ConnectionLost("127.0.0.1", m_quarn->Port());
        QCOMPARE(QString::fromStdString(lost.text),
                 QString("The connection to the Quarn server 127.0.0.1 port %1 was lost.\n"
                         "Please restart Quarn remote.")
                     .arg(m_quarn->Port()));
        // Every button gives the same lost-connection message. Each click waits for exactly one
        // more message before the next click.
        for (const char* id : {"1000", "1006", "1007"}) {
            ClickButton(dialog, id);
            QVERIFY(messages.WaitForCount(messages.shown.size() + 1));
            QCOMPARE(messages.shown.back(), lost);
        }
    }

    void aLogOnAfterFailedAttemptsIsToldItIsDelayed() {
        // A failed QVERIFY inside GuessPasswords returns only from that helper, so the test checks
        // for the failure and stops itself.
        GuessPasswords();
        if (QTest::currentTestFailed()) return;
        // remote connects from the same address, so its answer waits too.
        CRemoteSession session;
        int delays = 0;
        // The callback counts delay notices: the log-on must succeed (an empty optional) after
        // being told once that it is delayed.
        QCOMPARE(session.LogOn("127.0.0.1", m_quarn->Port(), "admin", "s3cret", [&] { ++delays; }),
                 std::optional<RemoteMessage>());
        QCOMPARE(delays, 1);
        QCOMPARE(session.SendCommand("run", "", "ok.scp"), remote_message::CommandSuccessful());
        // The accepted log-on freed the address: the next one is answered at once.
        CRemoteSession next;
        // The delays count stays at 1, so this second log-on was not delayed.
        QCOMPARE(next.LogOn("127.0.0.1", m_quarn->Port(), "bob", "Pw 2", [&] { ++delays; }),
                 std::optional<RemoteMessage>());
        QCOMPARE(delays, 1);
    }

    void theWindowShowsADelayedLogOnAndAnswersClicksMeanwhile() {
        GuessPasswords();
        if (QTest::currentTestFailed()) return;
        CRecordingRemoteMessages messages;
        SettingsFixture settings;
        QVERIFY(settings.Put({"127.0.0.1", m_quarn->Port(), "admin", "s3cret", "ok.scp", ""}));
        CRemoteDlg dialog(settings.store, messages);
        dialog.show();
        // The "status" label becomes visible while the server holds back the log-on answer, and
        // the test waits for it.
        auto* status = dialog.findChild<QLabel*>("status");
        QTRY_VERIFY_WITH_TIMEOUT(status->isVisible(), 60000);
        QCOMPARE(status->text(), QString("The server is delaying the logon\nafter failed attempts. "
                                         "Please wait..."));
        SaveScreenshot(dialog, "remote_logon_delayed");
        // The log-on's end is handled by this thread, so it cannot come between.
        ClickButton(dialog, "1006");
        // The message is recorded during the click itself, so the count is checked without
        // waiting: StillLoggingOn(true) answers a click made while logging on.
        QCOMPARE(messages.shown.size(), std::size_t(1));
        QCOMPARE(messages.shown[0], remote_message::StillLoggingOn(true));

        // When the log-on ends, the label hides and no further message is added; only then does a
        // run succeed.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), 60000);
        QVERIFY(!status->isVisible());
        QCOMPARE(messages.shown.size(), std::size_t(1));
        ClickButton(dialog, "1000");
        QVERIFY(messages.WaitForCount(2));
        QCOMPARE(messages.shown[1], remote_message::CommandSuccessful());
    }

    void aFailedLogOnLeavesEveryButtonRefused_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("running");
        // A wrong password gives AccessDenied; a port with no server gives ConnectError.
        QTest::newRow("wrong password") << "wrong" << true;
        QTest::newRow("server not running") << "s3cret" << false;
    }
    void aFailedLogOnLeavesEveryButtonRefused() {
        QFETCH(QString, password);
        QFETCH(bool, running);
        // FreeLoopbackPort gives a port nothing listens on, so the connection itself fails.
        const int port = running ? m_quarn->Port() : fixtures::FreeLoopbackPort();
        CRecordingRemoteMessages messages;
        SettingsFixture settings;
        QVERIFY(settings.Put({"127.0.0.1", port, "admin", password.toStdString(), "", ""}));
        CRemoteDlg dialog(settings.store, messages);
        // The failure is shown without any click, while the constructor's log-on is ending.
        QVERIFY(messages.WaitForCount(1));
        QCOMPARE(messages.shown[0],
                 running ? remote_message::AccessDenied() : remote_message::ConnectError());
        // Each click waits for the one before it: clicks during an exchange are dropped.
        for (const char* id : {"1000", "1006", "1007"}) {
            ClickButton(dialog, id);
            QVERIFY(messages.WaitForCount(messages.shown.size() + 1));
            // Each button is refused with NotLoggedOn after a failed log-on.
            QCOMPARE(messages.shown.back(), remote_message::NotLoggedOn());
        }
    }

private:
    // Enough refused logons from this address that the server delays the next password answer.
    void GuessPasswords() const {
        // Ten wrong passwords come from the loopback address. Both lines go in one send, and the
        // two replies are read together.
        for (int i = 0; i < 10; ++i) {
            fixtures::LineClient guess;
            QVERIFY(guess.Connect(m_quarn->Port()));
            QCOMPARE(guess.Line(), std::string("220 Hi from Quarn Pro\r\n"));
            QVERIFY(guess.Send("USER admin\r\nPASS wrong\r\n"));
            QCOMPARE(guess.Lines(2),
                     std::string("331 Password required for admin\r\n530 Access denied\r\n"));
        }
    }

    // These are created in init and destroyed in cleanup for each test function.
    std::unique_ptr<fixtures::FtpServer> m_ftp;
    std::unique_ptr<fixtures::QuarnService> m_quarn;
};

QUARN_QT_TEST(UiRemoteEndToEndTest)

#include "remote_end_to_end_test.moc"
