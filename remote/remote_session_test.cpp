// The session against a scripted server: the exact lines remote sends, in order, each only after
// the reply before it (a reply that ends the exchange early proves the client waited for it),
// the message every reply leads to, and the time-outs against a server that stalls.

#include "remote/remote_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "remote/scripted_log_on.h"
#include "tests/fixtures/free_port.h"
#include "tests/fixtures/scripted_ftp_server.h"

namespace {

using fixtures::ScriptedFtpServer;
using Lines = std::vector<std::string>;
using Script = std::function<void(ScriptedFtpServer&)>;
using namespace std::chrono_literals;

// Sets the session time-out for one test and puts the default back.
class ScopedTimeout {
public:
    // SetTimeout is static, so the value applies to every session in the process until the
    // destructor sets kDefaultTimeout again; it does not restore any earlier custom value.
    explicit ScopedTimeout(CRemoteSession::Milliseconds timeout) {
        CRemoteSession::SetTimeout(timeout);
    }
    ~ScopedTimeout() { CRemoteSession::SetTimeout(CRemoteSession::kDefaultTimeout); }
};

// A session logged on (or not) to a scripted server whose steps end with the client's close,
// so that a line sent after the expected ones fails the script.
class Exchange {
public:
    // The steps are queued on the server before Start. Appending ExpectClose last means that any
    // line the client sends after the expected ones arrives where the close was expected and fails
    // the script. Cases whose steps end with CloseControl pass false, because the server has
    // already ended the exchange itself.
    explicit Exchange(const Script& steps, bool closeEnds = true) {
        steps(m_server);
        if (closeEnds) m_server.ExpectClose();
        m_started = m_server.Start();
    }
    // These are the credentials every scripted log-on expects; the password holds a space, so the
    // server's "pass a b" line shows that it goes out unchanged.
    std::optional<RemoteMessage> LogOn() {
        return m_session->LogOn("127.0.0.1", m_server.Port(), "ann", "a b");
    }
    int Port() const { return m_server.Port(); }
    CRemoteSession& Session() { return *m_session; }
    // Closes the client's connection and checks what the server got.
    void ExpectSent(const Lines& lines) {
        // The session must go first: the script's last step is the client's close, so WaitDone
        // would not finish while the session still held the connection. Session() must not be used
        // after this call.
        m_session.reset();
        EXPECT_TRUE(m_server.WaitDone()) << m_server.Failure();
        EXPECT_EQ(m_server.Received(), lines);
    }
    bool Started() const { return m_started; }
    // `shown` as this exchange shows it: kLost names the server and port.
    RemoteMessage Shown(const RemoteMessage& shown) const {
        return shown == kLost ? remote_message::ConnectionLost("127.0.0.1", m_server.Port())
                              : shown;
    }

    // Stands for the message of a lost connection, which names the scripted server's port.
    static inline const RemoteMessage kLost{"<connection lost>"};

private:
    // Declared before m_session, so when an Exchange is destroyed the session goes first, while
    // the server is still alive.
    ScriptedFtpServer m_server;
    // Held through a pointer so that ExpectSent can destroy the session in the middle of a test.
    std::unique_ptr<CRemoteSession> m_session = std::make_unique<CRemoteSession>();
    // Kept rather than asserted in the constructor, so each test asserts it with its own trace.
    bool m_started = false;
};

struct CommandCase {
    const char* name;
    // An empty project means that no lock, project or unlock lines are sent; the script goes after
    // the command only for run, as the publish case shows.
    std::string command, project, script;
    Script steps;  // after the log-on
    RemoteMessage shown;
    Lines sent;  // after the log-on
    // False where the steps end with the server closing the control connection, so that no client
    // close is expected after it.
    bool closeEnds = true;
};

TEST(RemoteSessionTest, SendsEachCommandWithItsProjectSwitchAndShowsTheReply) {
    const std::vector<CommandCase> cases{
        {"run without a project is one line",
         "run",
         "",
         "s.scp",
         [](auto& s) { s.Expect("run s.scp").Reply("200 OK"); },
         remote_message::CommandSuccessful(),
         {"run s.scp"}},
        {"an empty script leaves the blank",
         "run",
         "",
         "",
         [](auto& s) { s.Expect("run ").Reply("200 OK"); },
         remote_message::CommandSuccessful(),
         {"run "}},
        {"publish",
         "publish",
         "",
         "s.scp",
         [](auto& s) { s.Expect("publish").Reply("200 OK"); },
         remote_message::CommandSuccessful(),
         {"publish"}},
        {"ftp",
         "ftp",
         "",
         "",
         [](auto& s) { s.Expect("ftp").Reply("200 OK"); },
         remote_message::CommandSuccessful(),
         {"ftp"}},
        {"a project is switched to under the lock",
         "run",
         "shop",
         "s.scp",
         [](auto& s) {
             // The project switch sits between lock and the job, and unlock is sent only after the
             // job's reply.
             s.Expect("lock").Reply("214 OK").Expect("project shop").Reply("214 OK");
             s.Expect("run s.scp").Reply("200 OK").Expect("unlock").Reply("214 OK");
         },
         remote_message::CommandSuccessful(),
         {"lock", "project shop", "run s.scp", "unlock"}},
        {"a lock other than 551 goes on",
         "ftp",
         "shop",
         "",
         [](auto& s) {
             // Only 551 on lock stops the command, so the 500 goes on to the project. A 551 on
             // unlock leaves the job's success as the result.
             s.Expect("lock").Reply("500 eh?").Expect("project shop").Reply("214 OK");
             s.Expect("ftp").Reply("200 OK").Expect("unlock").Reply("551 BUSY");
         },
         remote_message::CommandSuccessful(),
         {"lock", "project shop", "ftp", "unlock"}},
        {"a busy lock ends the command",
         "run",
         "shop",
         "",
         [](auto& s) { s.Expect("lock").Reply("551 BUSY"); },
         remote_message::Busy(),
         {"lock"}},
        {"a refused project is unlocked",
         "publish",
         "nowhere",
         "",
         [](auto& s) {
             // A refused project is still unlocked before ProjectError comes back, and the job
             // itself is never sent.
             s.Expect("lock").Reply("214 OK").Expect("project nowhere");
             s.Reply("550 Invalid project name").Expect("unlock").Reply("214 OK");
         },
         remote_message::ProjectError(),
         {"lock", "project nowhere", "unlock"}},
        {"a busy project is a project error",
         "run",
         "shop",
         "",
         [](auto& s) {
             // A 551 here gives ProjectError, not Busy: only lock and the job map 551 to Busy.
             s.Expect("lock").Reply("214 OK").Expect("project shop").Reply("551 BUSY");
             s.Expect("unlock").Reply("214 OK");
         },
         remote_message::ProjectError(),
         {"lock", "project shop", "unlock"}},
        {"a failed job shows the server's text",
         "run",
         "",
         "bad.scp",
         [](auto& s) { s.Expect("run bad.scp").Reply("550 out of stock"); },
         remote_message::CommandFailed("out of stock"),
         {"run bad.scp"}},
        {"a failed job in a project is unlocked before it is shown",
         "run",
         "shop",
         "bad.scp",
         [](auto& s) {
             s.Expect("lock").Reply("214 OK").Expect("project shop").Reply("214 OK");
             // The failed job's text is returned only after the unlock's reply has been read.
             s.Expect("run bad.scp").Reply("550 out of stock").Expect("unlock").Reply("214 OK");
         },
         remote_message::CommandFailed("out of stock"),
         {"lock", "project shop", "run bad.scp", "unlock"}},
        {"a busy job",
         "publish",
         "",
         "",
         [](auto& s) { s.Expect("publish").Reply("551 BUSY"); },
         remote_message::Busy(),
         {"publish"}},
        {"a reply shorter than its code and blank has no text",
         "run",
         "",
         "",
         [](auto& s) { s.Expect("run ").Reply("550"); },
         remote_message::CommandFailed(""),
         {"run "}},
        {"a connection that ends before the job's reply is lost",
         "ftp",
         "",
         "",
         [](auto& s) { s.Expect("ftp").CloseControl(); },
         Exchange::kLost,
         {"ftp"},
         false},
        {"a lock answered by the server's end is no project refusal",
         "run",
         "shop",
         "",
         [](auto& s) { s.Expect("lock").CloseControl(); },
         Exchange::kLost,
         {"lock"},
         false},
        {"a project answered by the server's end",
         "publish",
         "shop",
         "",
         [](auto& s) { s.Expect("lock").Reply("214 OK").Expect("project shop").CloseControl(); },
         Exchange::kLost,
         {"lock", "project shop"},
         false},
        {"an unlock answered by the server's end still shows the job's result",
         "ftp",
         "shop",
         "",
         [](auto& s) {
             // The server ends the connection instead of answering unlock, yet the result is still
             // the job's success; closeEnds is false because the server has already closed.
             s.Expect("lock").Reply("214 OK").Expect("project shop").Reply("214 OK");
             s.Expect("ftp").Reply("200 OK").Expect("unlock").CloseControl();
         },
         remote_message::CommandSuccessful(),
         {"lock", "project shop", "ftp", "unlock"},
         false},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's steps follow the shared log-on steps on the same server.
        Exchange exchange(
            [&](ScriptedFtpServer& s) {
                LogOnSteps(s);
                c.steps(s);
            },
            c.closeEnds);
        ASSERT_TRUE(exchange.Started());
        // LogOn gives nullopt on success and a message only on failure.
        ASSERT_EQ(exchange.LogOn(), std::nullopt);
        const RemoteMessage shown = exchange.Shown(c.shown);
        EXPECT_EQ(exchange.Session().SendCommand(c.command, c.project, c.script), shown);
        // A lost connection is given up: the next command sends nothing and says so again.
        if (c.shown == Exchange::kLost) {
            // The second command has a project, so without this rule it would send lock; the
            // unchanged server record proves that nothing went out.
            EXPECT_EQ(exchange.Session().SendCommand("run", "shop", ""), shown);
        }
        // The expected lines for the command come after those the log-on itself sent.
        exchange.ExpectSent(WithLogOn(c.sent));
    }
}

TEST(RemoteSessionTest, AServerThatDelaysThePasswordsAnswerIsWaitedForOnce) {
    struct Case {
        const char* name;
        std::string answer;  // after the delay; "" sends nothing more
        std::optional<RemoteMessage> shown;
    };
    // Each 200 ms pause is shorter than the 300 ms time-out, but the two together (400 ms) are
    // longer. These cases pass only if the wait after "pass a b" starts again when the 120 line
    // arrives.
    const ScopedTimeout timeout(300ms);
    const std::vector<Case> cases{
        {"logged on after the delay", "230 OK", std::nullopt},
        {"refused after the delay", "530 Access denied", remote_message::AccessDenied()},
        {"no answer after the delay", "", remote_message::AccessDenied()},
        {"a second delay is no answer", "120 Logon delayed", remote_message::AccessDenied()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange exchange([&](ScriptedFtpServer& s) {
            s.Reply("220 Hi").Expect("user ann").Reply("331 Password required for ann");
            // Longer than one time-out in all: the wait starts again after the delay's line.
            s.Expect("pass a b").Pause(200ms).Reply("120 Logon delayed after failed attempts");
            s.Pause(200ms);
            // With an empty answer the server stays silent after the second pause, so the read
            // times out and the log-on counts as refused.
            if (!c.answer.empty()) s.Reply(c.answer);
        });
        ASSERT_TRUE(exchange.Started());
        int delays = 0;
        EXPECT_EQ(
            exchange.Session().LogOn("127.0.0.1", exchange.Port(), "ann", "a b", [&] { ++delays; }),
            c.shown);
        // The callback runs once, for the first 120 only; in the "second delay" case the next 120
        // ends the log-on as AccessDenied instead of calling it again.
        EXPECT_EQ(delays, 1);
        exchange.ExpectSent({"user ann", "pass a b"});
    }
}

struct LogOnCase {
    const char* name;
    Script steps;
    RemoteMessage shown;
    Lines sent;
};

TEST(RemoteSessionTest, AFailedLogOnShowsItsMessageAndLeavesEveryCommandRefused) {
    const std::vector<LogOnCase> cases{
        {"a greeting that is not 220",
         [](auto& s) { s.Reply("421 Service not available"); },
         remote_message::InvalidGreeting(),
         {}},
        {"no greeting before the end",
         [](auto& s) { s.CloseControl(); },
         remote_message::InvalidGreeting(),
         {}},
        {"a user reply that is not 331",
         [](auto& s) { s.Reply("220 Hi").Expect("user ann").Reply("500 eh?"); },
         remote_message::InvalidUserReply(),
         {"user ann"}},
        {"a refused password",
         [](auto& s) {
             s.Reply("220 Hi").Expect("user ann").Reply("331 Password required for ann");
             s.Expect("pass a b").Reply("530 Access denied");
         },
         remote_message::AccessDenied(),
         {"user ann", "pass a b"}},
    };
    for (const LogOnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is picked by its name, because that script closes the connection itself;
        // renaming the case changes which script waits for the client's close.
        Exchange exchange(c.steps, c.name != std::string("no greeting before the end"));
        ASSERT_TRUE(exchange.Started());
        EXPECT_EQ(exchange.LogOn(), c.shown);
        // Every command after a failed log-on gives NotLoggedOn and sends nothing, since the lines
        // received still equal c.sent.
        EXPECT_FALSE(exchange.Session().LoggedOn());
        for (const char* command : {"run", "publish", "ftp"})
            EXPECT_EQ(exchange.Session().SendCommand(command, "shop", ""),
                      remote_message::NotLoggedOn());
        exchange.ExpectSent(c.sent);
    }
}

TEST(RemoteSessionTest, AServerThatIsNotRunningCannotBeConnectedTo) {
    // Returns a loopback port with nothing listening; 0 means no port was found.
    const int port = fixtures::FreeLoopbackPort();
    ASSERT_NE(port, 0);
    CRemoteSession session;
    EXPECT_EQ(session.LogOn("127.0.0.1", port, "ann", "a b"), remote_message::ConnectError());
    EXPECT_EQ(session.SendCommand("run", "", ""), remote_message::NotLoggedOn());
    // A host under the reserved .invalid domain cannot be resolved, and that failure gives the
    // same ConnectError as a refused port.
    EXPECT_EQ(session.LogOn("no such host.invalid", port, "ann", "a b"),
              remote_message::ConnectError());
}

TEST(RemoteSessionTest, EveryReplyButAJobsTimesOutAsThatStepsReadFailure) {
    // Each log-on script below stops before the reply the client is waiting for, so every one of
    // these cases ends by the 150 ms time-out.
    const ScopedTimeout timeout(150ms);
    const std::vector<LogOnCase> logOns{
        {"greeting", [](auto&) {}, remote_message::InvalidGreeting(), {}},
        {"user",
         [](auto& s) { s.Reply("220 Hi").Expect("user ann"); },
         remote_message::InvalidUserReply(),
         {"user ann"}},
        {"pass",
         [](auto& s) {
             s.Reply("220 Hi").Expect("user ann").Reply("331 Password required for ann");
             s.Expect("pass a b");
         },
         remote_message::AccessDenied(),
         {"user ann", "pass a b"}},
    };
    for (const LogOnCase& c : logOns) {
        SCOPED_TRACE(c.name);
        Exchange exchange(c.steps);
        ASSERT_TRUE(exchange.Started());
        EXPECT_EQ(exchange.LogOn(), c.shown);
        exchange.ExpectSent(c.sent);
    }

    const std::vector<CommandCase> commands{
        {"lock", "run", "shop", "", [](auto& s) { s.Expect("lock"); }, Exchange::kLost, {"lock"}},
        {"project, then still unlocked",
         "run",
         "shop",
         "",
         [](auto& s) { s.Expect("lock").Reply("214 OK").Expect("project shop").Expect("unlock"); },
         Exchange::kLost,
         {"lock", "project shop", "unlock"}},
        {"unlock after the job",
         "run",
         "shop",
         "",
         [](auto& s) {
             s.Expect("lock").Reply("214 OK").Expect("project shop").Reply("214 OK");
             // The job's reply arrives; only the unlock after it times out, and that also gives a
             // lost connection.
             s.Expect("run ").Reply("200 OK").Expect("unlock");
         },
         Exchange::kLost,
         {"lock", "project shop", "run ", "unlock"}},
        {"a job's reply is waited for as long as the job",
         "publish",
         "",
         "",
         [](auto& s) { s.Expect("publish").Pause(800ms).Reply("200 OK"); },
         remote_message::CommandSuccessful(),
         {"publish"}},
    };
    for (const CommandCase& c : commands) {
        SCOPED_TRACE(c.name);
        Exchange exchange([&](ScriptedFtpServer& s) {
            LogOnSteps(s);
            c.steps(s);
        });
        ASSERT_TRUE(exchange.Started());
        ASSERT_EQ(exchange.LogOn(), std::nullopt);
        EXPECT_EQ(exchange.Session().SendCommand(c.command, c.project, c.script),
                  exchange.Shown(c.shown));
        exchange.ExpectSent(WithLogOn(c.sent));
    }
}

TEST(RemoteSessionTest, AbortEndsTheWaitForAJobFromAnotherThread) {
    std::atomic<bool> waiting{false};
    Exchange exchange([&](ScriptedFtpServer& s) {
        LogOnSteps(s);
        // Set on the server's thread once "run " has arrived; no reply follows, so the client
        // stays in its wait for the job's reply.
        s.Expect("run ").Call([&] { waiting = true; });
    });
    ASSERT_TRUE(exchange.Started());
    ASSERT_EQ(exchange.LogOn(), std::nullopt);
    // Once the command has arrived, so the session is in its wait for the job's reply.
    std::thread aborter([&] {
        // Polls until the command has arrived, so Abort cannot come before the wait it must end.
        while (!waiting)
            std::this_thread::sleep_for(1ms);
        exchange.Session().Abort();
    });
    // An aborted wait gives the same message as a connection the server closed.
    EXPECT_EQ(exchange.Session().SendCommand("run", "", ""),
              remote_message::ConnectionLost("127.0.0.1", exchange.Port()));
    // Joined before ExpectSent destroys the session, which the aborting thread uses.
    aborter.join();
    exchange.ExpectSent(WithLogOn({"run "}));
}

TEST(RemoteSessionTest, ReplyCodeAndTextSplitTheLine) {
    struct Case {
        std::string line;
        int code;
        std::string text;
    };
    // The text is everything after the fourth character, and the code is a leading number read
    // past any blanks, or 0 when there is none. "OK then" therefore gives code 0 and text "hen",
    // while " 214 OK" gives 214 and " OK".
    for (const Case& c : std::vector<Case>{{"200 OK", 200, "OK"},
                                           {"550 out of stock", 550, "out of stock"},
                                           {"550 ", 550, ""},
                                           {"550", 550, ""},
                                           {"", 0, ""},
                                           {"OK then", 0, "hen"},
                                           {" 214 OK", 214, " OK"}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ReplyCode(c.line), c.code);
        EXPECT_EQ(ReplyText(c.line), c.text);
    }
}

}  // namespace
