/*
 * Tests CRasDialer against a fake dial-up backend installed for each test, with a message queue
 * standing in for the main window. SetUp points settings at an ini file in a temporary directory,
 * sets the entry "Home DSL", logon "jo" and password "pw", and clears the cancel flag. TearDown
 * undoes this. The tests read the fake's recorded dials and hang-ups to check whether Dial
 * dialled, how often it retried and what HangUp closed, as well as the message left on failure.
 */
#include "quarn/services/ras_dialer.h"

#include <gtest/gtest.h>

#include "platform/dialup_none.h"
#include "platform/dialup_system.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "quarn/services/testing/fake_dialup_backend.h"
#include "tests/fixtures/temp_dir.h"

namespace {

using Names = std::vector<std::string>;
using services_testing::FakeDialupBackend;

class RasDialerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok()) << m_dir.Error();
        m_previousSettings = g_settings.Path();
        g_settings.SetPath(m_dir.File("Quarn.ini"));
        g_strProgramTitle.Set("Quarn Pro");
        g_bCancelRequested = false;
        Set(global_key::addressbook, "Home DSL");
        Set(global_key::isplogon, "jo");
        Set(global_key::isppassword, "pw");
    }
    void TearDown() override {
        g_settings.SetPath(m_previousSettings);
        g_bCancelRequested = false;
        // Emptying the mailbox keeps a line left by one test from making the next test's
        // PostStatusText wait for a free mailbox.
        g_szStatusMailbox.Take();
    }

    template <typename Key, typename Value>
    void Set(const Key& key, const Value& value) {
        std::string error;
        ASSERT_TRUE(g_settings.Set(kGlobalSection, key, value, &error)) << error;
    }
    // The status lines posted since the last call, as the main window would show them.
    Names StatusLines() {
        Names lines;
        platform::PostedMessage message;
        // Each posted notification is matched with one line taken from the mailbox.
        while (m_window.TryTake(message)) {
            EXPECT_EQ(message.message, WM_FRAMENOTIFY);
            EXPECT_EQ(message.wParam, FRAME_STATUS_TEXT);
            lines.push_back(g_szStatusMailbox.Take());
        }
        return lines;
    }

    fixtures::TempDir m_dir{"ras_dialer"};
    std::string m_previousSettings;
    platform::MessageQueue m_window;
    FakeDialupBackend m_backend;
    // Declared after m_backend, so the fake is installed after it is built and uninstalled before
    // it is destroyed.
    platform::ScopedDialupBackend m_install{m_backend};
};

constexpr const char* kNotEstablished =
    "ERROR 25- dialup connection could not be established. Check dialup settings.";

TEST_F(RasDialerTest, AnEntryAlreadyUpIsUsedAsItIsAndLeftUp) {
    // Only an exact name match counts as up: "home dsl" and "Home DSL " differ in case and in a
    // trailing space, so those cases dial.
    const struct {
        Names active;
        bool dialled;
    } cases[] = {
        {{"Office", "Home DSL"}, false},
        {{"home dsl", "Home DSL "}, true},
        {{}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.active));
        // Reassigning the fake clears its records while the installed object stays the same.
        m_backend = FakeDialupBackend();
        m_backend.active = c.active;
        m_backend.outcomes = {1};
        CRasDialer dialer(&m_window);
        EXPECT_EQ(dialer.Dial(), 1);
        EXPECT_EQ(m_backend.dials.size(), c.dialled ? 1u : 0u);
        EXPECT_EQ(StatusLines(), c.dialled ? Names{"Dialling Home DSL"} : Names{});
        EXPECT_EQ(dialer.HangUp(), 1);
        EXPECT_EQ(m_backend.hangUps, c.dialled ? Names{"attempt 1"} : Names{});
    }
}

TEST_F(RasDialerTest, TheDialledConnectionIsHungUpByHangUpOnlyNeverByTheDestructor) {
    // The first attempt fails and the second succeeds, so two dials and one hang-up of the failed
    // attempt are expected.
    m_backend.outcomes = {0, 1};
    {
        CRasDialer dialer(&m_window);
        ASSERT_EQ(dialer.Dial(), 1);
        ASSERT_EQ(m_backend.dials.size(), 2u);
        for (const platform::DialRequest& request : m_backend.dials) {
            EXPECT_EQ(request.entry, "Home DSL");
            EXPECT_EQ(request.user, "jo");
            EXPECT_EQ(request.password, "pw");
        }
        EXPECT_EQ(m_backend.hangUps, Names{"attempt 1"}) << "the failed attempt";
    }
    // Leaving the scope adds no hang-up, so the destructor closed nothing.
    EXPECT_EQ(m_backend.hangUps, Names{"attempt 1"});

    m_backend = FakeDialupBackend();
    m_backend.outcomes = {1};
    CRasDialer dialer(nullptr);
    ASSERT_EQ(dialer.Dial(), 1);
    EXPECT_EQ(dialer.HangUp(), 1);
    // The second HangUp finds an empty handle and records nothing.
    EXPECT_EQ(dialer.HangUp(), 1);
    EXPECT_EQ(m_backend.hangUps, Names{"attempt 1"});
    // The one line is from the first dialer; the dialer with a null window posted none.
    EXPECT_EQ(StatusLines(), Names{"Dialling Home DSL"}) << "none without a window";
}

TEST_F(RasDialerTest, EveryAttemptFailingEndsWithError25AfterNumretryAttempts) {
    CRasDialer dialer(&m_window);
    EXPECT_EQ(dialer.Dial(), 0);
    EXPECT_EQ(dialer.m_strMessage, kNotEstablished);
    // With no outcomes set, every attempt fails, and each one is hung up.
    EXPECT_EQ(m_backend.dials.size(), 3u) << "numretry defaults to 3";
    EXPECT_EQ(m_backend.hangUps, (Names{"attempt 1", "attempt 2", "attempt 3"}));
    EXPECT_EQ(dialer.HangUp(), 1);
    EXPECT_EQ(m_backend.hangUps.size(), 3u);
}

TEST_F(RasDialerTest, NoAttemptsAllowedFailsWithoutDialling) {
    // Both values run the loop zero times, yet the status line is posted because the post comes
    // before the loop.
    for (int numretry : {0, -1}) {
        SCOPED_TRACE(numretry);
        Set(global_key::numretry, numretry);
        CRasDialer dialer(&m_window);
        EXPECT_EQ(dialer.Dial(), 0);
        EXPECT_EQ(dialer.m_strMessage, kNotEstablished);
        EXPECT_TRUE(m_backend.dials.empty());
        EXPECT_EQ(StatusLines(), Names{"Dialling Home DSL"});
    }
}

TEST_F(RasDialerTest, ACancelDuringTheSecondAttemptStopsBeforeTheThird) {
    // With five attempts allowed, stopping after two can come only from the cancel.
    Set(global_key::numretry, 5);
    m_backend.cancelDuringAttempt = 2;
    CRasDialer dialer(&m_window);
    EXPECT_EQ(dialer.Dial(), 0);
    EXPECT_EQ(dialer.m_strMessage, kNotEstablished);
    EXPECT_EQ(m_backend.dials.size(), 2u);
    EXPECT_EQ(m_backend.hangUps, (Names{"attempt 1", "attempt 2"}));
}

// The job clears the flag when it starts; a cancel that came since then is the job's.
TEST_F(RasDialerTest, ACancelBeforeTheFirstAttemptDialsNothing) {
    g_bCancelRequested = true;
    m_backend.outcomes = {1};
    CRasDialer dialer(&m_window);
    EXPECT_EQ(dialer.Dial(), 0);
    EXPECT_EQ(dialer.m_strMessage, kNotEstablished);
    EXPECT_TRUE(m_backend.dials.empty());
    // Dial leaves the flag set, so the caller still sees the cancel.
    EXPECT_TRUE(g_bCancelRequested);
}

TEST_F(RasDialerTest, AFailedListingOfActiveConnectionsGivesError24) {
    m_backend.listFails = true;
    CRasDialer dialer(&m_window);
    EXPECT_EQ(dialer.Dial(), 0);
    EXPECT_EQ(dialer.m_strMessage,
              "ERROR 24- unspecified RAS error whilst attempting to enumerate current RAS "
              "connections.");
    EXPECT_TRUE(m_backend.dials.empty());
}

TEST_F(RasDialerTest, WithoutADialupServiceEveryDialFailsWithError21) {
    platform::NoDialupBackend none;
    // Installs the no-service backend over the fake for this scope; the dialer built below picks
    // it up in its constructor.
    platform::ScopedDialupBackend install(none);
    // Both counts give message 21 because the presence check comes before settings are read; no
    // status line is posted, since the post follows that check.
    for (int numretry : {3, 0}) {
        Set(global_key::numretry, numretry);
        CRasDialer dialer(&m_window);
        EXPECT_EQ(dialer.Dial(), 0);
        EXPECT_EQ(dialer.m_strMessage,
                  "ERROR 21- unable load rasapi.dll. The system may not have dial-up networking "
                  "installed.");
        EXPECT_EQ(dialer.HangUp(), 1);
    }
    EXPECT_TRUE(StatusLines().empty());
}

}  // namespace
