#include "quarn/app/logon_guard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using TimePoint = CLogonGuard::TimePoint;

constexpr std::uint32_t kGuesser = 0x7F000002;
constexpr std::uint32_t kOther = 0x7F000003;
const TimePoint kStart = TimePoint() + std::chrono::hours(1);

class LogonGuardTest : public testing::Test {
protected:
    // Ten refused logons of `peer` at kStart: its next answers are slowed.
    void Slow(std::uint32_t peer) {
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(m_guard.MayAnswer(100 + i, peer, kStart));
            m_guard.Refused(peer, "bob", kStart);
        }
    }
    // The connections answered at `now`, each refused as it is given.
    std::vector<RequesterId> RefuseDue(TimePoint now, std::uint32_t peer = kGuesser) {
        std::vector<RequesterId> answered;
        while (const std::optional<RequesterId> id = m_guard.NextDue(now)) {
            answered.push_back(*id);
            m_guard.Refused(peer, "bob", now);
        }
        return answered;
    }

    CLogonGuard m_guard{nullptr, CLogonThrottle::kFirstWait};
};

TEST_F(LogonGuardTest, HeldAnswersOfOneAddressLeaveInOrderOneWaitApart) {
    Slow(kGuesser);
    for (RequesterId id = 1; id <= 4; ++id)
        EXPECT_FALSE(m_guard.MayAnswer(id, kGuesser, kStart));
    EXPECT_TRUE(m_guard.MayAnswer(9, kOther, kStart));
    EXPECT_EQ(m_guard.WaitMs(kStart), 1000);
    EXPECT_EQ(RefuseDue(kStart + milliseconds(999)), std::vector<RequesterId>{});
    // Each answer given makes the next wait twice as long.
    EXPECT_EQ(RefuseDue(kStart + seconds(1)), std::vector<RequesterId>{1});
    EXPECT_EQ(m_guard.WaitMs(kStart + seconds(1)), 2000);
    EXPECT_EQ(RefuseDue(kStart + seconds(3)), std::vector<RequesterId>{2});
    // Late, the server answers one and waits again from then on.
    EXPECT_EQ(RefuseDue(kStart + seconds(60)), std::vector<RequesterId>{3});
    EXPECT_EQ(RefuseDue(kStart + seconds(67)), std::vector<RequesterId>{});
    EXPECT_EQ(RefuseDue(kStart + seconds(68)), std::vector<RequesterId>{4});
    EXPECT_EQ(m_guard.WaitMs(kStart + seconds(68)), -1);
}

TEST_F(LogonGuardTest, ARightPasswordIsHeldTooAndThenFreesTheAddress) {
    Slow(kGuesser);
    for (RequesterId id = 1; id <= 3; ++id)
        EXPECT_FALSE(m_guard.MayAnswer(id, kGuesser, kStart));
    EXPECT_EQ(m_guard.NextDue(kStart + seconds(1)), RequesterId(1));
    m_guard.Accepted(kGuesser);
    // The rest go at once, and so does a new one.
    EXPECT_EQ(RefuseDue(kStart + seconds(1)), (std::vector<RequesterId>{2, 3}));
    EXPECT_TRUE(m_guard.MayAnswer(4, kGuesser, kStart + seconds(1)));
}

TEST_F(LogonGuardTest, AnEndedConnectionsAnswerIsDropped) {
    Slow(kGuesser);
    for (RequesterId id = 1; id <= 3; ++id)
        EXPECT_FALSE(m_guard.MayAnswer(id, kGuesser, kStart + seconds(id)));
    m_guard.Forget(1);
    m_guard.Forget(3);
    m_guard.Forget(7);  // never held
    // The second asked a second later, so its wait starts then.
    EXPECT_EQ(m_guard.WaitMs(kStart), 3000);
    EXPECT_EQ(RefuseDue(kStart + seconds(3)), std::vector<RequesterId>{2});
    m_guard.Forget(2);  // answered already: nothing left to drop
    EXPECT_EQ(m_guard.WaitMs(kStart + seconds(3)), -1);
    // Nothing is held for the address any more: a new answer waits from its own asking.
    EXPECT_FALSE(m_guard.MayAnswer(5, kGuesser, kStart + seconds(10)));
    EXPECT_EQ(m_guard.WaitMs(kStart + seconds(10)), 2000);
}

}  // namespace
