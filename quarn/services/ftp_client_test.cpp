/*
 * Tests CFtpClient's control-connection handling: logon through each firewall scheme, reply
 * parsing, rejection of line-break characters, connection state, time-outs, cancellation and
 * binary transfers. Most tests script a fake peer (ScriptedFtpServer) with the commands it expects
 * and the replies it sends. They connect a client whose 7-byte buffer splits every reply over
 * several reads. Then they check the client's 1/0 result, its GetMessage text, whether it is still
 * connected, and the exact commands the peer received. A second fixture runs against a real server
 * and skips itself when that server cannot start. The cancel flag is process-wide, so the fixture
 * clears it before and after each test.
 */
#include "quarn/services/ftp_client.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp_stream.h"
#include "quarn/services/program_context.h"
#include "tests/fixtures/ftp_server.h"
#include "tests/fixtures/scripted_ftp_server.h"
#include "tests/fixtures/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using fixtures::FtpServer;
using fixtures::ScriptedFtpServer;

// Every reply line meets several partial reads.
constexpr std::size_t kSmallBuffer = 7;
// For peers that do answer; the time-out tests use kShortTimeout.
constexpr auto kPatientTimeout = 10s;
// The time-out tests assert that at least this much time passed, so it is both the wait being
// tested and a lower bound on how long those tests take.
constexpr auto kShortTimeout = 300ms;

// The texts the client reports for its own failures, as opposed to server reply lines, which it
// passes through as received; tests compare GetMessage with these exactly, so changing the
// client's wording means changing them here.
const std::string kNetworkError = "Network error";
const std::string kFileError = "File error";
const std::string kOpenLocalFile = "Unable to open file on local machine";
const std::string kNotConnected = "Not connected to server!";
const std::string kLogonFailed = "Logon failed";
const std::string kInvalidCharacter = "Invalid character in command";

// Reads the whole file as bytes; a file that does not exist gives an empty string, which the
// cancel test relies on while it polls for a download that may not have been created yet.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ASSERT_TRUE inside a void helper returns only from this helper on failure; the calling test goes
// on, so the failure shows as a fatal assertion but later checks still run.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(fixtures::WriteTextFile(path, bytes, &error)) << error;
}

// The same size and seed always give the same bytes, so tests can build expected data again; each
// byte takes the low 8 bits of a draw, so NUL, CR and LF all appear and the transfers are checked
// as binary.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// True for any path stat accepts, directories included; used to prove a file was never created.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// Fixture shared by the scripted-peer tests and, through FtpClientRealServerTest, by the
// real-server tests; each test gets a fresh temp directory and a fresh, disconnected client.
class FtpClientTest : public testing::Test {
protected:
    // A cancel flag left raised by an earlier test would make every wait here end at once, so it
    // is cleared first; the patient time-out keeps slow machines from failing tests whose peer
    // does answer.
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok()) << m_dir.Error();
        g_bCancelRequested = false;
        m_client.SetTimeout(kPatientTimeout);
    }
    // Cleared again so that a test that raised the flag and then failed cannot affect tests that
    // do not use this fixture, such as the read-only server test.
    void TearDown() override { g_bCancelRequested = false; }

    // Paths inside this test's temp directory; the directory is removed with the fixture.
    std::string Local(const std::string& name) const { return m_dir.File(name); }

    // Starts `server`, whose script begins with its greeting, and connects the client to it.
    testing::AssertionResult Greeted(ScriptedFtpServer& server) {
        // Returning an AssertionResult lets callers write ASSERT_TRUE(Greeted(server)) and see
        // which step failed; FtpCommand("") sends nothing and reads one reply, which takes the
        // greeting, so the script must start with it or the read waits for the time-out.
        if (!server.Start()) return testing::AssertionFailure() << server.Failure();
        if (!m_client.Connect("127.0.0.1", server.Port()))
            return testing::AssertionFailure() << m_client.GetMessage();
        if (!m_client.FtpCommand(""))
            return testing::AssertionFailure() << "greeting: " << m_client.GetMessage();
        return testing::AssertionSuccess();
    }

    // Direct logon (scheme 0) with no account and no firewall fields; returns the client's 1 on
    // success, 0 on failure.
    int LogOn(const FtpServer& server) {
        return m_client.LogOn(server.Host(), server.Port(), server.User(), server.Password(), "",
                              "", "", "", 0, 0);
    }

    // The steps that bring a transfer to the point where data flows: TYPE I, PASV or PORT,
    // `command` and its 1xx, and the data connection.
    static void ScriptDataConnection(ScriptedFtpServer& server, bool passive,
                                     const std::string& command) {
        server.Expect("TYPE I").Reply("200 Type set to I.");
        // In passive mode the client connects to the address in the PASV reply, so the fake
        // accepts; in active mode the fake reads the PORT command and connects back to the
        // client's listener only after sending the 1xx.
        if (passive) {
            server.Expect("PASV").PassiveReply().Expect(command).Reply("150 Opening.").AcceptData();
        } else {
            server.ExpectPort().Expect(command).Reply("150 Opening.").ConnectData();
        }
    }

    // Its Ok() is asserted in SetUp, so every test body can assume the directory exists.
    fixtures::TempDir m_dir{"ftp_client"};
    // The small buffer forces reply lines to arrive over several reads; tests that need another
    // client build their own, with the same buffer size.
    CFtpClient m_client{kSmallBuffer};
};

// ---- Logon through the firewall schemes (scripted peer: the exact commands matter) ----

struct Exchange {
    // The command text exactly as the fake must receive it, without the line end.
    std::string command;
    // Sent in order after the command; more than one models a multi-line reply or a preliminary
    // reply followed by a final one.
    std::vector<std::string> replies;
};

struct LogOnCase {
    const char* name;
    // The firewall scheme number passed as LogOn's last argument; the table covers 0 through 8,
    // and other values are tested in LogOnFailsBeforeTheSchemeStarts.
    int type;
    // The remote server's port as the commands name it (type 0 connects to the fake directly).
    int port;
    std::vector<Exchange> exchanges;
    // Expected LogOn return: 1 on success, 0 on failure.
    int result;
    // Expected GetMessage afterwards: the last reply line received, or the client's own "Logon
    // failed" when a scheme gets an answer it cannot continue from.
    std::string message;
    // "Logon failed" from a scheme drops the connection; other failures keep it.
    bool closed;
};

// Built once on first call and then shared by reference.
const std::vector<LogOnCase>& LogOnCases() {
    // How to read the cases: the remote host and port appear in the commands as host:port, and the
    // ":port" part is left out when the port is 21. A 332 leads to ACCT, and a second 3xx to ACCT
    // ends in "Logon failed". A 1xx before USER's final reply makes the command fail, so PASS is
    // never sent and the message is the final 331. A plain refusal such as 530 or 421 is passed
    // through and leaves the connection open.
    static const std::vector<LogOnCase> cases = {
        {"0 direct, USER alone",
         0,
         0,
         {{"USER alice", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"0 direct, USER PASS",
         0,
         0,
         {{"USER alice", {"331 Password?"}}, {"PASS pw", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"0 direct, USER PASS ACCT",
         0,
         0,
         {{"USER alice", {"331 Password?"}},
          {"PASS pw", {"332 Account?"}},
          {"ACCT acct", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"0 direct, ACCT answered 3xx",
         0,
         0,
         {{"USER alice", {"331 Password?"}},
          {"PASS pw", {"332 Account?"}},
          {"ACCT acct", {"332 Another account?"}}},
         0,
         kLogonFailed,
         true},
        {"0 direct, password refused",
         0,
         0,
         {{"USER alice", {"331 Password?"}}, {"PASS pw", {"530 Login incorrect."}}},
         0,
         "530 Login incorrect.",
         false},
        {"0 direct, multi-line 230",
         0,
         0,
         {{"USER alice", {"230-Welcome", "230-to the server", "230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"0 direct, preliminary reply to USER",
         0,
         0,
         {{"USER alice", {"120 Wait.", "331 Password?"}}},
         0,
         "331 Password?",
         false},
        {"1 SITE hostname",
         1,
         2121,
         {{"USER fwuser", {"331 Firewall password?"}},
          {"PASS fwpw", {"230 Firewall open."}},
          {"SITE ftp.example:2121", {"331 Connected, user?"}},
          {"USER alice", {"331 Password?"}},
          {"PASS pw", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"1 SITE hostname, port 21, firewall needs no password",
         1,
         21,
         {{"USER fwuser", {"230 Firewall open."}},
          {"SITE ftp.example", {"331 Connected, user?"}},
          {"USER alice", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"1 SITE hostname, 2xx to SITE",
         1,
         2121,
         {{"USER fwuser", {"331 Firewall password?"}},
          {"PASS fwpw", {"230 Firewall open."}},
          {"SITE ftp.example:2121", {"200 SITE done."}}},
         0,
         kLogonFailed,
         true},
        {"1 SITE hostname, firewall password answered 3xx",
         1,
         2121,
         {{"USER fwuser", {"331 Firewall password?"}}, {"PASS fwpw", {"331 Again?"}}},
         0,
         kLogonFailed,
         true},
        {"2 USER after logon",
         2,
         2121,
         {{"USER fwuser", {"331 Firewall password?"}},
          {"PASS fwpw", {"230 Firewall open."}},
          {"USER alice@ftp.example:2121", {"331 Password?"}},
          {"PASS pw", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"2 USER after logon, remote user refused",
         2,
         2121,
         {{"USER fwuser", {"230 Firewall open."}},
          {"USER alice@ftp.example:2121", {"530 Unknown user."}}},
         0,
         "530 Unknown user.",
         false},
        {"3 proxy OPEN",
         3,
         2121,
         {{"OPEN ftp.example:2121", {"220 Connected."}},
          {"USER alice", {"331 Password?"}},
          {"PASS pw", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"3 proxy OPEN answered 3xx",
         3,
         2121,
         {{"OPEN ftp.example:2121", {"331 Connected, user?"}}, {"USER alice", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"3 proxy OPEN refused",
         3,
         2121,
         {{"OPEN ftp.example:2121", {"500 Unknown command."}}},
         0,
         "500 Unknown command.",
         false},
        {"4 transparent",
         4,
         2121,
         {{"USER fwuser", {"331 Firewall password?"}},
          {"PASS fwpw", {"230 Firewall open."}},
          {"USER alice", {"331 Password?"}},
          {"PASS pw", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"4 transparent, account asked twice",
         4,
         2121,
         {{"USER fwuser", {"230 Firewall open."}},
          {"USER alice", {"331 Password?"}},
          {"PASS pw", {"332 Account?"}},
          {"ACCT acct", {"332 Another?"}}},
         0,
         kLogonFailed,
         true},
        {"5 USER with no logon",
         5,
         2121,
         {{"USER alice@ftp.example:2121", {"331 Password?"}}, {"PASS pw", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"5 USER with no logon, port 21",
         5,
         21,
         {{"USER alice@ftp.example", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"5 USER with no logon, 4xx",
         5,
         2121,
         {{"USER alice@ftp.example:2121", {"421 Service not available."}}},
         0,
         "421 Service not available.",
         false},
        {"6 USER FireID@Remotehost",
         6,
         2121,
         {{"USER fwuser@ftp.example:2121", {"331 Firewall password?"}},
          {"PASS fwpw", {"230 Connected."}},
          {"USER alice", {"331 Password?"}},
          {"PASS pw", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"6 USER FireID@Remotehost, firewall password answered 3xx",
         6,
         2121,
         {{"USER fwuser@ftp.example:2121", {"331 Firewall password?"}},
          {"PASS fwpw", {"332 Account?"}}},
         0,
         kLogonFailed,
         true},
        {"7 USER RemoteID@Remotehost fireID",
         7,
         2121,
         {{"USER alice@ftp.example:2121 fwuser", {"331 Password?"}},
          {"PASS pw", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"7 USER RemoteID@Remotehost fireID, 2xx to USER",
         7,
         2121,
         {{"USER alice@ftp.example:2121 fwuser", {"230 Logged in."}}},
         0,
         kLogonFailed,
         true},
        {"8 USER remoteID@FireID@Remotehost",
         8,
         2121,
         {{"USER alice@fwuser@ftp.example:2121", {"331 Password?"}},
          {"PASS pw@fwpw", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"8 USER remoteID@FireID@Remotehost with account",
         8,
         2121,
         {{"USER alice@fwuser@ftp.example:2121", {"331 Password?"}},
          {"PASS pw@fwpw", {"332 Account?"}},
          {"ACCT acct", {"230 Logged in."}}},
         1,
         "230 Logged in.",
         false},
        {"8 USER remoteID@FireID@Remotehost, refused",
         8,
         2121,
         {{"USER alice@fwuser@ftp.example:2121", {"331 Password?"}},
          {"PASS pw@fwpw", {"530 Login incorrect."}}},
         0,
         "530 Login incorrect.",
         false},
    };
    return cases;
}

// One loop over all schemes, each case with its own fake and client, so a failure is traced to the
// case name and does not leak state into the next case.
TEST_F(FtpClientTest, LogOnThroughEveryFirewallScheme) {
    for (const LogOnCase& c : LogOnCases()) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        // The first reply the client reads, whichever scheme runs; for scheme 0 the fake is the
        // server itself, for the others it is the firewall or proxy the client dials.
        server.Reply("220 Proxy ready.");
        std::vector<std::string> commands;
        for (const Exchange& exchange : c.exchanges) {
            // Every expected command is also recorded, so comparing with Received() proves the
            // client sent nothing beyond the script, for example no PASS after a refused USER.
            server.Expect(exchange.command);
            for (const std::string& reply : exchange.replies)
                server.Reply(reply);
            commands.push_back(exchange.command);
        }
        // For the cases where the client must drop the connection, the fake checks that it was
        // closed.
        if (c.closed) server.ExpectClose();
        ASSERT_TRUE(server.Start()) << server.Failure();

        CFtpClient client(kSmallBuffer);
        client.SetTimeout(kPatientTimeout);
        // Scheme 0 dials the host and port themselves, here the fake. The other schemes dial the
        // firewall address and port, again the fake, and the host name and c.port only appear
        // inside the commands. The arguments run: host, port, user, password, account, firewall
        // host, firewall user, firewall password, firewall port, scheme.
        const bool direct = c.type == 0;
        EXPECT_EQ(client.LogOn(direct ? "127.0.0.1" : "ftp.example",
                               direct ? server.Port() : c.port, "alice", "pw", "acct", "127.0.0.1",
                               "fwuser", "fwpw", server.Port(), c.type),
                  c.result);
        EXPECT_EQ(client.GetMessage(), c.message);
        // IsConnected returns an int, so the expectation compares with 0 or 1.
        EXPECT_EQ(client.IsConnected(), c.closed ? 0 : 1);
        EXPECT_TRUE(server.WaitDone()) << server.Failure();
        EXPECT_EQ(server.Received(), commands);
    }
}

TEST_F(FtpClientTest, LogOnFailsBeforeTheSchemeStarts) {
    {
        SCOPED_TRACE("greeting refused");
        ScriptedFtpServer server;
        // A non-2xx greeting fails LogOn with the greeting as the message but leaves the
        // connection open, which is why the block closes the client before reusing it.
        server.Reply("421 Too many users.");
        ASSERT_TRUE(server.Start()) << server.Failure();
        EXPECT_EQ(m_client.LogOn("127.0.0.1", server.Port(), "alice", "pw", "", "", "", "", 0, 0),
                  0);
        EXPECT_EQ(m_client.GetMessage(), "421 Too many users.");
        EXPECT_EQ(m_client.IsConnected(), 1);
        m_client.Close();
    }
    // Scheme numbers outside the table fail with "Logon failed" and no connection; since the
    // message is not the connect error, the scheme is rejected rather than port 21 being dialed
    // and failing.
    for (int type : {-1, 9}) {
        SCOPED_TRACE("firewall type " + std::to_string(type));
        EXPECT_EQ(m_client.LogOn("127.0.0.1", 21, "alice", "pw", "", "", "", "", 21, type), 0);
        EXPECT_EQ(m_client.GetMessage(), kLogonFailed);
        EXPECT_EQ(m_client.IsConnected(), 0);
    }
    {
        SCOPED_TRACE("nobody listening");
        // Listening on port 0 lets the system pick a free port; the listener closes at the end of
        // the inner block, so a connect to that port is refused.
        int closedPort = 0;
        {
            platform::TcpListener listener;
            std::string error;
            ASSERT_TRUE(listener.Listen("127.0.0.1", 0, 1, &error)) << error;
            closedPort = listener.Port();
        }
        EXPECT_EQ(m_client.LogOn("127.0.0.1", closedPort, "alice", "pw", "", "", "", "", 0, 0), 0);
        EXPECT_EQ(m_client.GetMessage(), "Unable to connect to server");
        // With a firewall scheme the client dials the firewall's address and port, so a closed
        // firewall port gives the same connect error.
        EXPECT_EQ(m_client.LogOn("ftp.example", 21, "alice", "pw", "", "127.0.0.1", "fw", "fw",
                                 closedPort, 4),
                  0);
        EXPECT_EQ(m_client.GetMessage(), "Unable to connect to server");
        EXPECT_EQ(m_client.IsConnected(), 0);
    }
    {
        // LogOn on a client that is already connected returns 0 and sends nothing; the message is
        // still the greeting read by Greeted.
        SCOPED_TRACE("already connected");
        ScriptedFtpServer server;
        server.Reply("220 Ready.");
        ASSERT_TRUE(Greeted(server));
        EXPECT_EQ(m_client.LogOn("127.0.0.1", server.Port(), "alice", "pw", "", "", "", "", 0, 0),
                  0);
        EXPECT_EQ(m_client.GetMessage(), "220 Ready.");
        EXPECT_TRUE(server.Received().empty());
    }
}

// ---- Replies ----

TEST_F(FtpClientTest, RepliesSplitOverReadsAndMultiLineReplies) {
    // Each piece is written separately, so reply boundaries and read boundaries differ.
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::string message;
        int replyClass;
    };
    // In a multi-line reply only a line starting with the same three digits followed by a space
    // ends it. So an indented code, a "230-" line, another code, a bare "230" and a four-digit
    // code all continue it. A bare "230" on its own is still a complete one-line reply of class 2.
    const std::vector<Case> cases = {
        {"one line in pieces", {"22", "0 re", "ady\r", "\n"}, "220 ready", 2},
        {"LF alone ends a line", {"331 Password?\n"}, "331 Password?", 3},
        {"three characters are no multi-line start", {"230\r\n"}, "230", 2},
        {"multi-line: only \"230 \" ends it",
         {"230-Welcome\r\n", " 230 indented\r\n", "230-again\r\n", "220 other code\r\n", "230\r\n",
          "2301 longer code\r\n", "230 Logged in.\r\n"},
         "230 Logged in.",
         2},
        {"multi-line split inside lines",
         {"211-Fea", "tures:\r\n MDTM\r", "\n SIZE\r\n211 E", "nd\r\n"},
         "211 End",
         2},
        {"multi-line of another class",
         {"550-No such file.\r\n", "550 Giving up.\r\n"},
         "550 Giving up.",
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        // The "200 after" reply checks that reading stopped exactly at the end of the tested
        // reply, with nothing left over and nothing of the next reply taken.
        server.SendInPieces(c.pieces).Reply("200 after");
        ASSERT_TRUE(server.Start()) << server.Failure();
        CFtpClient client(kSmallBuffer);
        // No greeting is read here: the first scripted piece is the reply under test.
        ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), 1) << client.GetMessage();
        // ReadReply reads a whole reply, multi-line included; the message is its last line with
        // the CR LF or LF removed.
        EXPECT_EQ(client.ReadReply(), 1);
        EXPECT_EQ(client.GetMessage(), c.message);
        EXPECT_EQ(client.GetReplyClass(), c.replyClass);
        // Nothing of the reply is left for the next one.
        EXPECT_EQ(client.ReadReply(), 1);
        EXPECT_EQ(client.GetMessage(), "200 after");
    }
}

TEST_F(FtpClientTest, EveryLineSetsTheReplyClass) {
    struct Case {
        std::string line;
        int replyClass;
    };
    // Each line follows one of another class, so a line that left the class alone would show.
    const std::vector<Case> cases = {
        {"120 Wait.", 1}, {"", 0},          {"250 Done.", 2}, {"not ftp", 0}, {"350 More.", 3},
        {"650 x", 0},     {"450 Busy.", 4}, {"050 x", 0},     {"550 No.", 5}, {" 220", 0}};
    // All lines are queued at once; ReadReplyLine reads one line each call, with no multi-line
    // handling.
    ScriptedFtpServer server;
    for (const Case& c : cases)
        server.Reply(c.line);
    ASSERT_TRUE(server.Start()) << server.Failure();
    ASSERT_EQ(m_client.Connect("127.0.0.1", server.Port()), 1) << m_client.GetMessage();
    // The class is the first digit when it is 1 to 5; a first digit of 0 or 6, an empty line, a
    // leading space or text without a code gives 0, and ReadReplyLine still returns 1 for such
    // lines.
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.line + "\"");
        ASSERT_EQ(m_client.ReadReplyLine(), 1) << m_client.GetMessage();
        EXPECT_EQ(m_client.GetMessage(), c.line);
        EXPECT_EQ(m_client.GetReplyClass(), c.replyClass);
    }
}

// The received list holds only NOOP, so the empty text sent no line at all, not even an empty one.
TEST_F(FtpClientTest, FtpCommandWithEmptyTextOnlyReads) {
    ScriptedFtpServer server;
    server.Reply("220 Ready.").Expect("NOOP").Reply("200 NOOP ok.");
    ASSERT_TRUE(server.Start()) << server.Failure();
    ASSERT_EQ(m_client.Connect("127.0.0.1", server.Port()), 1) << m_client.GetMessage();
    EXPECT_EQ(m_client.FtpCommand(""), 1);
    EXPECT_EQ(m_client.GetMessage(), "220 Ready.");
    EXPECT_EQ(m_client.FtpCommand("NOOP"), 1);
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
    EXPECT_EQ(server.Received(), std::vector<std::string>{"NOOP"});
}

TEST_F(FtpClientTest, PreliminaryRepliesAreReadThroughAndFail) {
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"150 then 425", {"150 Opening.", "425 No data connection."}, "425 No data connection."},
        {"150 then 226", {"150 Opening.", "226 Done."}, "226 Done."},
        {"two preliminary replies", {"120 Wait.", "150 Opening.", "550 No."}, "550 No."},
        {"multi-line preliminary", {"150-Opening", "150 now.", "226 Done."}, "226 Done."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        server.Reply("220 Ready.").Expect("RETR x");
        for (const std::string& reply : c.replies)
            server.Reply(reply);
        server.Expect("NOOP").Reply("200 NOOP ok.");
        CFtpClient client(kSmallBuffer);
        ASSERT_TRUE(server.Start()) << server.Failure();
        ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), 1);
        ASSERT_EQ(client.FtpCommand(""), 1);
        EXPECT_EQ(client.FtpCommand("RETR x"), 0);
        EXPECT_EQ(client.GetMessage(), c.message);
        // The NOOP reply lining up shows the failed command left no reply unread.
        EXPECT_EQ(client.FtpCommand("NOOP"), 1);
        EXPECT_EQ(client.GetMessage(), "200 NOOP ok.");
        EXPECT_TRUE(server.WaitDone()) << server.Failure();
    }
}

// A server that keeps sending 1xx lines cannot keep the client reading: past the limit the
// command fails, named, and the connection whose answer was left unread is closed.
TEST_F(FtpClientTest, TooManyPreliminaryRepliesEndTheConnection) {
    // The inner loop sends extra + 1 replies of 150: for kMaxPreliminaryReplies - 1 that is
    // exactly the limit, which is read through to "200 Done." (the command still fails, as any
    // preliminary reply does); one more exceeds it.
    for (const int extra :
         {CFtpClient::kMaxPreliminaryReplies - 1, CFtpClient::kMaxPreliminaryReplies}) {
        SCOPED_TRACE(extra);
        ScriptedFtpServer server;
        server.Reply("220 Ready.").Expect("NOOP");
        for (int i = 0; i <= extra; ++i)
            server.Reply("150 More.");
        server.Reply("200 Done.");
        CFtpClient client(kSmallBuffer);
        ASSERT_TRUE(server.Start()) << server.Failure();
        ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), 1);
        ASSERT_EQ(client.FtpCommand(""), 1);
        EXPECT_EQ(client.FtpCommand("NOOP"), 0);
        const bool tooMany = extra == CFtpClient::kMaxPreliminaryReplies;
        EXPECT_EQ(client.GetMessage(), tooMany ? "Too many preliminary replies" : "200 Done.");
        // Past the limit the command counts as unanswered and the connection is closed, so the
        // queued 200 can never be taken as the answer to a later command.
        EXPECT_EQ(client.Answered(), tooMany ? 0 : 1);
        EXPECT_EQ(client.IsConnected(), !tooMany);
    }
}

// What the upload's probes rely on: a refusal is answered, a lost connection is not, and PWD's
// quoted path is read with "" as one quote.
TEST_F(FtpClientTest, CurrentDirectoryAndWhetherACommandWasAnswered) {
    struct Case {
        const char* name;
        // An empty reply makes the fake close the control connection after reading PWD, so the
        // client meets end of stream instead of a reply.
        std::string reply;  // "" drops the connection instead
        int result;
        std::string path;
        int answered;
    };
    // The path is taken between the opening quote and the closing quote, and a doubled quote
    // inside stands for one quote. A reply with no quotes, no closing quote, an empty path or a
    // non-257 code gives 0 and an empty path. Only a lost connection makes Answered() 0.
    const std::vector<Case> cases = {
        {"plain", "257 \"/site\" is the current directory.", 1, "/site", 1},
        {"doubled quotes", "257 \"/my \"\"site\"\"\" is current.", 1, "/my \"site\"", 1},
        {"refused", "550 No.", 0, "", 1},
        {"no quotes", "257 /site", 0, "", 1},
        {"no closing quote", "257 \"/site", 0, "", 1},
        {"empty path", "257 \"\" is current.", 0, "", 1},
        {"lost", "", 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        server.Reply("220 Ready.").Expect("PWD");
        if (c.reply.empty()) {
            server.CloseControl();
        } else {
            server.Reply(c.reply);
        }
        CFtpClient client(kSmallBuffer);
        ASSERT_TRUE(server.Start()) << server.Failure();
        ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), 1);
        ASSERT_EQ(client.FtpCommand(""), 1);
        std::string path;
        EXPECT_EQ(client.CurrentDirectory(&path), c.result);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(client.Answered(), c.answered);
        EXPECT_TRUE(server.WaitDone()) << server.Failure();
    }
}

// ---- Commands holding line breaks ----

TEST_F(FtpClientTest, LineBreaksNeverReachTheServer) {
    // The upload source exists, so its failure comes from the remote name, not from opening the
    // local file. The download target must not be created, which shows the name is checked before
    // the local file is opened.
    const std::string existing = Local("existing");
    WriteFile(existing, "upload me");
    const std::string fresh = Local("fresh");
    struct Case {
        const char* name;
        std::function<int(CFtpClient&)> call;
    };
    // CR, LF and NUL are each rejected, in raw commands and in transfer names alike; the NUL case
    // gives an explicit length because the literal would otherwise end at the NUL.
    const std::vector<Case> cases = {
        {"CR LF in a command", [](CFtpClient& c) { return c.FtpCommand("NOOP\r\nDELE x"); }},
        {"LF in a command", [](CFtpClient& c) { return c.FtpCommand("DELE a\nDELE b"); }},
        {"CR in a command", [](CFtpClient& c) { return c.SendCommand("DELE a\rDELE b"); }},
        {"NUL in a command",
         [](CFtpClient& c) { return c.FtpCommand(std::string("DELE a\0b", 8)); }},
        {"CR LF in a download name",
         [&](CFtpClient& c) { return c.TransferFile("a\r\nDELE b", fresh, 1, 1); }},
        {"LF in an upload name",
         [&](CFtpClient& c) { return c.TransferFile("a\nDELE b", existing, 0, 0); }},
    };
    ScriptedFtpServer server;
    server.Reply("220 Ready.");
    // One NOOP per case: after each rejection the connection must still answer a normal command.
    for (std::size_t i = 0; i < cases.size(); ++i)
        server.Expect("NOOP").Reply("200 NOOP ok.");
    ASSERT_TRUE(Greeted(server));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(m_client), 0);
        EXPECT_EQ(m_client.GetMessage(), kInvalidCharacter);
        EXPECT_EQ(m_client.FtpCommand("NOOP"), 1);
    }
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
    // Only NOOPs arrived, so no part of any rejected command, such as the DELE after a line break,
    // reached the server.
    EXPECT_EQ(server.Received(), std::vector<std::string>(cases.size(), "NOOP"));
    EXPECT_FALSE(Exists(fresh));
}

TEST_F(FtpClientTest, LineBreakInALogOnFieldIsNotSent) {
    ScriptedFtpServer server;
    server.Reply("220 Ready.").Expect("NOOP").Reply("200 NOOP ok.");
    ASSERT_TRUE(server.Start()) << server.Failure();
    // The user name with CR LF is rejected before USER is sent; the connection stays usable for
    // the NOOP that follows.
    EXPECT_EQ(
        m_client.LogOn("127.0.0.1", server.Port(), "alice\r\nDELE x", "pw", "", "", "", "", 0, 0),
        0);
    EXPECT_EQ(m_client.GetMessage(), kInvalidCharacter);
    EXPECT_EQ(m_client.FtpCommand("NOOP"), 1);
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
    EXPECT_EQ(server.Received(), std::vector<std::string>{"NOOP"});
}

// ---- Connection state and time-outs ----

TEST_F(FtpClientTest, EveryOperationNeedsAConnection) {
    const std::string file = Local("file");
    WriteFile(file, "data");
    EXPECT_EQ(m_client.IsConnected(), 0);
    // Each entry point is tried on a client that never connected; TransferFile gets an existing
    // local file so that only the missing connection can cause its failure.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"SendCommand", [&] { return m_client.SendCommand("NOOP"); }},
        {"ReadReplyLine", [&] { return m_client.ReadReplyLine(); }},
        {"ReadReply", [&] { return m_client.ReadReply(); }},
        {"FtpCommand", [&] { return m_client.FtpCommand("NOOP"); }},
        {"FtpCommand empty", [&] { return m_client.FtpCommand(""); }},
        {"TransferFile", [&] { return m_client.TransferFile("file", file, 1, 0); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(), 0);
        EXPECT_EQ(m_client.GetMessage(), kNotConnected);
    }
}

TEST_F(FtpClientTest, CloseDropsTheConnectionWithoutQuit) {
    ScriptedFtpServer server;
    // An empty password with a 230 to USER completes logon without PASS.
    server.Reply("220 Ready.").Expect("USER alice").Reply("230 Logged in.").ExpectClose();
    ASSERT_TRUE(server.Start()) << server.Failure();
    ASSERT_EQ(m_client.LogOn("127.0.0.1", server.Port(), "alice", "", "", "", "", "", 0, 0), 1);
    // Close drops the socket without sending QUIT: the fake sees the close, and Received() holds
    // only USER.
    m_client.Close();
    EXPECT_EQ(m_client.IsConnected(), 0);
    EXPECT_EQ(m_client.FtpCommand("NOOP"), 0);
    EXPECT_EQ(m_client.GetMessage(), kNotConnected);
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
    EXPECT_EQ(server.Received(), std::vector<std::string>{"USER alice"});
}

TEST_F(FtpClientTest, SilentServerTimesOut) {
    m_client.SetTimeout(kShortTimeout);
    {
        SCOPED_TRACE("greeting");
        ScriptedFtpServer server;
        // The fake accepts but sends nothing, so the greeting read waits out the whole time-out
        // and reports the generic network error.
        ASSERT_TRUE(server.Start()) << server.Failure();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(m_client.LogOn("127.0.0.1", server.Port(), "alice", "pw", "", "", "", "", 0, 0),
                  0);
        EXPECT_GE(std::chrono::steady_clock::now() - start, kShortTimeout);
        EXPECT_EQ(m_client.GetMessage(), kNetworkError);
        // LogOn refuses a client that is already connected, so the next block starts from a closed
        // one.
        m_client.Close();
    }
    {
        SCOPED_TRACE("reply to a command, after part of a line");
        ScriptedFtpServer server;
        // Part of a line without its end is not taken as a reply; the client keeps waiting and
        // times out.
        server.Reply("220 Ready.").Expect("NOOP").SendInPieces({"200 NO"});
        ASSERT_TRUE(Greeted(server));
        EXPECT_EQ(m_client.FtpCommand("NOOP"), 0);
        EXPECT_EQ(m_client.GetMessage(), kNetworkError);
    }
}

TEST_F(FtpClientTest, NewClientsTakeTheProcessDefaultTimeout) {
    EXPECT_EQ(CFtpClient::DefaultTimeout(), CFtpClient::kDefaultTimeout);
    // SetDefaultTimeout returns the previous default; it is restored right after the client is
    // built so other tests get the usual default even if this one fails later.
    const auto previous = CFtpClient::SetDefaultTimeout(kShortTimeout);
    CFtpClient client;
    EXPECT_EQ(CFtpClient::SetDefaultTimeout(previous), kShortTimeout);
    ScriptedFtpServer server;
    ASSERT_TRUE(server.Start()) << server.Failure();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.LogOn("127.0.0.1", server.Port(), "alice", "pw", "", "", "", "", 0, 0), 0);
    // The client keeps the default it was constructed with: restoring the process default did not
    // lengthen its wait, as the upper bound shows.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kShortTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPatientTimeout);
    EXPECT_EQ(client.GetMessage(), kNetworkError);
}

TEST_F(FtpClientTest, ConnectTimesOut) {
    // A listener whose accept queue is full drops further handshakes.
    platform::TcpListener listener;
    std::string error;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0, 0, &error)) << error;
    // Up to four connections are made to fill the accept queue; the loop stops at the first
    // connect that fails, when the queue is already full, and the listener never accepts.
    std::vector<platform::TcpStream> filling(4);
    for (platform::TcpStream& stream : filling) {
        ASSERT_TRUE(stream.Create(&error)) << error;
        if (!stream.Connect("127.0.0.1", listener.Port(), kShortTimeout, &error)) break;
    }
    m_client.SetTimeout(kShortTimeout);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_client.Connect("127.0.0.1", listener.Port()), 0);
    // Taking at least the time-out shows the connect waited for the handshake rather than being
    // refused at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kShortTimeout);
    EXPECT_EQ(m_client.GetMessage(), "Unable to connect to server");
    EXPECT_EQ(m_client.IsConnected(), 0);
}

// ---- Transfers against the scripted peer ----

TEST_F(FtpClientTest, PassiveReplyMustHoldSixBytes) {
    struct Case {
        const char* name;
        std::string reply;
        std::string message;
    };
    // A 227 reply whose parenthesised list is not exactly six comma-separated decimal numbers from
    // 0 to 255 fails with the network error. A 227 without parentheses fails with the reply text
    // itself, and a refusal passes through. In every case no RETR is sent.
    const std::vector<Case> cases = {
        {"five numbers", "227 Entering Passive Mode (127,0,0,1,4).", kNetworkError},
        {"seven numbers", "227 Entering Passive Mode (127,0,0,1,4,5,6).", kNetworkError},
        {"number above 255", "227 Entering Passive Mode (127,0,0,1,256,5).", kNetworkError},
        {"negative number", "227 Entering Passive Mode (127,0,0,1,-4,5).", kNetworkError},
        {"empty item", "227 Entering Passive Mode (127,0,,1,4,5).", kNetworkError},
        {"blank in item", "227 Entering Passive Mode (127, 0,0,1,4,5).", kNetworkError},
        {"letters", "227 Entering Passive Mode (a,b,c,d,e,f).", kNetworkError},
        {"nothing inside", "227 Entering Passive Mode ().", kNetworkError},
        {"closing before opening", "227 Entering Passive Mode )127,0,0,1,4,5(.", kNetworkError},
        {"no parentheses", "227 Entering Passive Mode 127,0,0,1,4,5.",
         "227 Entering Passive Mode 127,0,0,1,4,5."},
        {"PASV refused", "500 PASV not understood.", "500 PASV not understood."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        server.Reply("220 Ready.")
            .Expect("TYPE I")
            .Reply("200 Type set to I.")
            .Expect("PASV")
            .Reply(c.reply)
            .Expect("NOOP")
            .Reply("200 NOOP ok.");
        CFtpClient client(kSmallBuffer);
        ASSERT_TRUE(server.Start()) << server.Failure();
        ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), 1);
        ASSERT_EQ(client.FtpCommand(""), 1);
        // Arguments are remote name, local path, passive flag, download flag; here a passive
        // download.
        EXPECT_EQ(client.TransferFile("remote", Local("local"), 1, 1), 0);
        EXPECT_EQ(client.GetMessage(), c.message);
        // No RETR went out, and the connection is still in step.
        EXPECT_EQ(client.FtpCommand("NOOP"), 1);
        EXPECT_TRUE(server.WaitDone()) << server.Failure();
        EXPECT_EQ(server.Received(), (std::vector<std::string>{"TYPE I", "PASV", "NOOP"}));
    }
}

TEST_F(FtpClientTest, DroppedDataConnectionFailsTheTransfer) {
    const std::string upload = Local("upload");
    // More than any socket buffers take, so the sender meets the reset.
    WriteFile(upload, RandomBytes(16 << 20, 7));
    struct Case {
        const char* name;
        bool passive;
        bool download;
    };
    for (const Case& c :
         {Case{"passive download", true, true}, Case{"active download", false, true},
          Case{"passive upload", true, false}, Case{"active upload", false, false}}) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        server.Reply("220 Ready.");
        ScriptDataConnection(server, c.passive, c.download ? "RETR file" : "STOR file");
        // The download gets some data first, so the reset comes in the middle of the stream.
        if (c.download) server.SendData(RandomBytes(10000, 1));
        // The data connection is reset, then the final 426 comes on the control connection; the
        // client reports the network error, not the 426.
        server.ResetData()
            .Reply("426 Connection closed; transfer aborted.")
            .Expect("NOOP")
            .Reply("200 NOOP ok.");
        CFtpClient client(kSmallBuffer);
        // Local clients do not get the fixture's setting, so the patient time-out is set here as
        // well.
        client.SetTimeout(kPatientTimeout);
        ASSERT_TRUE(server.Start()) << server.Failure();
        ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), 1);
        ASSERT_EQ(client.FtpCommand(""), 1);
        EXPECT_EQ(client.TransferFile("file", c.download ? Local("download") : upload, c.passive,
                                      c.download),
                  0);
        EXPECT_EQ(client.GetMessage(), kNetworkError);
        // The 426 was taken with the transfer.
        EXPECT_EQ(client.FtpCommand("NOOP"), 1);
        EXPECT_EQ(client.GetMessage(), "200 NOOP ok.");
        EXPECT_TRUE(server.WaitDone()) << server.Failure();
    }
}

TEST_F(FtpClientTest, SilentDataConnectionTimesOut) {
    m_client.SetTimeout(kShortTimeout);
    {
        // The fake accepts the data connection but neither sends nor closes it, and queues a 426
        // on the control connection; the transfer still fails with the network error after the
        // short time-out.
        SCOPED_TRACE("passive: no data and no end");
        ScriptedFtpServer server;
        server.Reply("220 Ready.");
        ScriptDataConnection(server, true, "RETR file");
        server.Reply("426 Data timed out.").Expect("NOOP").Reply("200 NOOP ok.");
        ASSERT_TRUE(Greeted(server));
        EXPECT_EQ(m_client.TransferFile("file", Local("download"), 1, 1), 0);
        EXPECT_EQ(m_client.GetMessage(), kNetworkError);
        EXPECT_EQ(m_client.FtpCommand("NOOP"), 1);
        EXPECT_TRUE(server.WaitDone()) << server.Failure();
        // The next block connects m_client again, so it must start disconnected.
        m_client.Close();
    }
    {
        SCOPED_TRACE("active: the server never connects");
        ScriptedFtpServer server;
        // No ConnectData: the client's listening socket waits for a connection that never comes,
        // and the transfer times out.
        server.Reply("220 Ready.")
            .Expect("TYPE I")
            .Reply("200 Type set to I.")
            .ExpectPort()
            .Expect("RETR file")
            .Reply("150 Opening.")
            .Reply("425 Cannot open data connection.")
            .Expect("NOOP")
            .Reply("200 NOOP ok.");
        ASSERT_TRUE(Greeted(server));
        EXPECT_EQ(m_client.TransferFile("file", Local("download"), 0, 1), 0);
        EXPECT_EQ(m_client.GetMessage(), kNetworkError);
        EXPECT_EQ(m_client.FtpCommand("NOOP"), 1);
        EXPECT_TRUE(server.WaitDone()) << server.Failure();
    }
}

TEST_F(FtpClientTest, CancelStopsBeforeTheNextBlock) {
    const std::string data = RandomBytes(100000, 3);
    const std::string download = Local("download");
    ScriptedFtpServer server;
    server.Reply("220 Ready.");
    ScriptDataConnection(server, true, "RETR big");
    // The first piece is exactly one client block; the Call runs on the fake's thread between
    // sends and polls for up to 1000 × 5 ms, that is 5 s, until the file holds that block, then
    // raises the flag.
    server.SendData(data.substr(0, CFtpClient::kBufferSize))
        .Call([&] {
            // Once the first block is in the file, the flag goes up before the rest is sent.
            for (int i = 0; i < 1000 && ReadFile(download).size() < CFtpClient::kBufferSize; ++i)
                std::this_thread::sleep_for(5ms);
            g_bCancelRequested = true;
        })
        .SendData(data.substr(CFtpClient::kBufferSize))
        .CloseData()
        .Reply("226 Done.");
    ASSERT_TRUE(Greeted(server));
    EXPECT_EQ(m_client.TransferFile("big", download, 1, 1), 0);
    // The message stays at the 150 read before data flowed: the cancelled transfer sets no text of
    // its own and never takes the 226 as its message.
    EXPECT_EQ(m_client.GetMessage(), "150 Opening.");
    // The partial file stays: the first block, and at most the block that was under way.
    const std::string partial = ReadFile(download);
    EXPECT_GE(partial.size(), CFtpClient::kBufferSize);
    EXPECT_LE(partial.size(), 2 * CFtpClient::kBufferSize);
    EXPECT_TRUE(partial == data.substr(0, partial.size()));
}

// A raised cancel ends every wait of the client at once: the transfer sends not even its first
// command.
TEST_F(FtpClientTest, CancelBeforeATransferSendsNothing) {
    const std::string upload = Local("upload");
    WriteFile(upload, RandomBytes(50000, 4));
    ScriptedFtpServer server;
    // The fake expects the close straight after the greeting, so any command the transfer sent,
    // even TYPE I, would fail the script.
    server.Reply("220 Ready.").ExpectClose();
    ASSERT_TRUE(server.Start()) << server.Failure();
    ASSERT_EQ(m_client.Connect("127.0.0.1", server.Port()), 1);
    ASSERT_EQ(m_client.FtpCommand(""), 1);
    g_bCancelRequested = true;
    EXPECT_EQ(m_client.TransferFile("file", upload, 1, 0), 0);
    // Closing lets the fake see the end of the connection it expects, and WaitDone confirms
    // nothing came before it.
    m_client.Close();
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
}

// Descriptors that an exec would pass on.
std::vector<int> InheritableDescriptors() {
    // Each entry name in /proc/self/fd is a descriptor number; those without FD_CLOEXEC are kept,
    // and flags >= 0 skips an entry whose descriptor is already closed when fcntl runs.
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) found.push_back(fd);
    }
    // Sorted so the lists taken before and during a transfer compare directly.
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(FtpClientTest, NoDescriptorOfATransferIsInherited) {
    const std::string upload = Local("upload");
    WriteFile(upload, "uploaded");
    // Taken before any client exists; the list taken during the transfer must match it exactly.
    const std::vector<int> before = InheritableDescriptors();
    // One value selects both mode and direction: 1 is a passive download, 0 an active upload.
    for (int passive : {1, 0}) {
        // Looked at while the client holds its control, data or listening socket and the file.
        SCOPED_TRACE(passive ? "passive download" : "active upload");
        std::vector<int> during;
        // Called on the fake's thread at the scripted point, while the client's sockets and file
        // are open.
        const auto look = [&] { during = InheritableDescriptors(); };
        ScriptedFtpServer server;
        server.Reply("220 Ready.");
        if (passive) {
            ScriptDataConnection(server, true, "RETR file");
            server.Call(look).SendData("downloaded").CloseData();
        } else {
            server.Expect("TYPE I").Reply("200 Type set to I.").ExpectPort();
            server.Expect("STOR file").Reply("150 Opening.").Call(look).ConnectData().ReceiveData();
        }
        server.Reply("226 Done.");
        CFtpClient client(kSmallBuffer);
        client.SetTimeout(kPatientTimeout);
        ASSERT_TRUE(server.Start()) << server.Failure();
        ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), 1);
        ASSERT_EQ(client.FtpCommand(""), 1);
        EXPECT_EQ(
            client.TransferFile("file", passive ? Local("download") : upload, passive, passive), 1)
            << client.GetMessage();
        EXPECT_TRUE(server.WaitDone()) << server.Failure();
        EXPECT_EQ(during, before);
    }
}

TEST_F(FtpClientTest, UnopenableLocalFileStopsBeforeAnyCommand) {
    ScriptedFtpServer server;
    server.Reply("220 Ready.").Expect("NOOP").Reply("200 NOOP ok.");
    ASSERT_TRUE(Greeted(server));
    // The missing directory makes the download's local file unopenable and the upload source does
    // not exist; both fail before TYPE I, as the received list holding only NOOP shows.
    EXPECT_EQ(m_client.TransferFile("file", Local("missing/download"), 1, 1), 0);
    EXPECT_EQ(m_client.GetMessage(), kOpenLocalFile);
    EXPECT_EQ(m_client.TransferFile("file", Local("missing_upload"), 0, 0), 0);
    EXPECT_EQ(m_client.GetMessage(), kOpenLocalFile);
    EXPECT_EQ(m_client.FtpCommand("NOOP"), 1);
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
    EXPECT_EQ(server.Received(), std::vector<std::string>{"NOOP"});
}

// ---- Against a real server ----

class FtpClientRealServerTest : public FtpClientTest {
protected:
    // Skips every test of this class when the real server cannot run, and logs on first, so each
    // test starts logged in.
    void SetUp() override {
        FtpClientTest::SetUp();
        if (!m_server.IsRunning()) GTEST_SKIP() << m_server.FailureReason();
        ASSERT_EQ(LogOn(m_server), 1) << m_client.GetMessage();
    }

    // A member, so it is built before SetUp runs and stopped when the fixture is destroyed.
    FtpServer m_server;
};

TEST_F(FtpClientRealServerTest, LogOnChecksThePassword) {
    EXPECT_EQ(m_client.GetMessage(), "230 Login successful.");
    CFtpClient wrong(kSmallBuffer);
    EXPECT_EQ(wrong.LogOn(m_server.Host(), m_server.Port(), m_server.User(), "wrong", "", "", "",
                          "", 0, 0),
              0);
    // Only the code is compared, since the text after it is the server's own.
    EXPECT_EQ(wrong.GetMessage().substr(0, 4), "530 ");
    // A refused password leaves the connection open.
    EXPECT_EQ(wrong.IsConnected(), 1);
}

TEST_F(FtpClientRealServerTest, TransfersArriveByteForByte) {
    const std::string junk = RandomBytes(200000, 99);
    // Incremented for every file, so no two files share content and a mix-up between them would
    // show.
    unsigned seed = 1;
    for (int passive : {1, 0}) {
        // Sizes around 4096 plus empty and larger files, in both modes and both directions.
        for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 100000u}) {
            const std::string mode = passive ? "passive" : "active";
            const std::string name = mode + "_" + std::to_string(size) + ".bin";
            {
                SCOPED_TRACE(mode + " upload of " + std::to_string(size) + " bytes");
                const std::string bytes = RandomBytes(size, seed++);
                WriteFile(Local("up_" + name), bytes);
                EXPECT_EQ(m_client.TransferFile("up_" + name, Local("up_" + name), passive, 0), 1)
                    << m_client.GetMessage();
                EXPECT_EQ(m_client.GetMessage().substr(0, 4), "226 ");
                // RootFile gives the on-disk path of a file in the server's root, so the upload is
                // checked where it landed.
                const std::string arrived = ReadFile(m_server.RootFile("up_" + name));
                EXPECT_TRUE(arrived == bytes) << arrived.size() << " bytes arrived";
            }
            {
                SCOPED_TRACE(mode + " download of " + std::to_string(size) + " bytes");
                const std::string bytes = RandomBytes(size, seed++);
                WriteFile(m_server.RootFile("down_" + name), bytes);
                // A longer file is there already: the download replaces it whole.
                WriteFile(Local("down_" + name), junk);
                // A download replacing a longer file must truncate it; comparing the whole file
                // proves no junk is left past the new end.
                EXPECT_EQ(m_client.TransferFile("down_" + name, Local("down_" + name), passive, 1),
                          1)
                    << m_client.GetMessage();
                EXPECT_EQ(m_client.GetMessage().substr(0, 4), "226 ");
                const std::string arrived = ReadFile(Local("down_" + name));
                EXPECT_TRUE(arrived == bytes) << arrived.size() << " bytes arrived";
            }
        }
    }
}

TEST_F(FtpClientRealServerTest, RefusedDownloadLeavesTheLocalFileAlone) {
    for (int passive : {1, 0}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        const std::string local = Local("precious");
        WriteFile(local, "precious contents");
        // The unchanged contents show the local file is not opened for writing, which would
        // truncate it, when the server refuses.
        EXPECT_EQ(m_client.TransferFile("no_such_file", local, passive, 1), 0);
        EXPECT_EQ(m_client.GetMessage().substr(0, 4), "550 ");
        EXPECT_EQ(ReadFile(local), "precious contents");
    }
}

TEST_F(FtpClientRealServerTest, FullDiskFailsTheDownloadAndKeepsTheConnectionInStep) {
    WriteFile(m_server.RootFile("big.bin"), RandomBytes(100000, 5));
    for (int passive : {1, 0}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        // Every write to /dev/full fails with no space left, so the download fails with the
        // client's file error.
        EXPECT_EQ(m_client.TransferFile("big.bin", "/dev/full", passive, 1), 0);
        EXPECT_EQ(m_client.GetMessage(), kFileError);
        // The client still takes the server's final reply, so the NOOP gets its own answer.
        EXPECT_EQ(m_client.FtpCommand("NOOP"), 1);
        EXPECT_EQ(m_client.GetMessage().substr(0, 4), "200 ");
    }
}

TEST_F(FtpClientRealServerTest, LocalReadErrorFailsTheUpload) {
    // A directory opens for reading, but reading it fails.
    EXPECT_EQ(m_client.TransferFile("from_dir.bin", m_dir.Path(), 1, 0), 0);
    EXPECT_EQ(m_client.GetMessage(), kFileError);
    // The failed upload left no reply unread on the control connection.
    EXPECT_EQ(m_client.FtpCommand("NOOP"), 1);
    EXPECT_EQ(m_client.GetMessage().substr(0, 4), "200 ");
}

// A plain test, not the fixture, because the server needs its own options; it builds its own temp
// directory and client and sets the time-out itself.
TEST(FtpClientReadOnlyServerTest, RefusedUploadFails) {
    FtpServer::Options options;
    // These permissions make the server refuse uploads, which the test expects as a 550.
    options.permissions = "elr";
    FtpServer server(options);
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    fixtures::TempDir dir("ftp_client");
    const std::string local = dir.File("upload");
    WriteFile(local, "data");
    CFtpClient client(kSmallBuffer);
    client.SetTimeout(kPatientTimeout);
    ASSERT_EQ(client.LogOn(server.Host(), server.Port(), server.User(), server.Password(), "", "",
                           "", "", 0, 0),
              1)
        << client.GetMessage();
    for (int passive : {1, 0}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        EXPECT_EQ(client.TransferFile("upload", local, passive, 0), 0);
        EXPECT_EQ(client.GetMessage().substr(0, 4), "550 ");
        // The refused upload leaves no file behind on the server.
        EXPECT_FALSE(Exists(server.RootFile("upload")));
    }
}

}  // namespace
