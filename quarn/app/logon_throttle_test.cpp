/*
 * Drives CLogonThrottle with explicit time points from a fixed start, checking the doubling of
 * waits, the ten-minute window, forgetting on success, the later-of rule for answer times and the
 * bound on the address table. WaitAt asks for an answer as of now, so its result is the wait
 * alone. Fail records several refusals at one instant.
 */
#include "quarn/app/logon_throttle.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using TimePoint = CLogonThrottle::TimePoint;

constexpr std::uint32_t kGuesser = 0x7F000002;
constexpr std::uint32_t kOther = 0x7F000003;
const TimePoint kStart = TimePoint() + std::chrono::hours(1);

// The wait of a password answer that `address` asks for at `now`.
milliseconds WaitAt(CLogonThrottle& throttle, std::uint32_t address, TimePoint now) {
    return std::chrono::duration_cast<milliseconds>(throttle.AnswerTime(address, now, now) - now);
}

void Fail(CLogonThrottle& throttle, std::uint32_t address, int times, TimePoint at) {
    for (int i = 0; i < times; ++i)
        throttle.OnFailure(address, at);
}

TEST(LogonThrottleTest, WaitDoublesFromTheTenthFailureUpTo32Seconds) {
    struct Case {
        int failures;
        milliseconds wait, waitFromTenth;
    };
    const Case cases[] = {
        {0, milliseconds(0), milliseconds(0)}, {9, milliseconds(0), milliseconds(0)},
        {10, seconds(1), milliseconds(100)},   {11, seconds(2), milliseconds(200)},
        {12, seconds(4), milliseconds(400)},   {13, seconds(8), milliseconds(800)},
        {14, seconds(16), milliseconds(1600)}, {15, seconds(32), milliseconds(3200)},
        {16, seconds(32), milliseconds(6400)}, {17, seconds(32), milliseconds(12800)},
        {1000, seconds(32), seconds(32)},
    };
    // One wait stays under a client's 60 s time-out.
    static_assert(CLogonThrottle::kMaxWait < seconds(60));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        EXPECT_EQ(CLogonThrottle::WaitAfter(c.failures, seconds(1)), c.wait);
        // With a 100 ms first wait, 17 failures give 12.8 s, and the cap is first reached at 19
        // failures, where the doubling would give 51.2 s.
        EXPECT_EQ(CLogonThrottle::WaitAfter(c.failures, milliseconds(100)), c.waitFromTenth);
    }
}

TEST(LogonThrottleTest, EachFurtherFailureDoublesTheNextWait) {
    CLogonThrottle throttle;
    TimePoint now = kStart;
    // Ten failures one second apart cost nothing before each one, and the tenth makes the next
    // answer wait 1 s.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(WaitAt(throttle, kGuesser, now), milliseconds(0)) << i;
        throttle.OnFailure(kGuesser, now);
        now += seconds(1);
    }
    // Each wait is served before the next failure, so each failure lands at the end of its wait
    // and the wait after it doubles.
    for (const seconds expected : {seconds(1), seconds(2), seconds(4), seconds(8), seconds(16)}) {
        EXPECT_EQ(WaitAt(throttle, kGuesser, now), expected);
        now += expected;
        throttle.OnFailure(kGuesser, now);
    }
    // The guesser's failures never slow another address.
    EXPECT_EQ(WaitAt(throttle, kOther, now), milliseconds(0));
}

TEST(LogonThrottleTest, ShorterFirstWaitStillDoublesUpToTheMost) {
    CLogonThrottle throttle(milliseconds(100));
    Fail(throttle, kGuesser, 17, kStart);
    EXPECT_EQ(WaitAt(throttle, kGuesser, kStart), milliseconds(12800));
    // The 1000 extra failures are trimmed to what reaches the cap. At two minutes they are still
    // inside the window, so the wait is kMaxWait.
    Fail(throttle, kGuesser, 1000, kStart + seconds(1));
    EXPECT_EQ(WaitAt(throttle, kGuesser, kStart + minutes(2)), CLogonThrottle::kMaxWait);
}

TEST(LogonThrottleTest, OnlyFailuresWithinTenMinutesCount) {
    CLogonThrottle throttle;
    Fail(throttle, kGuesser, 10, kStart);
    EXPECT_EQ(WaitAt(throttle, kGuesser, kStart + minutes(10) - seconds(1)), seconds(1));
    // Failures exactly kWindow old have expired, and once the last one expires the address is
    // removed.
    EXPECT_EQ(WaitAt(throttle, kGuesser, kStart + minutes(10)), milliseconds(0));
    EXPECT_EQ(throttle.Addresses(), 0u);  // nothing left to remember

    // The window slides: the one old failure drops out on its own.
    throttle.OnFailure(kGuesser, kStart);
    Fail(throttle, kGuesser, 9, kStart + minutes(5));
    // One failure at kStart plus nine at five minutes make ten at nine minutes. At ten minutes the
    // first has expired, leaving nine, which cost nothing.
    EXPECT_EQ(WaitAt(throttle, kGuesser, kStart + minutes(9)), seconds(1));
    EXPECT_EQ(WaitAt(throttle, kGuesser, kStart + minutes(10)), milliseconds(0));
    EXPECT_EQ(WaitAt(throttle, kGuesser, kStart + minutes(15)), milliseconds(0));
}

TEST(LogonThrottleTest, AcceptedLogonForgetsTheFailures) {
    CLogonThrottle throttle;
    Fail(throttle, kGuesser, 14, kStart);
    Fail(throttle, kOther, 10, kStart);
    throttle.OnSuccess(kGuesser);
    EXPECT_EQ(WaitAt(throttle, kGuesser, kStart), milliseconds(0));
    EXPECT_EQ(WaitAt(throttle, kOther, kStart), seconds(1));
    // Nine new failures after the success cost nothing, so the earlier fourteen are gone entirely.
    Fail(throttle, kGuesser, 9, kStart);
    EXPECT_EQ(WaitAt(throttle, kGuesser, kStart), milliseconds(0));
}

TEST(LogonThrottleTest, AnAnswerWaitsFromTheLaterOfItsAskingAndTheLastRefusal) {
    CLogonThrottle throttle;
    Fail(throttle, kGuesser, 11, kStart);
    const auto answerTime = [&](TimePoint asked) {
        return throttle.AnswerTime(kGuesser, asked, kStart + seconds(1));
    };
    // Asked before the last refusal (a connection opened long ago): from the refusal.
    EXPECT_EQ(answerTime(kStart - minutes(5)), kStart + seconds(2));
    EXPECT_EQ(answerTime(kStart + seconds(10)), kStart + seconds(12));
    // Another address is answered when it asks.
    EXPECT_EQ(throttle.AnswerTime(kOther, kStart - minutes(5), kStart), kStart - minutes(5));
}

TEST(LogonThrottleTest, FloodOfAddressesKeepsTheTableBounded) {
    CLogonThrottle throttle(CLogonThrottle::kFirstWait, 100);
    // Each address fails one millisecond after the one before, so eviction keeps addresses 901 to
    // 1000.
    for (std::uint32_t address = 1; address <= 1000; ++address)
        throttle.OnFailure(address, kStart + milliseconds(address));
    EXPECT_EQ(throttle.Addresses(), 100u);
    // The addresses that failed last are the ones kept.
    const TimePoint later = kStart + seconds(2);
    // Address 1000 was kept, so nine more failures make ten and the wait is 1 s.
    Fail(throttle, 1000, 9, later);
    EXPECT_EQ(WaitAt(throttle, 1000, later), seconds(1));
    // Address 1 was evicted, so these nine are its only failures.
    Fail(throttle, 1, 9, later);
    EXPECT_EQ(WaitAt(throttle, 1, later), milliseconds(0));
    EXPECT_EQ(throttle.Addresses(), 100u);

    // Once the window has passed, a new address finds the old ones gone.
    throttle.OnFailure(5000, later + minutes(10));
    EXPECT_EQ(throttle.Addresses(), 1u);
}

}  // namespace
