#pragma once
// A driver call that Cancel and the stop signal can end. While one runs on the task thread, a
// watcher thread looks at g_bCancelRequested and, while it is raised, cancels the statement with
// SQLCancel, so a long query returns with the driver's failure instead of holding the job. The
// cancel is sent again now and then: one sent just before the driver began its work can be lost.
// The watcher sleeps while no call runs.
//
//   {
//       const CancellableOdbcCall watched(statement);
//       rc = SQLExecDirect(statement, ...);
//   }

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// The watcher thread. The program makes one before any thread makes watched calls and ends it
// after those threads have ended; at most one exists at a time. A call made while none exists
// runs unwatched.
class OdbcCancelWatcher {
public:
    // How often the watcher looks at the flag while a call runs, and how often it cancels again.
    static constexpr int kPollMilliseconds = 20;
    static constexpr int kResendMilliseconds = 200;

    OdbcCancelWatcher();
    // Stops and joins the thread.
    ~OdbcCancelWatcher();
    OdbcCancelWatcher(const OdbcCancelWatcher&) = delete;
    OdbcCancelWatcher& operator=(const OdbcCancelWatcher&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    friend class CancellableOdbcCall;

    // The watcher of this process; null when none exists.
    static OdbcCancelWatcher* Current();
    void Arm(void* statement);
    // Returns once no SQLCancel on the disarmed statement runs any more.
    void Disarm();
    void Watch();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_cancelDone;
    void* m_statement = nullptr;  // the statement of the running call; null when none runs
    // True while SQLCancel runs, outside the lock, on a copy of m_statement.
    bool m_cancelling = false;
    std::optional<Clock::time_point> m_lastCancel;  // the running call's last SQLCancel
    bool m_quit = false;
    std::thread m_thread;  // last: it starts once the members it reads are made
};

class CancellableOdbcCall {
public:
    // `statement` is the SQLHSTMT the call uses; it must outlive this object. One call at a
    // time: the task thread is the only caller.
    explicit CancellableOdbcCall(void* statement);
    // Returns once the watcher has let go of the statement, so it may be freed after.
    ~CancellableOdbcCall();
    CancellableOdbcCall(const CancellableOdbcCall&) = delete;
    CancellableOdbcCall& operator=(const CancellableOdbcCall&) = delete;

private:
    OdbcCancelWatcher* m_watcher;
};
