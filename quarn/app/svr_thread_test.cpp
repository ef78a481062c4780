/*
 * Drives a running server through real loopback clients. It checks the replies before and after
 * logon, the jobs posted and their answers, the busy and lock rules, project switching, the
 * connection table limit, the listen failure, the disabled server and Stop. The test plays the
 * task thread: it reads the posted jobs from m_poster and finishes them by calling OnJobResult
 * itself.
 */
#include "quarn/app/svr_thread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/poll_socket.h"
#include "quarn/app/project_paths.h"
#include "quarn/app/svr_test_support.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "quarn/services/settings.h"

namespace {

using fixtures::LineClient;

// Replies are compared byte for byte, CR LF included.
constexpr std::string_view kBusy = "551 BUSY\r\n";
constexpr std::string_view kDone = "214 OK\r\n";
constexpr std::string_view kLogOnFirst = "503 Login with USER and PASS first\r\n";
constexpr std::string_view kInvalidProject = "550 Invalid project name\r\n";

class SvrThreadTest : public SvrTest {
protected:
    // The requester of job `index` once it has been posted.
    RequesterId JobRequester(std::size_t index) {
        // EXPECT rather than ASSERT, since the method returns a value. On time-out the guard below
        // yields kNoRequester.
        EXPECT_TRUE(m_poster.WaitForJobs(index + 1));
        const std::vector<TaskJob> jobs = m_poster.Jobs();
        return jobs.size() > index ? jobs[index].requester : kNoRequester;
    }
};

TEST_F(SvrThreadTest, LogOnGivesStateByLineOfUsersFile) {
    StartServer();
    struct Case {
        std::string_view user, password;
        std::string state;
    };
    // The first line of the users file logs on with state 3, the second with state 2.
    for (const Case& c : {Case{kFirstUser, kFirstPassword, "3"}, Case{kUser, kPassword, "2"}}) {
        SCOPED_TRACE(c.user);
        LineClient client;
        ConnectAndLogOn(client, c.user, c.password);
        // Once logged on, STATE answers with two lines.
        EXPECT_EQ(Ask(client, "STATE", 2), "System state " + c.state + "\r\n200 OK\r\n");
        EXPECT_EQ(Ask(client, "USER other"), "503 user already logged in\r\n");
        EXPECT_EQ(Ask(client, "PASS other"), "503 user already logged in\r\n");
        // LOGOF gets no reply line; the server just closes.
        ASSERT_TRUE(client.Send("LOGOF\r\n"));
        EXPECT_TRUE(client.ServerClosed());
    }
}

TEST_F(SvrThreadTest, RepliesBeforeLogOn) {
    StartServer();
    LineClient client;
    Connect(client);
    struct Case {
        std::string_view line;
        std::string_view reply;
    };
    // Before logon, each command that needs logon gets 503, PASS without USER among them. Unknown
    // or empty lines get 500, and a tab does not separate the command word.
    const std::vector<Case> cases = {
        {"run", kLogOnFirst},          {"RUN x.scp", kLogOnFirst},   {"FTP", kLogOnFirst},
        {"PUBLISH", kLogOnFirst},      {"LOCK", kLogOnFirst},        {"UNLOCK", kLogOnFirst},
        {"PROJECT beta", kLogOnFirst}, {"PASS s3cret", kLogOnFirst}, {"FOO", "500 eh?\r\n"},
        {"", "500 eh?\r\n"},           {"USER\tbob", "500 eh?\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Ask(client, c.line), c.reply);
    }
    // HELP works before logon: 12 command lines plus the 214 line make 13.
    EXPECT_EQ(Ask(client, "help", 13),
              "List of available Commands:\r\nRUN\r\nFTP\r\nPUBLISH\r\nUSER\r\nPASS\r\nHELP\r\n"
              "STATE\r\nLOGOF\r\nLOCK\r\nUNLOCK\r\nPROJECT\r\n214 OK\r\n");
    // The command word is matched in any case. Before logon the state is 0, followed by 200 OK.
    EXPECT_EQ(Ask(client, "State", 2), "System state 0\r\n200 OK\r\n");
    EXPECT_EQ(m_poster.Jobs().size(), 0u);
}

TEST_F(SvrThreadTest, CommandWordAndArgumentAreTrimmedAndOnlyTheWordUpperCased) {
    StartServer();
    LineClient client;
    Connect(client);
    // Outer blanks and tabs are trimmed, while the space inside "Pw 2" survives.
    EXPECT_EQ(Ask(client, "  user    bob  \t"), "331 Password required for bob\r\n");
    EXPECT_EQ(Ask(client, "pass   Pw 2 "), "230 OK\r\n");
}

TEST_F(SvrThreadTest, EchoedUserNameStaysOneLine) {
    StartServer();
    LineClient client;
    Connect(client);
    // The lone CR inside the name comes back as a space, so the echoed reply stays one line.
    EXPECT_EQ(Ask(client, "USER a\rQuarn"), "331 Password required for a Quarn\r\n");
    // After USER alone the state is 1, and the reply is a single line with no 200 OK.
    EXPECT_EQ(Ask(client, "STATE"), "System state 1\r\n");
}

TEST_F(SvrThreadTest, RefusedPasswordEndsConnectionAfterReply) {
    StartServer();
    // The password's case counts.
    for (const char* refused : {"PASS wrong", "pass pw 2"}) {
        SCOPED_TRACE(refused);
        LineClient client;
        Connect(client);
        // PASS before USER is refused, but the connection stays open.
        EXPECT_EQ(Ask(client, "PASS x"), kLogOnFirst);
        EXPECT_EQ(Ask(client, "USER bob"), "331 Password required for bob\r\n");
        // Both a wrong password and the right one in the wrong case get 530, and then the server
        // closes.
        EXPECT_EQ(Ask(client, refused), "530 Access denied\r\n");
        EXPECT_TRUE(client.ServerClosed());
    }
}

TEST_F(SvrThreadTest, MissingUsersFileRefusesButKeepsConnection) {
    std::filesystem::remove(ProgramDir() + "/passwords.txt");
    StartServer();
    LineClient client;
    Connect(client);
    EXPECT_EQ(Ask(client, "USER bob"), "331 Password required for bob\r\n");
    // With no users file the password is refused, yet unlike a wrong password the connection
    // survives, at state 0.
    EXPECT_EQ(Ask(client, "PASS Pw 2"), "530 Access denied\r\n");
    EXPECT_EQ(Ask(client, "STATE", 2), "System state 0\r\n200 OK\r\n");
}

// A failure is answered with the failed job's own message, never with the one the settings file
// holds from an earlier job.
TEST_F(SvrThreadTest, JobsArePostedAndAnsweredWhenTheyEnd) {
    // uploadchg=2 becomes the FTP job's param, and a bare RUN uses scriptfilename. lstprojerrmsg
    // holds a stale failure the replies must not use.
    WriteServerSettings(
        "[alpha]\r\nscriptfilename=main.scp\r\nuploadchg=2\r\n"
        "lstprojerrmsg=ERROR 26- 530 Refused by test\r\n");
    StartServer();
    LineClient client;
    ConnectAndLogOn(client);
    struct Case {
        std::string_view line;
        TaskJob job;
        int result;
        std::string failure;
        std::string_view reply;
    };
    const std::vector<Case> cases = {
        {"RUN sub/My Script.scp", {TASK_RUN_SCRIPT, 0, "sub/My Script.scp"}, 1, "", "200 OK\r\n"},
        {"run",
         {TASK_RUN_SCRIPT, 0, "main.scp"},
         0,
         "ERROR 7- please restart Quarn Pro.",
         "550 ERROR 7- please restart Quarn Pro.\r\n"},
        {"ftp", {TASK_UPLOAD, 2, ""}, 1, "", "200 OK\r\n"},
        {"PUBLISH",
         {TASK_PUBLISH, 0, ""},
         0,
         "ERROR 29- No space left on device",
         "550 ERROR 29- No space left on device\r\n"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(client.Send(std::string(c.line) + "\r\n"));
        ASSERT_TRUE(m_poster.WaitForJobs(i + 1));
        const TaskJob job = m_poster.Jobs()[i];
        EXPECT_EQ(job.code, c.job.code);
        EXPECT_EQ(job.param, c.job.param);
        EXPECT_EQ(job.scriptPath, c.job.scriptPath);
        // No reply may arrive while the job is still unfinished.
        EXPECT_TRUE(client.Silent(std::chrono::milliseconds(50)));
        // The test answers as the task thread would, and the reply below must be exactly the one
        // for this result.
        m_server->OnJobResult(job.requester, c.result, c.failure);
        EXPECT_EQ(client.Line(), c.reply);
    }
    // Every job came from the one connection.
    const std::vector<TaskJob> jobs = m_poster.Jobs();
    for (const TaskJob& job : jobs)
        EXPECT_EQ(job.requester, jobs.front().requester);
}

TEST_F(SvrThreadTest, OverLongScriptPathIsRefusedWithoutAJob) {
    StartServer();
    LineClient client;
    ConnectAndLogOn(client);
    const std::string path(kMaxPath + 1, 'p');
    // One character past kMaxPath gets ERROR 66 and posts nothing, which the check of job 0 below
    // confirms.
    EXPECT_EQ(Ask(client, "RUN " + path),
              "550 ERROR 66- the script file " + path + " could not be opened.\r\n");
    const std::string longest(kMaxPath, 'p');
    ASSERT_TRUE(client.Send("RUN " + longest + "\r\n"));
    ASSERT_TRUE(m_poster.WaitForJobs(1));
    EXPECT_EQ(m_poster.Jobs()[0].scriptPath, longest);
}

TEST_F(SvrThreadTest, RunningTaskMakesJobsLockAndProjectBusy) {
    StartServer();
    LineClient client;
    ConnectAndLogOn(client);
    // With g_bTaskBusy set, every job, LOCK and PROJECT get 551, but UNLOCK is still answered 214.
    g_bTaskBusy = 1;
    for (const char* line : {"RUN", "FTP", "PUBLISH", "LOCK", "PROJECT beta"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Ask(client, line), kBusy);
    }
    EXPECT_EQ(Ask(client, "UNLOCK"), kDone);
    g_bTaskBusy = 0;
    EXPECT_EQ(Ask(client, "LOCK"), kDone);
    EXPECT_EQ(m_poster.Jobs().size(), 0u);
}

TEST_F(SvrThreadTest, AwaitedJobMakesEveryConnectionBusyUntilItsResult) {
    StartServer();
    LineClient first, second;
    ConnectAndLogOn(first);
    ConnectAndLogOn(second);
    ASSERT_TRUE(first.Send("RUN\r\n"));
    // The first connection's RUN is posted, and until its result arrives both connections are
    // busy.
    const RequesterId requester = JobRequester(0);
    for (const char* line : {"RUN", "LOCK", "PROJECT beta"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Ask(first, line), kBusy);
        EXPECT_EQ(Ask(second, line), kBusy);
    }
    m_server->OnJobResult(requester, 1, "");
    // Only the requester gets the answer. Once it arrives, the other connection's job is posted
    // under a new requester.
    EXPECT_EQ(first.Line(), "200 OK\r\n");
    ASSERT_TRUE(second.Send("PUBLISH\r\n"));
    EXPECT_NE(JobRequester(1), requester);
    // The second connection's job sends nothing to the first.
    EXPECT_TRUE(first.Silent(std::chrono::milliseconds(50)));
}

TEST_F(SvrThreadTest, LockBindsOtherConnectionsOnly) {
    StartServer();
    LineClient holder, other;
    ConnectAndLogOn(holder);
    ConnectAndLogOn(other);
    // UNLOCK with no holder still answers 214.
    EXPECT_EQ(Ask(other, "UNLOCK"), kDone);  // no holder
    EXPECT_EQ(Ask(holder, "LOCK"), kDone);
    // The holder's second LOCK is refused as busy.
    EXPECT_EQ(Ask(holder, "LOCK"), kBusy);
    // Every command from the other connection, UNLOCK included, is busy while the lock is held.
    for (const char* line : {"UNLOCK", "LOCK", "RUN", "FTP", "PUBLISH", "PROJECT beta"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Ask(other, line), kBusy);
    }
    // The holder may still post jobs under its own lock.
    ASSERT_TRUE(holder.Send("RUN a.scp\r\n"));
    m_server->OnJobResult(JobRequester(0), 1, "");
    EXPECT_EQ(holder.Line(), "200 OK\r\n");
    EXPECT_EQ(Ask(holder, "UNLOCK"), kDone);
    EXPECT_EQ(Ask(other, "LOCK"), kDone);
    EXPECT_EQ(m_poster.Jobs().size(), 1u);
}

TEST_F(SvrThreadTest, ProjectSwitchesTheActiveProject) {
    StartServer();
    LineClient client;
    ConnectAndLogOn(client);
    // PROJECT beta sets the project globals, the canonical directory, the working directory and
    // defprofile, and posts FRAME_SELECT_PROJECT to the window.
    EXPECT_EQ(Ask(client, "project beta"), kDone);
    EXPECT_EQ(g_strProject.Get(), "beta");
    EXPECT_EQ(g_szProjectDir.Get(), std::filesystem::canonical(ProjectDir("beta")).string());
    EXPECT_EQ(CurrentDirectory(), g_szProjectDir.Get());
    EXPECT_EQ(g_settings.GetGlobal(global_key::defprofile), "beta");
    EXPECT_EQ(g_szPendingProject.Get(), "beta");
    platform::PostedMessage message;
    ASSERT_TRUE(m_window.TryTake(message));
    EXPECT_EQ(message.message, WM_FRAMENOTIFY);
    EXPECT_EQ(message.wParam, FRAME_SELECT_PROJECT);
}

TEST_F(SvrThreadTest, ProjectRefusalsChangeNothing) {
    StartServer();
    LineClient client;
    ConnectAndLogOn(client);
    const std::string cwd = CurrentDirectory();
    // "gamma" is listed, but has no directory.
    for (const char* line : {"PROJECT", "PROJECT delta", "PROJECT Beta", "PROJECT gamma",
                             "PROJECT ../projects/beta"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Ask(client, line), kInvalidProject);
    }
    {
        // While the test thread holds g_csProject, a valid PROJECT is answered busy.
        std::lock_guard held(g_csProject);
        EXPECT_EQ(Ask(client, "PROJECT beta"), kBusy);
    }
    // After every refusal, nothing has changed and no message was posted.
    EXPECT_EQ(g_strProject.Get(), "alpha");
    EXPECT_EQ(CurrentDirectory(), cwd);
    EXPECT_EQ(g_settings.GetGlobal(global_key::defprofile), "alpha");
    platform::PostedMessage message;
    EXPECT_FALSE(m_window.TryTake(message));
}

TEST_F(SvrThreadTest, ClosedRequesterGetsNothingAndLosesItsLock) {
    StartServer();
    LineClient leaver, stayer;
    ConnectAndLogOn(leaver);
    EXPECT_EQ(Ask(leaver, "LOCK"), kDone);
    ASSERT_TRUE(leaver.Send("RUN\r\n"));
    const RequesterId gone = JobRequester(0);
    // Closing the leaver frees its lock, while its job still counts as running.
    leaver.Close();

    // A new connection: it must never be taken for the one that left.
    ConnectAndLogOn(stayer);
    EXPECT_EQ(Ask(stayer, "UNLOCK"), kDone);  // the lock went with its holder
    EXPECT_EQ(Ask(stayer, "RUN"), kBusy);     // the job still runs
    // The result for the closed requester reaches nobody, and the state shows the job over.
    m_server->OnJobResult(gone, 1, "");
    EXPECT_EQ(Ask(stayer, "STATE", 2), "System state 2\r\n200 OK\r\n");
    ASSERT_TRUE(stayer.Send("RUN\r\n"));
    const RequesterId next = JobRequester(1);
    // The new connection's job never reuses the departed requester's id.
    EXPECT_NE(next, gone);
    m_server->OnJobResult(next, 1, "");
    EXPECT_EQ(stayer.Line(), "200 OK\r\n");
}

TEST_F(SvrThreadTest, FullTableClosesNewConnectionsAtOnce) {
    // With a table of two, the third connection is closed without a greeting. After first logs
    // off, its slot takes a new client, and second is unaffected.
    StartServer(2);
    LineClient first, second, refused;
    Connect(first);
    Connect(second);
    ASSERT_TRUE(refused.Connect(m_nPort));
    EXPECT_TRUE(refused.ServerClosed());
    ASSERT_TRUE(first.Send("LOGOF\r\n"));
    EXPECT_TRUE(first.ServerClosed());
    Connect(refused);
    EXPECT_EQ(Ask(second, "STATE"), "System state 0\r\n");
}

TEST_F(SvrThreadTest, ListenFailureWarnsAndServerRunsWithoutListener) {
    platform::PollListener taken;
    std::string error;
    // Holding the port makes the server's Listen fail.
    ASSERT_TRUE(taken.Listen(m_nPort, 5, &error)) << error;
    CScriptedPrompter prompter;
    CScopedPrompter installed(prompter);
    // Preset to 7 to show that Start frees the lock even without a listener.
    g_nLockHolder = 7;
    CSvrThread server(m_poster, &m_window);
    ASSERT_EQ(server.Start(), 1);
    EXPECT_EQ(server.Port(), 0);
    EXPECT_EQ(g_nLockHolder, -1);
    // A result for a requester that is not connected answers nobody.
    server.OnJobResult(1, 1, "");  // answers nobody
    // Stop joins the thread, so the warning has been shown before it is checked.
    server.Stop();
    ASSERT_EQ(prompter.Questions().size(), 1u);
    const CScriptedPrompter::Question& warning = prompter.Questions()[0];
    EXPECT_EQ(warning.text, "There was an error when attempting to listen on socket " +
                                std::to_string(m_nPort) +
                                ".Try setting a new network control port.");
    EXPECT_EQ(warning.caption, "Quarn Pro");
    EXPECT_EQ(warning.type, 48);
    EXPECT_EQ(warning.owner, &m_window);
}

TEST_F(SvrThreadTest, DisabledServerDoesNotListen) {
    // With ncen=0 nothing listens, the lock holder stays 7, and no prompt is shown.
    WriteSettings("[global]\r\nncen=0\r\nncport=" + std::to_string(m_nPort) + "\r\n");
    CScriptedPrompter prompter;
    CScopedPrompter installed(prompter);
    g_nLockHolder = 7;
    CSvrThread server(m_poster, &m_window);
    ASSERT_EQ(server.Start(), 1);
    EXPECT_EQ(server.Port(), 0);
    EXPECT_EQ(g_nLockHolder, 7);
    LineClient client;
    EXPECT_FALSE(client.Connect(m_nPort));
    server.Stop();
    EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(SvrThreadTest, StopClosesEveryConnection) {
    StartServer();
    LineClient client;
    ConnectAndLogOn(client);
    EXPECT_EQ(Ask(client, "LOCK"), kDone);
    // Stop closes the holder's connection, which frees the lock, and the port stops accepting.
    m_server->Stop();
    EXPECT_TRUE(client.ServerClosed());
    EXPECT_EQ(g_nLockHolder, -1);
    LineClient late;
    EXPECT_FALSE(late.Connect(m_nPort));
}

}  // namespace
