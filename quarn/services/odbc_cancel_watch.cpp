/*
 * Cancels the running ODBC statement from a background thread while g_bCancelRequested is raised.
 * CancellableOdbcCall arms the current watcher when it is built and disarms it when it is
 * destroyed. The thread in Watch sleeps while nothing is armed and otherwise polls the flag under
 * m_mutex.
 */
#include "quarn/services/odbc_cancel_watch.h"

#include <sql.h>

#include <atomic>

#include "quarn/services/program_context.h"

namespace {

std::atomic<OdbcCancelWatcher*> g_pWatcher{nullptr};

}  // namespace

OdbcCancelWatcher::OdbcCancelWatcher() : m_thread([this] { Watch(); }) {
    g_pWatcher = this;
}

OdbcCancelWatcher::~OdbcCancelWatcher() {
    // Cleared before shutdown starts, so a CancellableOdbcCall made from here on finds no watcher
    // and runs unwatched.
    g_pWatcher = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

OdbcCancelWatcher* OdbcCancelWatcher::Current() {
    return g_pWatcher;
}

void OdbcCancelWatcher::Arm(void* statement) {
    {
        const std::lock_guard lock(m_mutex);
        m_statement = statement;
        // Reset so the first cancel for a new statement goes out at once, without waiting out the
        // resend interval of the previous call.
        m_lastCancel.reset();
    }
    m_wake.notify_one();
}

void OdbcCancelWatcher::Disarm() {
    std::unique_lock lock(m_mutex);
    m_statement = nullptr;
    // The wait gives up the lock, so the watcher can finish SQLCancel on its copy. m_statement is
    // already null, so the watcher cannot pick the statement up again.
    m_cancelDone.wait(lock, [this] { return !m_cancelling; });
}

// With nothing armed, the thread sleeps until Arm or the destructor wakes it. While a statement is
// armed, it wakes every kPollMilliseconds, or sooner when notified, to look at the flag.
void OdbcCancelWatcher::Watch() {
    const auto resend = std::chrono::milliseconds(kResendMilliseconds);
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_statement == nullptr) {
            m_wake.wait(lock, [this] { return m_quit || m_statement != nullptr; });
            continue;
        }
        const auto now = Clock::now();
        if (g_bCancelRequested && (!m_lastCancel || now - *m_lastCancel >= resend)) {
            // The driver may take its time over the cancel; Arm and Disarm must not wait for it
            // behind the lock. Disarm waits for the mark instead, so the handle stays valid.
            void* const statement = m_statement;
            m_cancelling = true;
            lock.unlock();
            SQLCancel(statement);
            lock.lock();
            m_cancelling = false;
            m_lastCancel = now;
            m_cancelDone.notify_all();
            continue;
        }
        m_wake.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds));
    }
}

CancellableOdbcCall::CancellableOdbcCall(void* statement)
    : m_watcher(OdbcCancelWatcher::Current()) {
    if (m_watcher) m_watcher->Arm(statement);
}

CancellableOdbcCall::~CancellableOdbcCall() {
    if (m_watcher) m_watcher->Disarm();
}
