/*
 * Lists ODBC data sources, drivers, tables and result columns into the inherited name vectors.
 * Each listing allocates its own handles (an environment alone for sources and drivers, or
 * environment, connection and statement through Open) and frees them all with Release before it
 * returns. Every failure goes through ReportError or Fail, which release the handles, empty the
 * names and set the message. Names are read into buffers that grow and are read again whenever the
 * driver's length suggests a cut. Incoming strings pass through Plain, which undoes script escapes
 * unless the object was made with Strings::kPlain.
 */
#include "shared/odbc_info.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "shared/script_escapes.h"

namespace {

// The cap handed to odbc::LastDiagnostic for the message it returns.
constexpr std::size_t kMaxMessage = 511;
constexpr std::string_view kMessagePrefix = "ODBC ERROR: ";
// First sizes of the name buffers (with the closing zero); a longer name makes them grow.
constexpr std::size_t kDataSourceBuffer = 33;
constexpr std::size_t kDriverBuffer = 256;
constexpr std::size_t kTableBuffer = 129;
constexpr std::size_t kColumnBuffer = 65;
// Blanks after the comma would hide the views from drivers that do not trim them.
constexpr char kTableTypes[] = "TABLE,VIEW";

// A driver may report the length it copied rather than the whole length, so a name that fills
// its buffer may have been cut: the buffer grows and the name is read again, up to the largest
// buffer a length can describe.
constexpr std::size_t kLargestNameBuffer = SHRT_MAX;

// A length whose name plus closing zero fills the buffer counts as possibly cut: with 33 bytes,
// length 32 gives 33 >= 33 and is read again, while length 31 is kept. Once the buffer reaches
// SHRT_MAX, nothing counts as cut any more.
bool MayBeCut(SQLSMALLINT length, std::size_t bufferSize) {
    return bufferSize < kLargestNameBuffer && static_cast<std::size_t>(length) + 1 >= bufferSize;
}

// The new size is at least the reported length plus the zero, at least double the old size, and at
// most SHRT_MAX. For example, 65 bytes and length 80 give max(81, 130) = 130.
void Grow(std::vector<SQLCHAR>& buffer, SQLSMALLINT length) {
    buffer.resize(std::min(kLargestNameBuffer,
                           std::max(static_cast<std::size_t>(length) + 1, 2 * buffer.size())));
}

// ODBC declares its input strings as non-const SQLCHAR*, so the view's characters are passed by a
// cast. The view must outlive the call.
SQLCHAR* Text(std::string_view text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data()));
}

}  // namespace

int COdbcInfo::ListDataSources() {
    return ListEntries(true);
}

int COdbcInfo::ListDrivers() {
    return ListEntries(false);
}

// Only an environment is needed, with no connection. The inner loop stops at the first call that
// does not succeed, which includes SQL_NO_DATA past the last entry.
int COdbcInfo::ListEntries(bool dataSources) {
    m_names.clear();
    m_nLastReturn = m_environment.Allocate(nullptr);
    if (!Succeeded()) return ReportError();
    std::vector<SQLCHAR> name(dataSources ? kDataSourceBuffer : kDriverBuffer);
    SQLCHAR detail[256];
    // A name longer than the buffer makes the buffer grow and the whole enumeration start over,
    // since the driver manager cannot step back one entry.
    bool complete = false;
    while (!complete) {
        m_names.clear();
        complete = true;
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        for (;;) {
            SQLSMALLINT length = 0;
            SQLSMALLINT detailLength = 0;
            // This cast fits because Grow never makes the buffer larger than SHRT_MAX.
            const auto size = static_cast<SQLSMALLINT>(name.size());
            m_nLastReturn = dataSources
                                ? SQLDataSources(m_environment.Get(), direction, name.data(), size,
                                                 &length, detail, sizeof detail, &detailLength)
                                : SQLDrivers(m_environment.Get(), direction, name.data(), size,
                                             &length, detail, sizeof detail, &detailLength);
            if (!Succeeded()) break;
            direction = SQL_FETCH_NEXT;
            if (MayBeCut(length, name.size())) {
                Grow(name, length);
                complete = false;
                break;
            }
            m_names.emplace_back(reinterpret_cast<const char*>(name.data()),
                                 static_cast<std::size_t>(length));
        }
    }
    Release();
    return 1;
}

int COdbcInfo::ListTables(std::string_view connectionString) {
    m_names.clear();
    m_strIdentifierQuote.clear();
    if (!Open(connectionString)) return 0;
    // A driver that cannot say counts as one without a quote.
    SQLCHAR quote[8] = {};
    SQLSMALLINT quoteLength = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(m_connection.Get(), SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote,
                                 &quoteLength)))
        m_strIdentifierQuote.assign(reinterpret_cast<const char*>(quote));
    // Null catalog, schema and table patterns match every table. The type list is zero-terminated,
    // hence SQL_NTS.
    m_nLastReturn = SQLTables(m_statement.Get(), nullptr, 0, nullptr, 0, nullptr, 0,
                              Text(kTableTypes), SQL_NTS);
    if (!Succeeded()) return ReportError();
    while ((m_nLastReturn = SQLFetch(m_statement.Get())) == SQL_SUCCESS ||
           m_nLastReturn == SQL_SUCCESS_WITH_INFO) {
        // Column 3 of the SQLTables result set is TABLE_NAME.
        if (!AppendText(3)) return 0;
    }
    // SQL_NO_DATA is the normal end of the rows; any other code that stops the loop is reported as
    // an error.
    if (m_nLastReturn != SQL_NO_DATA) return ReportError();
    Release();
    return 1;
}

// SQLPrepare and SQLNumResultCols describe the statement without executing it. A statement with no
// result set gives a count of 0, empty names and a return of 1.
int COdbcInfo::ListColumns(std::string_view connectionString, std::string_view query) {
    m_names.clear();
    const std::string statement = Plain(query);
    // SQLPrepare takes the statement length as an SQLINTEGER.
    if (statement.size() > static_cast<std::size_t>(INT_MAX)) return Fail("Query too long");
    if (!Open(connectionString)) return 0;
    m_nLastReturn =
        SQLPrepare(m_statement.Get(), Text(statement), static_cast<SQLINTEGER>(statement.size()));
    if (!Succeeded()) return ReportError();
    SQLSMALLINT count = 0;
    m_nLastReturn = SQLNumResultCols(m_statement.Get(), &count);
    if (!Succeeded()) return ReportError();
    if (count > kMaxColumns) count = kMaxColumns;

    // Kinds are gathered here and appended only after every column is described, so a failed
    // listing leaves m_kinds as it was.
    std::vector<std::string> kinds;
    std::vector<SQLCHAR> name(kColumnBuffer);
    // `column` advances only when a whole name was read. A possibly cut name describes the same
    // column again with the grown buffer, for example 65 bytes, then 130 for an 80-byte name.
    for (SQLUSMALLINT column = 1; column <= count;) {
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT decimals = 0;
        SQLSMALLINT nullable = 0;
        m_nLastReturn = SQLDescribeCol(m_statement.Get(), column, name.data(),
                                       static_cast<SQLSMALLINT>(name.size()), &length, &type, &size,
                                       &decimals, &nullable);
        if (!Succeeded()) return ReportError();
        if (MayBeCut(length, name.size())) {
            Grow(name, length);
            continue;
        }
        m_names.emplace_back(reinterpret_cast<const char*>(name.data()),
                             static_cast<std::size_t>(length));
        kinds.emplace_back(odbc::IsNumericType(type) ? "I" : "T");
        ++column;
    }
    m_kinds.insert(m_kinds.end(), kinds.begin(), kinds.end());
    Release();
    return 1;
}

std::string COdbcInfo::Plain(std::string_view text) const {
    return m_strings == Strings::kFromScript ? UnescapedScriptText(text) : std::string(text);
}

// SQLDriverConnect takes the connection string's length as an SQLSMALLINT, which is why longer
// strings are refused. The handle is marked connected only after the connect succeeds.
int COdbcInfo::Open(std::string_view connectionString) {
    const std::string plain = Plain(connectionString);
    if (plain.size() > static_cast<std::size_t>(SHRT_MAX)) {
        return Fail("Connection string too long");
    }
    m_nLastReturn = m_environment.Allocate(nullptr);
    if (!Succeeded()) return ReportError();
    m_nLastReturn = m_connection.Allocate(m_environment.Get());
    if (!Succeeded()) return ReportError();
    m_nLastReturn = SQLDriverConnect(m_connection.Get(), nullptr, Text(plain),
                                     static_cast<SQLSMALLINT>(plain.size()), nullptr, 0, nullptr,
                                     SQL_DRIVER_COMPLETE);
    if (!Succeeded()) return ReportError();
    m_connection.MarkConnected();
    m_nLastReturn = m_statement.Allocate(m_connection.Get());
    if (!Succeeded()) return ReportError();
    return 1;
}

// Reads one column as character data, piece by piece. For a 300-byte name in 129 bytes, the first
// call gives indicator 300, so 128 bytes are kept and the buffer becomes 173. The next call gives
// indicator 172, which fits in the 172 bytes of room, so the value is complete.
int COdbcInfo::AppendText(SQLUSMALLINT column) {
    std::string text;
    std::vector<char> buffer(kTableBuffer);
    for (;;) {
        SQLLEN indicator = 0;
        m_nLastReturn = SQLGetData(m_statement.Get(), column, SQL_C_CHAR, buffer.data(),
                                   static_cast<SQLLEN>(buffer.size()), &indicator);
        // This check comes before Succeeded because SQL_NO_DATA is not a success code. A NULL
        // value appends whatever text was read so far, which is empty.
        if (m_nLastReturn == SQL_NO_DATA || indicator == SQL_NULL_DATA) break;
        if (!Succeeded()) return ReportError();
        const std::size_t room = buffer.size() - 1;
        const bool whole = indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) <= room;
        text.append(buffer.data(), whole ? static_cast<std::size_t>(indicator) : room);
        if (whole) break;
        // The rest comes with the next call; make room for all of it when its length is known.
        buffer.resize(indicator == SQL_NO_TOTAL ? 2 * buffer.size()
                                                : static_cast<std::size_t>(indicator) - room + 1);
    }
    m_names.push_back(std::move(text));
    return 1;
}

// The diagnostic is fetched while the handles are still allocated, before Fail releases them.
int COdbcInfo::ReportError() {
    const std::optional<std::string> diagnostic = odbc::LastDiagnostic(
        m_environment.Get(), m_connection.Get(), m_statement.Get(), kMaxMessage);
    return Fail(diagnostic
                    ? *diagnostic
                    : "No diagnostic record (return code " + std::to_string(m_nLastReturn) + ")");
}

// m_kinds is left untouched.
int COdbcInfo::Fail(std::string_view text) {
    Release();
    m_names.clear();
    m_strMessage.assign(kMessagePrefix).append(text);
    return 0;
}

bool COdbcInfo::Succeeded() const {
    return m_nLastReturn == SQL_SUCCESS || m_nLastReturn == SQL_SUCCESS_WITH_INFO;
}

void COdbcInfo::Release() {
    // SQL_CLOSE closes any open cursor. The handles are then freed child first: statement, then
    // connection, then environment.
    if (m_statement.Get() != nullptr) SQLFreeStmt(m_statement.Get(), SQL_CLOSE);
    m_statement.Free();
    m_connection.Free();
    m_environment.Free();
}
