// The remote-control server against a password guesser: the growing waits before each password
// answer, on every connection of the address however many it opens, other addresses served
// meanwhile, and the refused logons in the event log and the window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "quarn/app/svr_test_support.h"
#include "quarn/services/event_log.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"

namespace {

using fixtures::LineClient;
using std::chrono::milliseconds;

constexpr const char* kGuesser = "127.0.0.2";
constexpr const char* kNeighbour = "127.0.0.3";
constexpr std::string_view kGreeting = "220 Hi from Quarn Pro\r\n";
constexpr std::string_view kDenied = "530 Access denied\r\n";
constexpr std::string_view kDelayed = "120 Logon delayed after failed attempts\r\n";

// The server's clock, moved by the test alone.
class ManualClock {
public:
    CLogonThrottle::TimePoint Now() const { return kStart + milliseconds(m_elapsedMs.load()); }
    void Advance(milliseconds by) { m_elapsedMs += by.count(); }
    LogonClock Source() {
        return [this] { return Now(); };
    }

private:
    static constexpr CLogonThrottle::TimePoint kStart =
        CLogonThrottle::TimePoint() + std::chrono::hours(1);
    std::atomic<long long> m_elapsedMs{0};
};

class SvrThrottleTest : public SvrTest {
protected:
    // One refused logon from `source`, greeted at once.
    void Refused(const char* source, std::string_view user = kUser) {
        LineClient client;
        Connect(client, source);
        ASSERT_EQ(Ask(client, "USER " + std::string(user)).substr(0, 3), "331");
        ASSERT_EQ(Ask(client, "PASS wrong"), kDenied);
        EXPECT_TRUE(client.ServerClosed());
    }

    // Moves `clock` on and lets the server take a round: the answers due by then have been sent
    // when `bystander`'s question is answered.
    void Advance(ManualClock& clock, milliseconds by, LineClient& bystander) {
        clock.Advance(by);
        ASSERT_EQ(Ask(bystander, "STATE", 2), "System state 2\r\n200 OK\r\n");
    }

    // The next `count` status lines the server hands to the main window.
    std::vector<std::string> StatusLines(std::size_t count) {
        std::vector<std::string> lines;
        platform::PostedMessage message;
        while (lines.size() < count && m_window.WaitTake(message, std::chrono::seconds(10))) {
            if (message.message == WM_FRAMENOTIFY && message.wParam == FRAME_STATUS_TEXT)
                lines.push_back(g_szStatusMailbox.Take());
        }
        return lines;
    }
};

TEST_F(SvrThrottleTest, GuesserWaitsLongerEachTimeWhileAnotherAddressLogsOnAtOnce) {
    const milliseconds firstWait(100);
    StartServer(CSvrListenSocket::kMaxConnections, firstWait);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        Refused(kGuesser);
    }
    for (int slowed = 0; slowed < 5; ++slowed) {
        SCOPED_TRACE(slowed);
        const milliseconds wait = firstWait * (1 << slowed);
        LineClient guesser;
        // Greeted at once: the wait is at the answer to the password.
        Connect(guesser, kGuesser);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(guesser.Send("USER bob\r\nPASS wrong\r\nSTATE\r\n"));
        EXPECT_EQ(guesser.Lines(2), "331 Password required for bob\r\n" + std::string(kDelayed));
        if (slowed == 4) {
            LineClient neighbour;
            ConnectAndLogOn(neighbour, kUser, kPassword, kNeighbour);
            EXPECT_EQ(Ask(neighbour, "STATE", 2), "System state 2\r\n200 OK\r\n");
            EXPECT_TRUE(guesser.Silent(milliseconds(0))) << "answered before its wait was over";
        }
        EXPECT_EQ(guesser.Line(), kDenied);
        EXPECT_GE(std::chrono::steady_clock::now() - start, wait);
        // The line after the refused password is never run.
        EXPECT_TRUE(guesser.ServerClosed());
    }
}

TEST_F(SvrThrottleTest, AcceptedLogonForgetsTheAddressesRefusals) {
    ManualClock clock;
    StartServer(CSvrListenSocket::kMaxConnections, CLogonThrottle::kFirstWait, clock.Source());
    LineClient neighbour;
    ConnectAndLogOn(neighbour, kUser, kPassword, kNeighbour);
    for (int i = 0; i < 9; ++i)
        Refused(kGuesser);
    {
        LineClient client;
        ConnectAndLogOn(client, kUser, kPassword, kGuesser);
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        Refused(kGuesser);
    }
    // Giving up while waiting ends the connection; the other address is served as ever.
    {
        LineClient gone;
        Connect(gone, kGuesser);
        ASSERT_TRUE(gone.Send("USER bob\r\nPASS wrong\r\n"));
        EXPECT_EQ(gone.Lines(2), "331 Password required for bob\r\n" + std::string(kDelayed));
    }
    // The right password waits as a wrong one does, so its answer tells a guesser nothing early.
    LineClient right;
    Connect(right, kGuesser);
    ASSERT_TRUE(right.Send("USER bob\r\nPASS Pw 2\r\nSTATE\r\n"));
    EXPECT_EQ(right.Lines(2), "331 Password required for bob\r\n" + std::string(kDelayed));
    Advance(clock, milliseconds(999), neighbour);
    EXPECT_TRUE(right.Silent(milliseconds(0)));
    Advance(clock, milliseconds(1), neighbour);
    EXPECT_EQ(right.Lines(3), "230 OK\r\nSystem state 2\r\n200 OK\r\n");
    // From then on the address is answered at once.
    LineClient after;
    ConnectAndLogOn(after, kUser, kPassword, kGuesser);
}

TEST_F(SvrThrottleTest, AGuessersManyConnectionsGetAtMostFortyAnswersInTenMinutes) {
    constexpr int kConnections = 5000;
    // Each connection needs a descriptor here and one in the server.
    if (!EnsureDescriptors(2 * kConnections + 200))
        GTEST_SKIP() << "the descriptor limit cannot hold " << 2 * kConnections << " sockets";
    ManualClock clock;
    StartServer(CSvrListenSocket::kMaxConnections, CLogonThrottle::kFirstWait, clock.Source());
    LineClient neighbour;
    ConnectAndLogOn(neighbour, kUser, kPassword, kNeighbour);
    // Opened before the address is slowed, all greeted.
    std::vector<LineClient> guesses(kConnections);
    for (LineClient& guess : guesses)
        Connect(guess, kGuesser);
    for (int i = 0; i < 10; ++i)
        Refused(kGuesser);
    for (LineClient& guess : guesses)
        ASSERT_TRUE(guess.Send("USER bob\r\nPASS wrong\r\n"));
    for (LineClient& guess : guesses)
        ASSERT_EQ(guess.Lines(2), "331 Password required for bob\r\n" + std::string(kDelayed));
    // Meanwhile a client at another address logs on at once.
    {
        LineClient other;
        ConnectAndLogOn(other, kFirstUser, kFirstPassword, kNeighbour);
    }

    int answers = 0;
    const auto countAnswers = [&] {
        for (LineClient& guess : guesses) {
            if (!guess.IsOpen() || guess.Silent(milliseconds(0))) continue;
            EXPECT_EQ(guess.Line(), kDenied);
            EXPECT_TRUE(guess.ServerClosed());
            guess.Close();
            ++answers;
        }
    };
    for (int second = 1; second <= 10 * 60; ++second) {
        Advance(clock, std::chrono::seconds(1), neighbour);
        // The first answers, one wait apart: 1 s, then 2 s later.
        if (second == 1 || second == 3) {
            countAnswers();
            EXPECT_EQ(answers, second == 1 ? 1 : 2);
        }
    }
    countAnswers();
    EXPECT_LE(answers, 40);
    RecordProperty("answers", answers);
    // The server closes first, so the thousands of closed connections wait out their time on
    // its port, not on client ports that a later server may be given.
    m_server.reset();
}

TEST_F(SvrThrottleTest, RefusedLogonsAreLoggedAndShownWithoutThePassword) {
    static constexpr std::time_t kNow = 1'700'000'000;
    const platform::TimeSource saved = platform::SetTimeSource([] { return kNow; });
    const std::string hostile = "e\tv\x1b[2Je\r!";
    const std::string longName(100, 'x');
    const std::vector<std::string> expected = {
        "Remote logon refused for user \"e\\x09v\\x1B[2Je\\x0D!\" from 127.0.0.2",
        "Remote logon refused for user \"" + std::string(64, 'x') + "...\" from 127.0.0.2",
        "Remote logon refused for user \"bob\" from 127.0.0.3",
    };
    for (const bool logged : {true, false}) {
        SCOPED_TRACE(logged);
        std::filesystem::remove(EventLogPath());
        WriteServerSettings(logged ? "" : "logen=0\r\n");
        StartServer();
        Refused(kGuesser, hostile);
        Refused(kGuesser, longName);
        Refused(kNeighbour);
        // The window shows each one as a status line, logen or not.
        EXPECT_EQ(StatusLines(3), expected);
        m_server.reset();
        EXPECT_EQ(FileText(EventLogPath()), logged ? EventLogLine(kNow, "alpha", expected[0]) +
                                                         EventLogLine(kNow, "alpha", expected[1]) +
                                                         EventLogLine(kNow, "alpha", expected[2])
                                                   : "<missing>");
    }
    platform::SetTimeSource(saved);
}

}  // namespace
