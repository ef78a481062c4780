#pragma once
// Slows a password guesser down: after kFreeFailures refused logons from one address within
// kWindow, every password answer to that address waits, from the first wait (1 s) doubling with
// each further failure up to kMaxWait, which stays under a client's 60 s time-out. A waiting
// answer goes one wait after the later of its asking and the address's last refusal, so answers
// to one address come at least one wait apart however many connections ask at once. A logon
// accepted from the address forgets its failures; an address without failures is never slowed.
//
// The caller passes the time (a monotonic clock), so the logic runs on any clock. The table of
// addresses holds at most `maxAddresses`: addresses whose failures are all older than the window
// are dropped, and when it is full the address with the oldest last failure goes. Used by one
// thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

class CLogonThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Milliseconds = std::chrono::milliseconds;

    static constexpr int kFreeFailures = 10;
    static constexpr std::chrono::seconds kWindow{10 * 60};
    static constexpr Milliseconds kFirstWait{1000};
    static constexpr Milliseconds kMaxWait{32 * 1000};
    static constexpr std::size_t kMaxAddresses = 4096;

    // `firstWait` is at least 1 ms.
    explicit CLogonThrottle(Milliseconds firstWait = kFirstWait,
                            std::size_t maxAddresses = kMaxAddresses);

    // The wait of a password answer after `failures` refused logons within the window.
    static Milliseconds WaitAfter(int failures, Milliseconds firstWait);

    // When the answer to a password that `address` (IPv4, host order) asked for at `asked` may
    // be given, seen at `now`: `asked` unless the address is slowed.
    TimePoint AnswerTime(std::uint32_t address, TimePoint asked, TimePoint now);
    void OnFailure(std::uint32_t address, TimePoint now);
    void OnSuccess(std::uint32_t address);

    std::size_t Addresses() const { return m_addresses.size(); }

private:
    // The most recent failures of an address, oldest first: those beyond what reaches kMaxWait
    // are not kept. The last is the address's last refused answer.
    using Failures = std::deque<TimePoint>;

    // Forgets the failures of `entry` older than the window at `now`.
    static void Expire(Failures& entry, TimePoint now);
    // Makes room for one more address.
    void MakeRoom(TimePoint now);

    const Milliseconds m_firstWait;
    const std::size_t m_nMaxAddresses;
    std::unordered_map<std::uint32_t, Failures> m_addresses;
};
