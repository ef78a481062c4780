/*
 * Keeps, per address, the times of its recent refusals and turns their count into the wait before
 * the next answer. AnswerTime and OnFailure both expire old failures first, so the count covers
 * only the window. OnSuccess drops the address, and MakeRoom bounds the table before a new address
 * is added.
 */
#include "quarn/app/logon_throttle.h"

#include <algorithm>

CLogonThrottle::CLogonThrottle(Milliseconds firstWait, std::size_t maxAddresses)
    : m_firstWait(std::max(firstWait, Milliseconds(1))),
      m_nMaxAddresses(std::max<std::size_t>(maxAddresses, 1)) {}

CLogonThrottle::Milliseconds CLogonThrottle::WaitAfter(int failures, Milliseconds firstWait) {
    if (failures < kFreeFailures) return Milliseconds(0);
    Milliseconds wait = firstWait;
    // From the tenth failure on, each further one doubles the first wait. The loop stops once
    // kMaxWait is reached, so the doubling cannot overflow. For example, 12 failures from 1 s go
    // 1, 2, 4 s.
    for (int more = failures - kFreeFailures; more > 0 && wait < kMaxWait; --more)
        wait *= 2;
    return std::min(wait, kMaxWait);
}

CLogonThrottle::TimePoint CLogonThrottle::AnswerTime(std::uint32_t address, TimePoint asked,
                                                     TimePoint now) {
    const auto found = m_addresses.find(address);
    if (found == m_addresses.end()) return asked;
    Failures& entry = found->second;
    Expire(entry, now);
    if (entry.empty()) {
        m_addresses.erase(found);
        return asked;
    }
    const Milliseconds wait = WaitAfter(static_cast<int>(entry.size()), m_firstWait);
    if (wait == Milliseconds(0)) return asked;
    // With 11 failures at T, an answer asked at T-5 min goes at T+2 s, and one asked at T+10 s
    // goes at T+12 s.
    return std::max(asked, entry.back()) + wait;
}

void CLogonThrottle::OnFailure(std::uint32_t address, TimePoint now) {
    auto found = m_addresses.find(address);
    if (found == m_addresses.end()) {
        MakeRoom(now);
        found = m_addresses.emplace(address, Failures{}).first;
    }
    Failures& entry = found->second;
    Expire(entry, now);
    entry.push_back(now);
    // A failure more cannot make the wait longer once the ones after the oldest reach the most.
    if (WaitAfter(static_cast<int>(entry.size()) - 1, m_firstWait) >= kMaxWait) entry.pop_front();
}

void CLogonThrottle::OnSuccess(std::uint32_t address) {
    m_addresses.erase(address);
}

void CLogonThrottle::Expire(Failures& entry, TimePoint now) {
    while (!entry.empty() && now - entry.front() >= kWindow)
        entry.pop_front();
}

void CLogonThrottle::MakeRoom(TimePoint now) {
    if (m_addresses.size() < m_nMaxAddresses) return;
    // Addresses whose last failure has left the window go first. Only if the table is still full
    // is the one with the oldest last failure evicted.
    std::erase_if(m_addresses, [now](const auto& item) {
        return item.second.empty() || now - item.second.back() >= kWindow;
    });
    if (m_addresses.size() < m_nMaxAddresses) return;
    const auto oldest = std::min_element(m_addresses.begin(), m_addresses.end(),
                                         [](const auto& left, const auto& right) {
                                             return left.second.back() < right.second.back();
                                         });
    m_addresses.erase(oldest);
}
