/*
 * Runs the remote-control server on a thread of its own. Start opens a wake event and an epoll
 * poller, registers the wake event under a key no connection uses, listens when enabled, and
 * launches Run. Each round of Run refreshes the listener's interest, waits until the listener's
 * timer deadline, fires the due timers, then routes each ready event to either the result queue or
 * the listener. OnJobResult, on any thread, queues a result under a mutex and signals the wake
 * event, and the loop then answers the requester. Stop sets the stop flag, signals and joins, and
 * the destructor calls Stop.
 */
#include "quarn/app/svr_thread.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "quarn/app/svr_replies.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "quarn/services/settings.h"

namespace {

// Message box style: OK alone with the warning icon.
constexpr int kWarningBox = 48;
// The wake event's key among the poller's registrations (connections count up from 1).
constexpr std::uint64_t kWakeKey = ~std::uint64_t{0};

}  // namespace

CSvrThread::CSvrThread(ITaskPoster& tasks, platform::MessageQueue* hMainWnd,
                       std::size_t maxConnections, CLogonThrottle::Milliseconds firstWait,
                       LogonClock clock)
    : m_listener(tasks, hMainWnd, maxConnections, firstWait, std::move(clock)) {}

CSvrThread::~CSvrThread() {
    Stop();
}

int CSvrThread::Start() {
    // A second Start while the thread runs reopens nothing.
    if (m_thread.joinable()) return 1;
    std::string error;
    if (!m_wake.Open(&error) || !m_poller.Open(&error)) {
        m_strMessage = "Remote control server: " + error;
        return 0;
    }
    if (!m_poller.Add(m_wake.Descriptor(), EPOLLIN, kWakeKey)) {
        m_strMessage = std::string("Remote control server: epoll: ") + std::strerror(errno);
        return 0;
    }
    std::string listenWarning;
    if (g_settings.GetGlobal(global_key::ncen)) {
        const int port = g_settings.GetGlobal(global_key::ncport);
        // A port below 1 skips Listen and gets the same warning. Port 0, for instance, gives
        // "...socket 0...".
        if (port >= 1 && m_listener.Listen(port, &error)) {
            m_nPort = m_listener.Port();
        } else {
            listenWarning = WithProgramTitle(svr_reply::kListenFailed) + std::to_string(port) +
                            WithProgramTitle(svr_reply::kListenFailedAdvice);
            m_strMessage = listenWarning;
        }
        // The lock is freed whenever ncen is set, listening or not. With ncen 0 the holder is left
        // as it was.
        g_nLockHolder = kNoRequester;
    }
    // The warning travels to the thread, so the message box blocks the server thread and not the
    // caller of Start.
    m_thread = std::thread(&CSvrThread::Run, this, std::move(listenWarning));
    return 1;
}

void CSvrThread::Stop() {
    if (!m_thread.joinable()) return;
    // The flag is set before the signal, so the woken loop sees it when it checks the condition.
    m_bStop = true;
    m_wake.Signal();
    m_thread.join();
}

void CSvrThread::OnJobResult(RequesterId requester, int result, const std::string& failure) {
    {
        std::lock_guard lock(m_resultsMutex);
        m_results.push_back(JobResult{requester, result, failure});
    }
    // Signalled after the lock is released. The only wait here is the brief swap in TakeResults.
    m_wake.Signal();
}

void CSvrThread::Run(std::string listenWarning) {
    if (!listenWarning.empty())
        CurrentPrompter().MessageBox(m_listener.MainWindow(), listenWarning,
                                     g_strProgramTitle.Get(), kWarningBox);
    std::vector<platform::EventPoller::Ready> ready;
    while (!m_bStop) {
        m_listener.SyncInterest(m_poller);
        // A failed wait ends the loop as a stop would, and the queued results and Close still run
        // below.
        if (!m_poller.Wait(ready, m_listener.TimerWaitMs())) break;
        // Answers that are due go before this round's input is read, so a reply to that input
        // never overtakes them.
        m_listener.OnTimer();
        for (const platform::EventPoller::Ready& event : ready) {
            if (event.key == kWakeKey) {
                // The event is drained before the queue is taken, so a result pushed during
                // TakeResults leaves the event readable for the next round.
                m_wake.Drain();
                TakeResults();
            } else {
                // epoll's event bits are poll()'s.
                m_listener.OnReady(event.key, static_cast<short>(event.events));
            }
        }
    }
    // A job that ended just before the stop (cancelled by it) still answers its requester.
    TakeResults();
    m_listener.Close();
}

void CSvrThread::TakeResults() {
    std::vector<JobResult> results;
    {
        std::lock_guard lock(m_resultsMutex);
        // The queue is swapped out under the lock and answered outside it, so OnJobResult callers
        // never wait for socket writes.
        results.swap(m_results);
    }
    for (const JobResult& done : results)
        OnJobDone(done);
}

void CSvrThread::OnJobDone(const JobResult& done) {
    // The busy state is cleared before the answer goes out, so a command sent after reading the
    // answer is not refused as busy.
    m_listener.JobEnded(done.requester);
    const std::string text =
        done.result ? WithProgramTitle(svr_reply::kOk) : SvrFailureReply(done.failure);
    m_listener.SendToClient(done.requester, text);
}
