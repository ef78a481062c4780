#pragma once
// The remote-control server's guard against password guessing. It says when each password answer
// may go (the waits of CLogonThrottle), holds the answers that must wait, and records every
// refused logon: as a status line for the main window and, when logen is set, in the event log.
// The held answers of one address leave in the order they were asked, one wait apart, however
// many connections ask; other addresses are never held up by them. Used only on the server
// thread; the caller passes the time.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/message_queue.h"
#include "quarn/app/logon_throttle.h"
#include "quarn/app/task_job.h"

// The clock the server's penalties run on.
using LogonClock = std::function<CLogonThrottle::TimePoint()>;

class CLogonGuard {
public:
    using Milliseconds = CLogonThrottle::Milliseconds;
    using TimePoint = CLogonThrottle::TimePoint;

    // Status lines of refused logons that wait for the main window, at most; more are not shown
    // there (the event log has them all).
    static constexpr std::size_t kMaxWaitingStatusLines = 64;
    // How soon a waiting status line is offered to the main window again.
    static constexpr Milliseconds kStatusRetry{100};

    // `mainWnd` (may be null) receives the status lines. `firstWait` is the wait of a guesser's
    // first slowed answer.
    CLogonGuard(platform::MessageQueue* mainWnd, Milliseconds firstWait);

    // Connection `id` from `peer` asks at `now` for the answer to a password: true when it may
    // be answered at once; otherwise the answer is held until NextDue hands the connection back.
    bool MayAnswer(RequesterId id, std::uint32_t peer, TimePoint now);
    // A connection whose held answer is due at `now`, to be answered now; nullopt when none is.
    std::optional<RequesterId> NextDue(TimePoint now);
    // Drops the held answer of a connection that ended.
    void Forget(RequesterId id);

    // A refused password of `user` from `peer`, answered at `now`.
    void Refused(std::uint32_t peer, std::string_view user, TimePoint now);
    // An accepted logon from `peer` forgets its refusals.
    void Accepted(std::uint32_t peer);

    // How long the server may wait at `now` before the guard has something to do (a held answer
    // or a waiting status line); -1: nothing.
    int WaitMs(TimePoint now);
    // Offers the waiting status lines to the main window; never waits for it.
    void PostStatusLines();

private:
    struct HeldAnswers {
        // The connections waiting for an answer, with when each asked, first asked first.
        std::deque<std::pair<RequesterId, TimePoint>> asks;
        // When the first of them is answered, while it is scheduled.
        TimePoint due;
        bool scheduled = false;
    };

    void Schedule(std::uint32_t peer, HeldAnswers& held, TimePoint now);
    // Schedules again the addresses answered since the last call: their wait has changed.
    void ScheduleAnswered(TimePoint now);

    platform::MessageQueue* const m_hMainWnd;
    CLogonThrottle m_throttle;
    std::unordered_map<std::uint32_t, HeldAnswers> m_held;
    std::unordered_map<RequesterId, std::uint32_t> m_heldPeer;
    // Addresses with held answers, by the due time of their first.
    std::set<std::pair<TimePoint, std::uint32_t>> m_due;
    std::vector<std::uint32_t> m_unscheduled;
    std::deque<std::string> m_statusLines;
};
