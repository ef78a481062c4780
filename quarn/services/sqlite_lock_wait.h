#pragma once
// The SQLite driver waits inside its own calls for a database that another connection has
// locked, for up to its busy time-out (connection key Timeout, in milliseconds, 100 s unless set),
// and its cancel call does not end that wait: the cancel takes effect only once the lock is free.
// So for a connection to that driver the driver gets a short time-out, and a call that waited it
// out on the lock is made again until the connection's own time-out has passed, with the cancel
// flag looked at between tries.

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

class SqliteLockWait {
public:
    using Clock = std::chrono::steady_clock;
    // The driver's wait in one try. The driver may wait it out twice in one statement before it
    // gives up, so one try stays well inside the time Cancel may take.
    static constexpr std::chrono::milliseconds kTry{250};

    // For a connection made with `connectionString`: whether it reaches a SQLite driver (named by
    // the string's Driver, or by its DSN's), and that connection's time-out (the string's
    // Timeout, else the DSN's, else the driver's 100 s).
    explicit SqliteLockWait(std::string_view connectionString);

    bool Applies() const { return m_applies; }
    // The string the driver gets: the short time-out put first, where the driver takes it over a
    // Timeout later in the string or in the DSN.
    std::string DriverString(std::string_view connectionString) const;
    // The driver's wait in one try: kTry, or the connection's time-out when that is shorter.
    std::chrono::milliseconds TryLength() const { return std::min(kTry, m_timeOut); }

    // Tries of one call, from its first.
    class Tries {
    public:
        explicit Tries(const SqliteLockWait& wait)
            : m_wait(wait), m_first(Clock::now()), m_try(m_first) {}
        // Marks the start of the next try.
        void Begin() { m_try = Clock::now(); }
        // Whether the call that just failed on `handle` (a connection or statement handle of
        // `handleType`) is to be made again: it waited its try out on the lock, the connection's
        // time-out has not passed and no cancel is raised. A lock refused at once (two writers
        // that would wait for each other) is not waited for, as the driver does not either.
        bool Again(short handleType, void* handle) const;

    private:
        const SqliteLockWait& m_wait;
        Clock::time_point m_first;
        Clock::time_point m_try;
    };

private:
    bool m_applies = false;
    std::chrono::milliseconds m_timeOut{100000};
};
