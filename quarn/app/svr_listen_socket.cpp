/*
 * Accepts remote-control connections, keeps them in a table keyed by RequesterId, and routes poll
 * readiness, logon-guard timers and job results to them. Each handler that reaches a connection
 * records its id in m_touched and then ends it if it asked to end; SyncInterest must run after
 * such a round so the poller learns of new connections and of changed wanted events. The logon
 * guard decides whether a password may be answered now, and OnTimer hands back the held ones that
 * fall due. m_awaited is set by PostJob and cleared only by JobEnded for that same requester.
 */
#include "quarn/app/svr_listen_socket.h"

#include "quarn/services/program_context.h"

namespace {

// Connections taken per readiness of the listener, so a flood of new ones cannot starve the
// connections already there.
constexpr int kAcceptsPerRound = 64;

}  // namespace

CSvrListenSocket::CSvrListenSocket(ITaskPoster& tasks, platform::MessageQueue* mainWnd,
                                   std::size_t maxConnections,
                                   CLogonThrottle::Milliseconds firstWait, LogonClock clock)
    : m_tasks(tasks),
      m_hMainWnd(mainWnd),
      m_nMaxConnections(maxConnections),
      m_clock(std::move(clock)),
      m_guard(mainWnd, firstWait) {}

CSvrListenSocket::~CSvrListenSocket() {
    Close();
}

bool CSvrListenSocket::Listen(int port, std::string* error) {
    return m_socket.Listen(port, kBacklog, error);
}

void CSvrListenSocket::SyncInterest(platform::EventPoller& poller) {
    // The flag stays false when Add fails, so the listener's registration is tried again at the
    // next call.
    if (!m_bListenerRegistered && m_socket.Descriptor() >= 0)
        m_bListenerRegistered = poller.Add(m_socket.Descriptor(), EPOLLIN, kListenerKey);
    // An id may be listed more than once; a second pass finds the recorded events equal to the
    // wanted ones and does nothing.
    for (const RequesterId id : m_touched) {
        const auto found = m_connections.find(id);
        if (found == m_connections.end()) continue;
        const auto wanted = static_cast<std::uint32_t>(found->second->PollEvents());
        const auto registered = m_registered.find(id);
        const auto key = static_cast<std::uint64_t>(id);
        if (registered == m_registered.end()) {
            // A connection that cannot be watched would never be served.
            if (!poller.Add(found->second->Descriptor(), wanted, key)) {
                EndConnection(id);
                continue;
            }
            m_registered.emplace(id, wanted);
        } else if (registered->second != wanted &&
                   poller.Modify(found->second->Descriptor(), wanted, key)) {
            registered->second = wanted;
        }
    }
    m_touched.clear();
}

void CSvrListenSocket::OnReady(std::uint64_t key, short revents) {
    if (key == kListenerKey) {
        OnAccept();
        return;
    }
    // Connection ids start at 1, so no connection's key can equal kListenerKey.
    const auto owner = static_cast<RequesterId>(key);
    // The connection may have ended earlier in this round.
    const auto found = m_connections.find(owner);
    if (found == m_connections.end()) return;
    found->second->OnReady(revents);
    // Listed even when it is about to end; SyncInterest skips ids no longer in the table.
    m_touched.push_back(owner);
    EndIfEnded(*found->second);
}

void CSvrListenSocket::OnAccept() {
    for (int round = 0; round < kAcceptsPerRound; ++round) {
        // At the limit pending connections are shed instead of accepted; the round stops once Shed
        // reports none left.
        if (m_connections.size() >= m_nMaxConnections) {
            if (!m_socket.Shed()) return;
            continue;
        }
        platform::UniqueFd socket;
        const auto accepted = m_socket.Accept(&socket);
        if (accepted == platform::PollListener::Accepted::kShed) continue;
        if (accepted != platform::PollListener::Accepted::kConnection) return;
        // Ids only grow and are never reused, so a late job result for an ended connection cannot
        // reach a newer one.
        const RequesterId id = m_nextId++;
        const std::uint32_t peer = platform::PeerAddress(socket.Get());
        auto connection = std::make_unique<CSvrClientSocket>(*this, id, std::move(socket), peer);
        // Taken before the unique_ptr moves into the map; the object itself does not move, so the
        // reference stays valid.
        CSvrClientSocket& attached = *connection;
        m_connections.emplace(id, std::move(connection));
        m_touched.push_back(id);
        attached.SendGreeting();
        // A failed greeting send can leave the connection ended before it was ever polled.
        EndIfEnded(attached);
    }
}

int CSvrListenSocket::TimerWaitMs() {
    return m_guard.WaitMs(m_clock());
}

void CSvrListenSocket::OnTimer() {
    const CLogonThrottle::TimePoint now = m_clock();
    // Ids whose connection has already gone are skipped.
    while (const std::optional<RequesterId> id = m_guard.NextDue(now)) {
        const auto found = m_connections.find(*id);
        if (found == m_connections.end()) continue;
        found->second->AnswerHeldPassword();
        m_touched.push_back(*id);
        EndIfEnded(*found->second);
    }
    m_guard.PostStatusLines();
}

bool CSvrListenSocket::MayAnswerPassword(RequesterId id, std::uint32_t peer) {
    return m_guard.MayAnswer(id, peer, m_clock());
}

void CSvrListenSocket::LogonRefused(std::uint32_t peer, std::string_view user) {
    m_guard.Refused(peer, user, m_clock());
}

void CSvrListenSocket::LogonAccepted(std::uint32_t peer) {
    m_guard.Accepted(peer);
}

void CSvrListenSocket::SendToClient(RequesterId requester, std::string_view text) {
    const auto found = m_connections.find(requester);
    if (found == m_connections.end()) return;
    found->second->SendIfLoggedIn(text);
    m_touched.push_back(requester);
    EndIfEnded(*found->second);
}

void CSvrListenSocket::EndIfEnded(const CSvrClientSocket& connection) {
    if (connection.Ended()) EndConnection(connection.Id());
}

void CSvrListenSocket::EndConnection(RequesterId id) {
    const auto found = m_connections.find(id);
    if (found == m_connections.end()) return;
    RequesterId holder = id;
    // Swaps in kNoRequester only when this connection holds the lock; otherwise `holder` receives
    // the current holder and the lock is left alone.
    g_nLockHolder.compare_exchange_strong(holder, kNoRequester);
    m_guard.Forget(id);
    // The socket is taken out before the entry is erased, so the queued replies still leave after
    // the connection object is gone.
    platform::CloseAfterSending(found->second->TakeSocket());
    m_connections.erase(found);
    m_registered.erase(id);
}

void CSvrListenSocket::Close() {
    m_socket.Close();
    m_bListenerRegistered = false;
    // begin() is read afresh each time because EndConnection erases the entry.
    while (!m_connections.empty())
        EndConnection(m_connections.begin()->first);
}

void CSvrListenSocket::PostJob(TaskJob job) {
    // One requester is awaited at a time: a new job replaces whatever was recorded.
    m_awaited = job.requester;
    m_tasks.PostJob(std::move(job));
}

void CSvrListenSocket::JobEnded(RequesterId requester) {
    // A result from an older requester leaves the newer awaited one in place.
    if (requester == m_awaited) m_awaited = kNoRequester;
}
