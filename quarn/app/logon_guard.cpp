/*
 * Holds password answers per address in a first-come queue, with one answer scheduled per address
 * at a time. MayAnswer queues a connection when the throttle says its answer must wait, NextDue
 * hands out the first due one, and Forget drops an ended connection. m_due orders addresses by the
 * due time of their first held answer. After an answer is given or its first is dropped, the
 * address goes into m_unscheduled and is scheduled at the next call, so its refusal or acceptance
 * has reached the throttle first. Refused logons also become status lines posted to the main
 * window without blocking.
 */
#include "quarn/app/logon_guard.h"

#include <algorithm>

#include "quarn/app/svr_logon_event.h"
#include "quarn/services/event_log.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

CLogonGuard::CLogonGuard(platform::MessageQueue* mainWnd, Milliseconds firstWait)
    : m_hMainWnd(mainWnd), m_throttle(firstWait) {}

bool CLogonGuard::MayAnswer(RequesterId id, std::uint32_t peer, TimePoint now) {
    ScheduleAnswered(now);
    auto found = m_held.find(peer);
    if (found == m_held.end()) {
        // An address with nothing held whose answer time has already come is answered at once, and
        // nothing is recorded for it.
        if (m_throttle.AnswerTime(peer, now, now) <= now) return true;
        found = m_held.emplace(peer, HeldAnswers{}).first;
        found->second.asks.emplace_back(id, now);
        Schedule(peer, found->second, now);
    } else {
        // Behind the answers already held, even when the wait is over: they come first.
        found->second.asks.emplace_back(id, now);
    }
    m_heldPeer.emplace(id, peer);
    return false;
}

void CLogonGuard::Schedule(std::uint32_t peer, HeldAnswers& held, TimePoint now) {
    // The wait counts from when the first held connection asked, or from the address's last
    // refusal if that is later.
    held.due = m_throttle.AnswerTime(peer, held.asks.front().second, now);
    held.scheduled = true;
    m_due.emplace(held.due, peer);
}

void CLogonGuard::ScheduleAnswered(TimePoint now) {
    for (const std::uint32_t peer : m_unscheduled) {
        const auto found = m_held.find(peer);
        if (found == m_held.end() || found->second.scheduled) continue;
        // An address whose queue has emptied is removed, so its next ask is judged afresh by the
        // throttle.
        if (found->second.asks.empty())
            m_held.erase(found);
        else
            Schedule(peer, found->second, now);
    }
    m_unscheduled.clear();
}

std::optional<RequesterId> CLogonGuard::NextDue(TimePoint now) {
    ScheduleAnswered(now);
    // At most one connection per call, so callers loop until nullopt.
    if (m_due.empty() || m_due.begin()->first > now) return std::nullopt;
    const std::uint32_t peer = m_due.begin()->second;
    m_due.erase(m_due.begin());
    HeldAnswers& held = m_held.at(peer);
    held.scheduled = false;
    const RequesterId id = held.asks.front().first;
    held.asks.pop_front();
    m_heldPeer.erase(id);
    // The next one's wait follows from this answer, so it is scheduled once this one is given.
    m_unscheduled.push_back(peer);
    return id;
}

void CLogonGuard::Forget(RequesterId id) {
    const auto found = m_heldPeer.find(id);
    if (found == m_heldPeer.end()) return;
    const std::uint32_t peer = found->second;
    m_heldPeer.erase(found);
    HeldAnswers& held = m_held.at(peer);
    // Only when the dropped connection was the scheduled first does its due entry go. The address
    // is then rescheduled, so the new first waits from its own asking.
    const bool first = held.asks.front().first == id;
    std::erase_if(held.asks, [id](const auto& ask) { return ask.first == id; });
    if (first && held.scheduled) {
        m_due.erase({held.due, peer});
        held.scheduled = false;
        m_unscheduled.push_back(peer);
    }
}

void CLogonGuard::Refused(std::uint32_t peer, std::string_view user, TimePoint now) {
    m_throttle.OnFailure(peer, now);
    std::string text = LogonRefusedText(user, peer);
    if (g_settings.GetGlobal(global_key::logen) != 0) AppendEventLog(text);
    if (m_hMainWnd == nullptr) return;
    // With 64 lines already waiting, the oldest is dropped to make room.
    if (m_statusLines.size() >= kMaxWaitingStatusLines) m_statusLines.pop_front();
    m_statusLines.push_back(std::move(text));
    PostStatusLines();
}

void CLogonGuard::Accepted(std::uint32_t peer) {
    m_throttle.OnSuccess(peer);
}

int CLogonGuard::WaitMs(TimePoint now) {
    ScheduleAnswered(now);
    Milliseconds wait(-1);
    if (!m_due.empty()) {
        // Rounded up, so the loop never wakes just before the answer is due.
        wait =
            std::max(Milliseconds(0), std::chrono::ceil<Milliseconds>(m_due.begin()->first - now));
    }
    // A waiting status line caps the wait at 100 ms, so that it is offered again soon. The result
    // is -1 only when nothing is held and no line waits.
    if (!m_statusLines.empty() && (wait.count() < 0 || wait > kStatusRetry)) wait = kStatusRetry;
    return static_cast<int>(wait.count());
}

void CLogonGuard::PostStatusLines() {
    // Never waits for the main window: the server goes on serving while the window is slow.
    while (!m_statusLines.empty() && TryPostStatusText(*m_hMainWnd, m_statusLines.front()))
        m_statusLines.pop_front();
}
