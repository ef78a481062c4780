/*
 * Decides whether a connection string reaches a SQLite ODBC driver, and when a call that lost on a
 * busy lock should be made again. The constructor takes the driver from the string's DRIVER, or
 * else from its DSN's entry in odbc.ini. It turns a driver name with no '/' into its library
 * through odbcinst.ini. A library file name containing "sqlite" in any case makes the rules apply.
 * DriverString then puts the short per-try Timeout first. A Tries object records the call's first
 * start and each try's start, and Again reads the failed handle's diagnostic records to decide.
 */
#include "quarn/services/sqlite_lock_wait.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <optional>

#include "platform/ascii.h"
#include "platform/leading_int.h"
#include "quarn/services/program_context.h"

namespace {

// The native error of a lock the driver's wait did not get.
constexpr SQLINTEGER kSqliteBusy = 5;

std::string_view Trimmed(std::string_view text) {
    // Only spaces and tabs count as blank.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The first value of `key` (any case) in a connection string: "key=value" pairs split by ";",
// a value in braces may hold ";" and a doubled "}".
std::optional<std::string> Attribute(std::string_view text, std::string_view key) {
    // Returns the first pair whose name matches. "Driver={a;b}}c};DSN=x" gives "a;b}c" for
    // "driver" and "x" for "dsn".
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t equals = text.find('=', i);
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = Trimmed(text.substr(i, equals - i));
        std::string value;
        i = equals + 1;
        if (i < text.size() && text[i] == '{') {
            for (++i; i < text.size(); ++i) {
                if (text[i] != '}') {
                    value += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '}') {
                    value += '}';
                    ++i;
                } else {
                    break;
                }
            }
            // Text between a closing brace and the next ';' is skipped; an unclosed brace runs to
            // the end.
            i = std::min(text.find(';', i), text.size());
        } else {
            const std::size_t end = std::min(text.find(';', i), text.size());
            value = Trimmed(text.substr(i, end - i));
            i = end;
        }
        // Steps past the ';', or past the end when there was none.
        ++i;
        if (platform::EqualsIgnoringAsciiCase(name, key)) return value;
    }
    return std::nullopt;
}

std::string Profile(const std::string& section, const char* key, const char* file) {
    char value[1024] = {};
    // A missing key yields the empty default, and a value is cut to fit the 1024-byte buffer.
    SQLGetPrivateProfileString(section.c_str(), key, "", value, sizeof value, file);
    return value;
}

}  // namespace

SqliteLockWait::SqliteLockWait(std::string_view connectionString) {
    std::string dsn;
    std::optional<std::string> driver = Attribute(connectionString, "DRIVER");
    if (!driver) {
        // DRIVER wins over DSN; with neither, or with an empty DSN, the rules do not apply.
        dsn = Attribute(connectionString, "DSN").value_or("");
        if (dsn.empty()) return;
        driver = Profile(dsn, "Driver", "odbc.ini");
    }
    // A driver's name stands for its library, listed with the installed drivers.
    std::string library = *driver;
    if (library.find('/') == std::string::npos)
        library = Profile(*driver, "Driver", "odbcinst.ini");
    // With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole name is searched.
    // "/lib/libsqliteodbc.so" is searched as "libsqliteodbc.so".
    m_applies = platform::AsciiLowered(library.substr(library.rfind('/') + 1)).find("sqlite") !=
                std::string::npos;
    if (!m_applies) return;

    std::optional<std::string> timeOut = Attribute(connectionString, "Timeout");
    if (!timeOut && !dsn.empty()) {
        timeOut = Profile(dsn, "Timeout", "odbc.ini");
        // An empty DSN value counts as unset, so the 100 s default stays.
        if (timeOut->empty()) timeOut.reset();
    }
    // A negative value becomes 0. TryLength is then 0, and Again never retries, since any elapsed
    // time is at least 0.
    if (timeOut) m_timeOut = std::chrono::milliseconds(std::max(platform::LeadingInt(*timeOut), 0));
}

std::string SqliteLockWait::DriverString(std::string_view connectionString) const {
    if (!m_applies) return std::string(connectionString);
    // With the default time-out a DSN string "DSN=x" becomes "Timeout=250;DSN=x".
    return "Timeout=" + std::to_string(TryLength().count()) + ";" + std::string(connectionString);
}

bool SqliteLockWait::Tries::Again(short handleType, void* handle) const {
    if (!m_wait.m_applies || g_bCancelRequested) return false;
    const Clock::time_point now = Clock::now();
    // A try that ended before TryLength passed was refused without the driver's wait, so it is not
    // retried.
    if (now - m_try < m_wait.TryLength() || now - m_first >= m_wait.m_timeOut) return false;
    // Five SQLSTATE characters and the terminating NUL.
    SQLCHAR state[6];
    SQLINTEGER native = 0;
    SQLCHAR text[1];
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;; ++record) {
        // The text is not wanted: its truncation is the SQL_SUCCESS_WITH_INFO.
        const SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, record, state, &native, text, sizeof text, &length);
        // The loop ends at the first status other than success, for example SQL_NO_DATA after the
        // last record. A busy code in any record means retry.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
        if (native == kSqliteBusy) return true;
    }
    return false;
}
