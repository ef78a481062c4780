#include "quarn/services/odbc_cancel_watch.h"

#include <sql.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "quarn/services/program_context.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kResend = std::chrono::milliseconds(CancellableOdbcCall::kResendMilliseconds);

class CancelWatcher {
public:
    static CancelWatcher& Instance() {
        static CancelWatcher watcher;
        return watcher;
    }

    void Arm(void* statement) {
        {
            const std::lock_guard lock(m_mutex);
            m_statement = statement;
            m_lastCancel.reset();
        }
        m_wake.notify_one();
    }

    void Disarm() {
        // The watcher cancels only while it holds the lock, so after this the handle is free.
        const std::lock_guard lock(m_mutex);
        m_statement = nullptr;
    }

    ~CancelWatcher() {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

private:
    CancelWatcher() : m_thread([this] { Watch(); }) {}

    void Watch() {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (m_statement == nullptr) {
                m_wake.wait(lock, [this] { return m_quit || m_statement != nullptr; });
                continue;
            }
            const auto now = Clock::now();
            if (g_bCancelRequested && (!m_lastCancel || now - *m_lastCancel >= kResend)) {
                SQLCancel(m_statement);
                m_lastCancel = now;
            }
            m_wake.wait_for(lock,
                            std::chrono::milliseconds(CancellableOdbcCall::kPollMilliseconds));
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    void* m_statement = nullptr;  // the statement of the running call; null when none runs
    std::optional<Clock::time_point> m_lastCancel;  // the running call's last SQLCancel
    bool m_quit = false;
    std::thread m_thread;  // last: it starts once the members it reads are made
};

}  // namespace

CancellableOdbcCall::CancellableOdbcCall(void* statement) {
    CancelWatcher::Instance().Arm(statement);
}

CancellableOdbcCall::~CancellableOdbcCall() {
    CancelWatcher::Instance().Disarm();
}
