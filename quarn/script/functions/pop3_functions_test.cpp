/*
 * Tests the script interpreter's POP3 functions (pop3session, getmails, msgno, getmsg, deletemail,
 * mailheader) against a scripted local server that replays a fixed dialogue and records every
 * command it receives. Each test first queues the server's side with LogonSteps, Retrieve and
 * Expect/Reply chains, then builds script text with Open and OnPage. Run starts the server, runs
 * the script through RunScript and waits for the server to finish its script. The checks then
 * compare the Outcome (result code, message, written page, variables) and the list of received
 * commands with what the dialogue should produce.
 */
#include "quarn/script/functions/pop3_functions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/script/script_interpreter.h"
#include "quarn/script/testing/script_test_support.h"
#include "quarn/services/pop3_session.h"
#include "tests/fixtures/scripted_ftp_server.h"

namespace {

using namespace std::chrono_literals;
using fixtures::ScriptedFtpServer;
using script_testing::ScriptTestProject;
using Lines = std::vector<std::string>;

// Message the interpreter reports when a script runs to its end; kUndefined marks a page that was
// not written or a variable that is not defined.
const std::string kComplete = "Script execution complete.";
const std::string kUndefined = "<undefined>";

struct Outcome {
    int result = 0;
    std::string message;
    std::string page;
    // ?v? after the run, or kUndefined; and whether mailnumber is still defined.
    std::string v;
    bool mailVariablesLeft = false;
};

// The script runs with ?v?, ?w? and ?x? defined.
Outcome RunScript(const ScriptTestProject& project, std::string_view script) {
    Outcome outcome;
    // If the script file cannot be written the outcome stays default (result 0, empty message), so
    // the caller's message checks fail instead of running a stale script.
    if (!project.WriteFile(ScriptTestProject::kScriptName, script)) return outcome;
    CScriptInterpreter interp(nullptr);
    // Only v, w and x are defined; a script naming any other variable, such as ?nope?, hits the
    // undefined-variable error.
    for (const std::string name : {"v", "w", "x"})
        interp.DefineVariable(name);
    outcome.result = interp.RunScript(ScriptTestProject::kScriptName, 0);
    outcome.message = interp.m_strMessage;
    outcome.page = project.Page("p.html").value_or(kUndefined);
    outcome.v = interp.GetVariableValue("v", 0) ? interp.m_strValue : kUndefined;
    // getmails defines mailnumber while its block runs, so a nonzero result here means the
    // variable survived the loop.
    outcome.mailVariablesLeft = interp.GetVariableValue("mailnumber", 0) != 0;
    // Every run, whether it succeeds or fails, must leave no POP3 session attached to the
    // interpreter.
    EXPECT_EQ(interp.m_pPop3, nullptr);
    return outcome;
}

// Wraps the body so its output goes to p.html, which RunScript reads back as outcome.page;
// OnPage("x") gives &html("p.html"){x}.
std::string OnPage(std::string_view body) {
    return "&html(\"p.html\"){" + std::string(body) + "}";
}

// Greeting plus the USER/PASS exchange for the credentials "u" and "p" that Open always passes;
// returns the server so more steps can be chained.
ScriptedFtpServer& LogonSteps(ScriptedFtpServer& server) {
    return server.Reply("+OK ready").Expect("USER u").Reply("+OK").Expect("PASS p").Reply("+OK in");
}

// Serves messages 1..n: RETR i answers "Subject: m<i>", an empty line and "body <i>".
ScriptedFtpServer& Retrieve(ScriptedFtpServer& server, int number) {
    // The reply is a header line, a blank separator line, one body line and the "." terminator;
    // tests expect the header without the blank line and the body as "body <i>\r\n".
    const std::string n = std::to_string(number);
    return server.Expect("RETR " + n)
        .Reply("+OK")
        .Reply("Subject: m" + n)
        .Reply("")
        .Reply("body " + n)
        .Reply(".");
}

class Pop3FunctionsTest : public testing::Test {
protected:
    // Stops the test at once if the temporary project could not be created, since every script is
    // written into it.
    void SetUp() override { ASSERT_TRUE(m_project.Ok()) << m_project.Error(); }

    // `call` is "pop3session" or "getmails" with its extra arguments after the port, e.g.
    // "getmails" and ",128".
    std::string Open(const ScriptedFtpServer& server, std::string_view call,
                     std::string_view flags = "") const {
        const std::string port = std::to_string(server.Port());
        if (call == "getmails")
            return "&getmails(\"127.0.0.1\",\"u\",\"p\"," +
                   std::string(flags.empty() ? "0" : flags) + "," + port + ")";
        return "&pop3session(\"127.0.0.1\",\"u\",\"p\"," + port + ")";
    }

    Outcome Run(ScriptedFtpServer& server, std::string_view script) {
        // A script that retries would reconnect to a server that is not there for ever.
        if (!server.Start()) {
            ADD_FAILURE() << server.Failure();
            return {};
        }
        Outcome outcome = RunScript(m_project, script);
        // WaitDone fails if the client did not go through every queued step, so a missing QUIT or
        // close is reported here.
        EXPECT_TRUE(server.WaitDone()) << server.Failure();
        return outcome;
    }

    ScriptTestProject m_project;
};

// msgno stores 2 in ?v?, getmsg fills ?w? with the header and ?x? with the body of message 2, and
// result 1 marks success.
TEST_F(Pop3FunctionsTest, SessionReadsCountsDeletesAndQuits) {
    ScriptedFtpServer server;
    LogonSteps(server).Expect("STAT").Reply("+OK 2 320");
    Retrieve(server, 2).Expect("DELE 1").Reply("+OK Marked").Expect("QUIT");
    const Outcome outcome =
        Run(server, OnPage(Open(server, "pop3session") +
                           "{&msgno(?v?)[?v?]&getmsg(?w?,?x?,2,del)<?w?|?x?>&deletemail(1)}after"));
    EXPECT_EQ(outcome.message, kComplete);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.page, "[2]<Subject: m2|body 2\r\n>after");
    EXPECT_EQ(server.Received(), (Lines{"USER u", "PASS p", "STAT", "RETR 2", "DELE 1", "QUIT"}));
}

// Break, continue and return end the session block there; the session still quits.
TEST_F(Pop3FunctionsTest, BreakContinueAndReturnEndTheBlock) {
    // For each jump the page must be "acd": the text after the jump is skipped, yet "c" after the
    // block still prints, so even &return() leaves only the session block here, and QUIT is still
    // sent.
    for (const std::string jump : {"&break()", "&continue()", "&return()"}) {
        SCOPED_TRACE(jump);
        ScriptedFtpServer server;
        LogonSteps(server).Expect("DELE 1").Reply("+OK").Expect("QUIT");
        const Outcome outcome =
            Run(server, OnPage("&defsub(\"s\"){" + Open(server, "pop3session") +
                               "{a&deletemail(1)" + jump + "b&deletemail(2)}c}&s()d"));
        EXPECT_EQ(outcome.message, kComplete);
        EXPECT_EQ(outcome.page, "acd");
        EXPECT_EQ(server.Received(), (Lines{"USER u", "PASS p", "DELE 1", "QUIT"}));
    }
}

// A failure inside the block closes the session without QUIT, so nothing is deleted.
TEST_F(Pop3FunctionsTest, FailureLeavesWithoutQuit) {
    // script queues the steps after logon, body follows the pop3session call, message is a
    // required prefix and sent lists the commands expected after USER and PASS.
    struct Case {
        const char* name;
        std::function<void(ScriptedFtpServer&)> script;
        std::string body;
        std::string message;
        Lines sent;
    };
    const std::vector<Case> cases = {
        {"die after a deletion",
         [](ScriptedFtpServer& s) { s.Expect("DELE 1").Reply("+OK").ExpectClose(); },
         "{&deletemail(1)&die()}",
         "ERROR 87-",
         {"DELE 1"}},
        {"nested session",
         [](ScriptedFtpServer& s) { s.ExpectClose(); },
         "{&pop3session(\"h\",\"u\",\"p\"){}}",
         "ERROR 15- nesting of POP3 sessions is illegal.",
         {}},
        {"negative STAT (msgno)",
         [](ScriptedFtpServer& s) { s.Expect("STAT").Reply("-ERR busy").ExpectClose(); },
         "{&msgno(?v?)}",
         "ERROR 104- POP3 mail error ERR busy",
         {"STAT"}},
        {"unknown message",
         [](ScriptedFtpServer& s) {
             s.Expect("RETR 9").Reply("-ERR There's no message 9.").ExpectClose();
         },
         "{&getmsg(?v?,?w?,9)}",
         "ERROR 104- POP3 mail error ERR There's no message 9.",
         {"RETR 9"}},
        {"text ends inside the block",
         [](ScriptedFtpServer& s) { s.ExpectClose(); },
         "{",
         "ERROR 79- end of script reached before program block closed.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        LogonSteps(server);
        c.script(server);
        const Outcome outcome = Run(server, Open(server, "pop3session") + c.body);
        EXPECT_EQ(outcome.result, 0);
        // rfind(x, 0) == 0 is a prefix test, because the interpreter may add text after the error
        // message.
        EXPECT_EQ(outcome.message.rfind(c.message, 0), 0u) << outcome.message;
        Lines sent = {"USER u", "PASS p"};
        sent.insert(sent.end(), c.sent.begin(), c.sent.end());
        EXPECT_EQ(server.Received(), sent);
    }
}

TEST_F(Pop3FunctionsTest, GetmailsRunsTheBlockPerMessage) {
    struct Case {
        const char* name;
        std::string flags;
        std::string block;
        std::string stat;
        // passes is how many messages get a RETR; with deletes each RETR is followed by DELE of
        // the same number.
        int passes;  // messages retrieved
        bool deletes;
        std::string page;
    };
    const std::vector<Case> cases = {
        {"deletes each", "0", "{?mailnumber?:?mailheader?;}", "+OK 2 99", 2, true,
         "1:Subject: m1;2:Subject: m2;"},
        {"nodel keeps them", "nodel", "{?mailbody?}", "+OK 2 99", 2, false, "body 1\r\nbody 2\r\n"},
        {"empty mailbox skips the block", "0", "{never}", "+OK 0 0", 0, false, ""},
        {"count without a size", "128", "{?mailnumber?}", "+OK 1", 1, false, "1"},
        {"break ends the loop", "0", "{?mailnumber?&break()x}", "+OK 3 99", 1, true, "1"},
        {"continue goes on", "0", "{?mailnumber?&continue()x}", "+OK 2 99", 2, true, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        LogonSteps(server).Expect("STAT").Reply(c.stat);
        Lines sent = {"USER u", "PASS p", "STAT"};
        // Builds the queued dialogue and the expected command list in the same order, so the lists
        // match only if getmails does RETR i then DELE i for i from 1.
        for (int i = 1; i <= c.passes; ++i) {
            Retrieve(server, i);
            sent.push_back("RETR " + std::to_string(i));
            if (c.deletes) {
                server.Expect("DELE " + std::to_string(i)).Reply("+OK");
                sent.push_back("DELE " + std::to_string(i));
            }
        }
        server.Expect("QUIT");
        sent.push_back("QUIT");
        const Outcome outcome = Run(server, OnPage(Open(server, "getmails", c.flags) + c.block));
        EXPECT_EQ(outcome.message, kComplete);
        EXPECT_EQ(outcome.page, c.page);
        // After the loop finishes, mailnumber must no longer be defined.
        EXPECT_FALSE(outcome.mailVariablesLeft);
        EXPECT_EQ(server.Received(), sent);
    }
}

// A failure halfway leaves without QUIT: the server keeps every message.
TEST_F(Pop3FunctionsTest, GetmailsFailingHalfwayDoesNotQuit) {
    ScriptedFtpServer server;
    LogonSteps(server).Expect("STAT").Reply("+OK 2 99");
    Retrieve(server, 1).Expect("DELE 1").Reply("+OK");
    // The connection drops in the middle of message 2, so no DELE 2 or QUIT is sent; POP3 applies
    // the earlier DELE 1 only on QUIT.
    server.Expect("RETR 2").Reply("+OK").Reply("Subject: cut").CloseControl();
    const Outcome outcome = Run(server, OnPage(Open(server, "getmails") + "{?mailnumber?}"));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.message, "ERROR 103- POP3 network error.");
    EXPECT_FALSE(outcome.mailVariablesLeft);
    EXPECT_EQ(server.Received(), (Lines{"USER u", "PASS p", "STAT", "RETR 1", "DELE 1", "RETR 2"}));
}

// The session's time-out is a handled error: on_error's retry logs on again and succeeds.
TEST_F(Pop3FunctionsTest, StalledServerTimesOutAndRetrySucceeds) {
    // A short time-out keeps the stalled first connection brief; the default is restored after the
    // run so later tests are not affected.
    CPop3Session::SetTimeout(300ms);
    ScriptedFtpServer server;
    // The first client gets no greeting and is only expected to close; the logon steps then apply
    // to the next client, the one on_error's retry opens.
    server.ExpectClose().AcceptNextClient();
    LogonSteps(server).Expect("STAT").Reply("+OK 1 9").Expect("QUIT");
    const Outcome outcome = Run(server, OnPage("&defsub(\"on_error\"){[&geterror(?v?)?v?]&retry}" +
                                               Open(server, "pop3session") + "{&msgno(?w?)n=?w?}"));
    CPop3Session::SetTimeout(CPop3Session::kDefaultTimeout);
    EXPECT_EQ(outcome.message, kComplete);
    // The page shows on_error's text with the time-out error, then "n=1" from the retried
    // session's STAT.
    EXPECT_EQ(outcome.page, "[ERROR 103- POP3 network error.]n=1");
    EXPECT_EQ(server.Received(), (Lines{"USER u", "PASS p", "STAT", "QUIT"}));
}

TEST_F(Pop3FunctionsTest, CallsOutsideASessionAndWrongArgumentCounts) {
    // None of these reach a server: the calls outside a session and the wrong argument counts fail
    // before connecting, and the \r\n escape in the user name is rejected as an invalid logon
    // character.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"&getmsg(?v?,?w?,1)", "ERROR 16- function requires an open POP3 session."},
        {"&msgno(?v?)", "ERROR 16- function requires an open POP3 session."},
        {"&deletemail(1)", "ERROR 16- function requires an open POP3 session."},
        {"&getmsg(?v?,?w?)", "ERROR 68- illegal number of arguments in function."},
        {"&msgno()", "ERROR 68- illegal number of arguments in function."},
        {"&mailheader(?v?,?w?,?x?)", "ERROR 68- illegal number of arguments in function."},
        {"&pop3session(\"h\",\"u\"){}", "ERROR 68- illegal number of arguments in function."},
        {"&getmails(\"h\",\"u\",\"p\",0,110,1){}",
         "ERROR 68- illegal number of arguments in function."},
        {"&pop3session(\"127.0.0.1\",\"u\\r\\n\",\"p\"){}",
         "ERROR 104- POP3 mail error invalid character in logon"},
    };
    for (const auto& [script, message] : cases) {
        SCOPED_TRACE(script);
        // Called without Run because no server is started for these scripts.
        const Outcome outcome = RunScript(m_project, script);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.message.rfind(message, 0), 0u) << outcome.message;
    }
}

TEST_F(Pop3FunctionsTest, MailheaderTakesFromSubjectAndDate) {
    struct Case {
        const char* name;
        std::string header;
        std::string values;
    };
    // The cases show that the first line is never searched, keys match in any case, surrounding
    // spaces and tabs are trimmed, the first match wins and a value ends at the next CR.
    const std::vector<Case> cases = {
        {"all three", "Received: x\r\nFrom:  a@b \r\nSubject:\thi there\r\nDate: Fri, 2 Jan",
         "a@b|hi there|Fri, 2 Jan"},
        {"keys in any case", "X: 1\r\nFROM: A\r\nsUbJeCt: S\r\ndate: D", "A|S|D"},
        {"no Date line", "X: 1\r\nFrom: a\r\nSubject: s", "a|s|"},
        {"a field on the first line is not found", "From: first\r\nSubject: s", "|s|"},
        {"first occurrence wins", "X: 1\r\nFrom: one\r\nFrom: two", "one||"},
        {"value runs to the next CR", "X: 1\r\nSubject: a\rb\r\nDate: d", "|a|d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string header;
        // Turns CR, LF and tab into the script escapes \r, \n and \t so the header fits inside a
        // quoted script string; "a\rb" becomes the text a\rb.
        for (const char ch : c.header)
            header += ch == '\r'   ? std::string("\\r")
                      : ch == '\n' ? "\\n"
                      : ch == '\t' ? "\\t"
                                   : std::string(1, ch);
        const Outcome outcome =
            RunScript(m_project, OnPage("&mailheader(?v?,?w?,?x?,\"" + header + "\")?v?|?w?|?x?"));
        EXPECT_EQ(outcome.message, kComplete);
        EXPECT_EQ(outcome.page, c.values);
    }
    // Naming the undefined ?nope? as a target must fail with error 54.
    const Outcome undefined = RunScript(m_project, "&mailheader(?v?,?nope?,?x?,\"h\")");
    EXPECT_EQ(undefined.message.rfind("ERROR 54-", 0), 0u) << undefined.message;
}

}  // namespace
