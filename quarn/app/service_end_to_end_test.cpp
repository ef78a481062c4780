// The real quarn program as a service: started without a job and without a display in a program
// directory of its own, with its remote-control server on a free port, driven by clients over
// plain sockets, publishing to a real FTP server, and ended by SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "quarn/app/app_test_support.h"
#include "tests/fixtures/ftp_server.h"
#include "tests/fixtures/line_client.h"
#include "tests/fixtures/quarn_service.h"
#include "tests/fixtures/spawn_program.h"

namespace {

using fixtures::LineClient;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = std::chrono::seconds(60);
constexpr std::string_view kHelp =
    "List of available Commands:\r\nRUN\r\nFTP\r\nPUBLISH\r\nUSER\r\nPASS\r\nHELP\r\nSTATE\r\n"
    "LOGOF\r\nLOCK\r\nUNLOCK\r\nPROJECT\r\n214 OK\r\n";
// Runs until the test creates the file "release" in the project directory.
constexpr std::string_view kHeldScript =
    "&exec(\"until [ -e release ]; do sleep 0.02; done\")&html(\"held.html\"){held}";

class ServiceEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_quarn.SetupError(), "");
        ASSERT_TRUE(m_ftp.IsRunning()) << m_ftp.FailureReason();
        PutFile(Project("default", "Script1.scp"), "&html(\"index.html\"){home}");
        PutFile(Project("default", "ok.scp"), "&html(\"ok.html\"){ok}");
        PutFile(Project("default", "bad.scp"), "&die(\"out of stock\")");
        PutFile(Project("default", "held.scp"), kHeldScript);
        PutFile(Project("shop", "Script1.scp"), "&html(\"index.html\"){shop}");
    }

    std::string Project(std::string_view project, std::string_view name) const {
        return m_quarn.ProjectFile(project, name);
    }
    // Starts quarn with its projects uploading to `ftp`, `extra` lines for section "default" and
    // `globalKeys` lines for section "global", and waits until its server answers.
    void StartService(const fixtures::FtpServer& ftp, std::string_view extra = {},
                      std::string_view globalKeys = {}) {
        ASSERT_EQ(m_quarn.Start(ftp, extra, globalKeys), "");
        LineClient probe;
        ASSERT_TRUE(probe.Connect(m_quarn.Port()));
        EXPECT_EQ(probe.Line(), "220 Hi from Quarn Pro\r\n");
    }
    void LogOn(LineClient& client, std::string_view user, std::string_view password) {
        ASSERT_TRUE(client.Connect(m_quarn.Port()));
        ASSERT_EQ(client.Line(), "220 Hi from Quarn Pro\r\n");
        ASSERT_EQ(Ask(client, "USER " + std::string(user)),
                  "331 Password required for " + std::string(user) + "\r\n");
        ASSERT_EQ(Ask(client, "PASS " + std::string(password)), "230 OK\r\n");
    }
    // Sends `line` + CR LF; the next `lines` reply lines.
    static std::string Ask(LineClient& client, std::string_view line, int lines = 1) {
        EXPECT_TRUE(client.Send(std::string(line) + "\r\n"));
        return client.Lines(lines);
    }
    void Release() const { PutFile(Project("default", "release"), ""); }

    // Declared first, so that quarn is killed before its FTP server goes.
    fixtures::FtpServer m_ftp;
    fixtures::QuarnService m_quarn{QUARN_BINARY};
};

TEST_F(ServiceEndToEndTest, ClientsRunPublishAndSwitchProjectsOneJobAtATime) {
    StartService(m_ftp);
    LineClient admin;
    LineClient bob;
    LineClient stranger;
    LogOn(admin, "admin", "s3cret");
    LogOn(bob, "bob", "Pw 2");
    EXPECT_EQ(Ask(admin, "STATE", 2), "System state 3\r\n200 OK\r\n");
    EXPECT_EQ(Ask(bob, "state", 2), "System state 2\r\n200 OK\r\n");
    EXPECT_EQ(Ask(bob, "HELP", 13), kHelp);
    EXPECT_EQ(Ask(bob, "FROB"), "500 eh?\r\n");
    ASSERT_TRUE(stranger.Connect(m_quarn.Port()));
    EXPECT_EQ(stranger.Line(), "220 Hi from Quarn Pro\r\n");
    EXPECT_EQ(Ask(stranger, "run ok.scp"), "503 Login with USER and PASS first\r\n");

    EXPECT_EQ(Ask(admin, "RUN ok.scp"), "200 OK\r\n");
    EXPECT_EQ(FileText(Project("default", "html/ok.html")), "ok");
    EXPECT_EQ(Ask(admin, "RUN bad.scp"), "550 out of stock\r\n");

    // While admin's job runs, bob is refused; admin's answer comes when the job ends.
    ASSERT_TRUE(admin.Send("RUN held.scp\r\n"));
    EXPECT_EQ(Ask(bob, "RUN ok.scp"), "551 BUSY\r\n");
    EXPECT_EQ(Ask(bob, "LOCK"), "551 BUSY\r\n");
    EXPECT_EQ(Ask(bob, "PROJECT shop"), "551 BUSY\r\n");
    Release();
    EXPECT_EQ(admin.Line(), "200 OK\r\n");
    EXPECT_EQ(FileText(Project("default", "html/held.html")), "held");

    // The lock binds every other connection.
    EXPECT_EQ(Ask(admin, "LOCK"), "214 OK\r\n");
    EXPECT_EQ(Ask(bob, "RUN ok.scp"), "551 BUSY\r\n");
    EXPECT_EQ(Ask(bob, "UNLOCK"), "551 BUSY\r\n");
    EXPECT_EQ(Ask(admin, "LOCK"), "551 BUSY\r\n");
    EXPECT_EQ(Ask(admin, "UNLOCK"), "214 OK\r\n");

    EXPECT_EQ(Ask(bob, "PROJECT nowhere"), "550 Invalid project name\r\n");
    EXPECT_EQ(Ask(bob, "PROJECT shop"), "214 OK\r\n");
    EXPECT_EQ(Ask(bob, "RUN"), "200 OK\r\n");
    EXPECT_EQ(FileText(Project("shop", "html/index.html")), "shop");
    EXPECT_EQ(Ask(bob, "PROJECT default"), "214 OK\r\n");

    EXPECT_EQ(Ask(bob, "FTP"), "200 OK\r\n");
    // The last run in the project wrote only held.html.
    EXPECT_EQ(FileText(m_ftp.RootFile("held.html")), "held");
    EXPECT_EQ(Ask(admin, "PUBLISH"), "200 OK\r\n");
    EXPECT_EQ(FileText(m_ftp.RootFile("index.html")), "home");
    EXPECT_TRUE(stranger.Silent(std::chrono::milliseconds(0)));
}

TEST_F(ServiceEndToEndTest, AClientThatLeavesDuringItsJobGetsNothingAndLosesItsLock) {
    StartService(m_ftp);
    LineClient leaver;
    LineClient stayer;
    LogOn(leaver, "bob", "Pw 2");
    LogOn(stayer, "admin", "s3cret");
    EXPECT_EQ(Ask(leaver, "LOCK"), "214 OK\r\n");
    ASSERT_TRUE(leaver.Send("RUN held.scp\r\n"));
    EXPECT_EQ(Ask(stayer, "RUN ok.scp"), "551 BUSY\r\n");
    leaver.Close();
    Release();
    // Busy until the held job has ended; then the lock is free, and no answer strays here.
    const Clock::time_point deadline = Clock::now() + kLimit;
    std::string reply;
    while ((reply = Ask(stayer, "LOCK")) == "551 BUSY\r\n")
        ASSERT_LT(Clock::now(), deadline);
    EXPECT_EQ(reply, "214 OK\r\n");
    EXPECT_EQ(Ask(stayer, "STATE", 2), "System state 3\r\n200 OK\r\n");
    EXPECT_EQ(FileText(Project("default", "html/held.html")), "held");
}

TEST_F(ServiceEndToEndTest, SigtermCancelsTheRunningJobWhichStillAnswersItsClient) {
    // Refused uploads, retried after a minute's pause.
    fixtures::FtpServer refusing({.permissions = "elr"});
    ASSERT_TRUE(refusing.IsRunning()) << refusing.FailureReason();
    PutFile(Project("default", "html/index.html"), "home");
    PutFile(Project("default", "htmlgen.chg"), "index.html\r\n");
    StartService(refusing, "ftpretry=0\r\nftpretrypause=1\r\nuploadchg=0\r\n");
    LineClient client;
    LogOn(client, "bob", "Pw 2");
    ASSERT_TRUE(client.Send("FTP\r\n"));
    std::string line;
    std::vector<std::string> lines;
    while (m_quarn.Process().ReadLine(line, Clock::now() + kLimit)) {
        lines.push_back(line);
        if (line == "Upload failed! Pausing before re-try...") break;
    }
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "Upload failed! Pausing before re-try...");
    m_quarn.Process().Signal(SIGTERM);
    EXPECT_EQ(client.Line(), "550 ERROR 31- upload cancelled by user.\r\n");
    const int status = m_quarn.Process().Finish(lines, Clock::now() + kLimit);
    EXPECT_EQ(status, 0) << m_quarn.ErrorOutput();
    EXPECT_EQ(lines.back(), "ERROR 31- upload cancelled by user.");
    EXPECT_TRUE(client.ServerClosed());
}

// The scheduler's first look comes a minute after the start; a time of 0:00 has come by then on
// any day, so the project is published by itself, and the output says why before the publish's
// own lines.
TEST_F(ServiceEndToEndTest, ATimetabledPublishSaysSoBeforeItsLines) {
    StartService(m_ftp, {},
                 "autopub=1\r\nautopubproj=shop\r\nnumberoftimes=1\r\nctime0=0:00\r\n"
                 "timermon=1\r\ntimertues=1\r\ntimerwed=1\r\ntimerthurs=1\r\ntimerfri=1\r\n"
                 "timersat=1\r\ntimersun=1\r\n");
    std::string line;
    std::vector<std::string> lines;
    while (m_quarn.Process().ReadLine(line, Clock::now() + 3 * kLimit)) {
        lines.push_back(line);
        if (line == "Publish operation complete.") break;
    }
    ASSERT_FALSE(lines.empty()) << m_quarn.ErrorOutput();
    EXPECT_EQ(lines.front(), "Timetabled publish of project shop");
    EXPECT_EQ(lines.back(), "Publish operation complete.");
    EXPECT_EQ(FileText(m_ftp.RootFile("index.html")), "shop");
}

// quarn holds its project's directory as the current one between jobs. Renamed away, the
// project is missing for the next job, which says so instead of publishing the renamed
// directory; a directory made again under the project's name is published at the next job.
TEST_F(ServiceEndToEndTest, APublishFindsTheProjectDirectoryByItsPath) {
    StartService(m_ftp);
    LineClient client;
    LogOn(client, "bob", "Pw 2");
    EXPECT_EQ(Ask(client, "PUBLISH"), "200 OK\r\n");
    const std::string dir =
        std::filesystem::canonical(Project("default", "Script1.scp")).parent_path().string();
    const std::string renamed = dir + "_old";
    std::filesystem::rename(dir, renamed);
    PutFile(renamed + "/Script1.scp", "&html(\"index.html\"){changed}");

    EXPECT_EQ(Ask(client, "PUBLISH"), "550 Unable to enter the project directory " + dir +
                                          ": No such file or directory\r\n");
    EXPECT_EQ(FileText(renamed + "/html/index.html"), "home");

    std::filesystem::create_directories(dir + "/html");
    PutFile(dir + "/Script1.scp", "&html(\"index.html\"){restored}");
    EXPECT_EQ(Ask(client, "PUBLISH"), "200 OK\r\n");
    EXPECT_EQ(FileText(dir + "/html/index.html"), "restored");
    EXPECT_EQ(FileText(m_ftp.RootFile("index.html")), "restored");
}

// A failed job is answered with its own message, also when the settings file, where the message
// is kept too, cannot be written; quarn then says once, on its status line and in its event log,
// that settings are not being saved.
TEST_F(ServiceEndToEndTest, AFailedJobIsAnsweredWithItsOwnMessageWhileSettingsCannotBeSaved) {
    StartService(m_ftp);
    LineClient client;
    LogOn(client, "bob", "Pw 2");
    const std::string script = Project("default", "Script1.scp");
    PutFile(script, "&die(\"first cause\")");
    EXPECT_EQ(Ask(client, "PUBLISH"), "550 first cause\r\n");

    // The lock file made a directory refuses every write, also to root.
    const std::string ini = m_quarn.ProgramFile("Quarn.ini");
    std::filesystem::remove(ini + ".lock");
    ASSERT_TRUE(std::filesystem::create_directory(ini + ".lock"));
    PutFile(script, "&die(\"second cause\")");
    EXPECT_EQ(Ask(client, "PUBLISH"), "550 second cause\r\n");
    PutFile(script, "&die(\"third cause\")");
    EXPECT_EQ(Ask(client, "PUBLISH"), "550 third cause\r\n");

    const std::string notice = "Settings are not being saved. The settings file " +
                               std::filesystem::canonical(ini).string() +
                               " could not be written: is a directory.";
    std::string line;
    std::vector<std::string> lines;
    while (m_quarn.Process().ReadLine(line, Clock::now() + kLimit)) {
        lines.push_back(line);
        if (line == "third cause") break;
    }
    const std::vector<std::string> ends = {"first cause", notice, "second cause", "third cause"};
    std::vector<std::string> shown;
    for (const std::string& text : lines)
        if (std::find(ends.begin(), ends.end(), text) != ends.end()) shown.push_back(text);
    EXPECT_EQ(shown, ends);
    std::vector<std::string> logged;
    const std::string log = FileText(m_quarn.ProgramFile("logfile.txt"));
    for (const std::string& text : ends)
        if (log.find("<default> " + text + "\r\n") != std::string::npos) logged.push_back(text);
    EXPECT_EQ(logged, ends) << log;
    EXPECT_EQ(log.find(notice), log.rfind(notice));
}

// A kill -9 while a page is written leaves its temporary. A later job removes those of processes
// that have ended, and an upload of the whole HTML root never sends one, not even one of a run
// going on in another process.
TEST_F(ServiceEndToEndTest, FragmentsOfKilledRunsAreRemovedAndNeverUploaded) {
    const auto temporary = [](pid_t owner, int counter) {
        return ".quarn-" + std::to_string(owner) + "-" + std::to_string(counter) + ".tmp";
    };
    const pid_t ended = fixtures::EndedProcessId();
    const std::string running = temporary(::getpid(), 5);
    std::filesystem::create_directories(Project("default", "html/news"));
    PutFile(Project("default", "html/" + temporary(ended, 3)), "<html><bo");
    PutFile(Project("default", "html/news/" + temporary(ended, 4)), "<html><he");
    PutFile(Project("default", "html/" + running), "<html><ti");
    StartService(m_ftp, "uploadchg=2\r\n");
    LineClient client;
    LogOn(client, "bob", "Pw 2");
    EXPECT_EQ(Ask(client, "PUBLISH"), "200 OK\r\n");

    EXPECT_EQ(FileTree(Project("default", "html")),
              (std::map<std::string, std::string>{
                  {"index.html", "home"}, {"news", "<dir>"}, {running, "<html><ti"}}));
    EXPECT_EQ(FileTree(m_ftp.RootDir()),
              (std::map<std::string, std::string>{{"index.html", "home"}}));
}

}  // namespace
