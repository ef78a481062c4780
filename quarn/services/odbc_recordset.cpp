/*
 * Runs SQL over ODBC and exposes one column value at a time as text, number or hex. Connect
 * allocates the environment, the connection and a static-cursor statement, and retries the connect
 * while SqliteLockWait allows it. ExecuteSql runs a statement under a cancel watch, binds each
 * result column to its own buffer, counts the rows by fetching through them, and then fetches the
 * first row. FetchRow and FetchNext move the cursor, growing cut-off buffers and refetching where
 * the driver allows it. Results and error texts land in m_value, m_nLength and m_nType, with 1
 * returned for success and 0 for failure.
 */
#include "quarn/services/odbc_recordset.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <new>

#include "quarn/services/messages.h"
#include "quarn/services/odbc_cancel_watch.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "quarn/services/sql_escape_depth.h"

namespace {

// An unnumbered text of the string table.
constexpr std::string_view kExecutedText = "SQL successfully executed.";

// kColumnNameBuffer holds a 64-character column name plus its terminating zero; kMaxDiagnostic
// caps the diagnostic text.
constexpr std::size_t kMaxConnectionString = 1023;
constexpr std::size_t kMaxDiagnostic = 511;
constexpr SQLSMALLINT kColumnNameBuffer = 65;
constexpr SQLSMALLINT kCompletedConnectionBuffer = 256;
// kDisplaySizeMargin is added to the driver's display size when a buffer is sized; kLengthMargin
// is kept free below the column size limit in GetColumn.
constexpr SQLLEN kDisplaySizeMargin = 256;
constexpr SQLLEN kLengthMargin = 10;

bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}
bool IsError(SQLRETURN rc) {
    return rc == SQL_ERROR || rc == SQL_INVALID_HANDLE;
}

// Numeric SQL types read as numbers, the three binary types as binary, and every other type as
// text.
int TypeClassOf(SQLSMALLINT sqlType) {
    if (odbc::IsNumericType(sqlType)) return COdbcRecordset::kNumber;
    switch (sqlType) {
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return COdbcRecordset::kBinary;
        default:
            return COdbcRecordset::kText;
    }
}

// Setting 0 forces the cursor library, 1 uses it when needed, and any other value leaves fetching
// to the driver.
SQLUINTEGER CursorLibraryOption(int setting) {
    if (setting == 0) return SQL_CUR_USE_ODBC;
    if (setting == 1) return SQL_CUR_USE_IF_NEEDED;
    return SQL_CUR_USE_DRIVER;
}

// Whether the driver itself serves the fetches. The ODBC cursor library serves them from a cache
// laid out at the first fetch for the buffers bound then: a buffer bound later in their place
// would be filled from a record of the old size, so columns can grow only without it. The driver
// manager uses the library always for setting 0, and for setting 1 when the driver's static
// cursors cannot fetch an absolute row.
bool DriverServesFetches(SQLHDBC connection, int setting) {
    if (setting == 0) return false;
    if (setting != 1) return true;
    SQLUINTEGER attributes = 0;
    // A failed SQLGetInfo counts as no absolute fetch, so the columns keep their first size.
    return SQLGetInfo(connection, SQL_STATIC_CURSOR_ATTRIBUTES1, &attributes, sizeof attributes,
                      nullptr) == SQL_SUCCESS &&
           (attributes & SQL_CA1_ABSOLUTE) != 0;
}

// SQL_DBMS_NAME of the connection; "" when the driver does not tell.
std::string DbmsName(SQLHDBC connection) {
    // Zeroed so the array ends in a zero even if the driver writes nothing into it.
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length))) return "";
    return reinterpret_cast<const char*>(name);
}

// `odbccolsize` is in KB; below 1 reads as 1. Capped so that every length fits an int.
std::int64_t ReadColumnSizeLimit() {
    const std::int64_t kilobytes = g_settings.Get(g_strProject.Get(), project_key::odbccolsize);
    // A setting of 64 gives 65536 bytes, while 0 or -5 gives 1024. A setting of 3000000 would give
    // 3072000000, which is capped to INT_MAX.
    return std::min<std::int64_t>(std::max<std::int64_t>(kilobytes, 1) * 1024, INT_MAX);
}

// Upper-case hex, two digits a byte.
std::string ToHex(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex(count * 2, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        // The high nibble picks the first digit, so byte 0x3C gives "3C".
        hex[2 * i] = kDigits[bytes[i] >> 4];
        hex[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

}  // namespace

// One bound result column. The driver writes each fetched value into buffer and its byte length,
// SQL_NULL_DATA or SQL_NO_TOTAL into indicator, through the addresses SQLBindCol was given.
// Neither the buffer nor the Column may move while the column is bound.
struct COdbcRecordset::Column {
    std::string name;
    int typeClass = kText;
    std::unique_ptr<char[]> buffer;
    SQLLEN bufferSize = 0;
    SQLLEN indicator = 0;

    SQLSMALLINT CType() const { return typeClass == kBinary ? SQL_C_BINARY : SQL_C_CHAR; }
    // The driver had more than the buffer holds. Text needs room for its terminating zero.
    bool Truncated() const {
        if (indicator == SQL_NO_TOTAL) return true;
        if (indicator < 0) return false;
        // A text buffer of 100 with indicator 100 is cut off, because 100 bytes plus the zero need
        // 101; a binary buffer of 100 with indicator 100 is whole.
        return typeClass == kBinary ? indicator > bufferSize : indicator >= bufferSize;
    }
};

COdbcRecordset::COdbcRecordset(const void* /*ownerWindow*/) : m_nLastReturn(SQL_INVALID_HANDLE) {}

COdbcRecordset::~COdbcRecordset() = default;

// ReleaseColumns runs before m_statement.Free because it closes and unbinds through the statement
// handle. With m_bReady cleared first, any failure below leaves the recordset not ready.
int COdbcRecordset::Connect(std::string_view connectionString) {
    m_bReady = 0;
    ReleaseColumns();
    m_statement.Free();
    m_connection.Free();
    // Refused before any handle is allocated.
    if (connectionString.size() > kMaxConnectionString ||
        connectionString.find('\0') != std::string_view::npos)
        return Fail(LoadMessage(1,
                                "connection string longer than 1023 bytes or holding a zero "
                                "byte"));

    m_nLastReturn = m_environment.Allocate(nullptr);
    if (!Succeeded(m_nLastReturn)) return Diagnostic();
    m_lockWait = SqliteLockWait(connectionString);
    const std::string driverString = m_lockWait.DriverString(connectionString);
    const int cursorLibrary = g_settings.Get(g_strProject.Get(), project_key::odbccursorlib);
    SqliteLockWait::Tries tries(m_lockWait);
    // Each pass connects afresh. If the lock wait applies, the schema read fails and tries.Again
    // allows another attempt, the statement and connection are freed and the loop runs again. If
    // Again declines, the loop ends with the connection as it stands.
    for (;;) {
        tries.Begin();
        // ConnectOnce has already set the error text, so 0 passes straight back.
        if (!ConnectOnce(driverString, cursorLibrary)) return 0;
        if (!m_lockWait.Applies() || SchemaRead() ||
            !tries.Again(SQL_HANDLE_STMT, m_statement.Get()))
            break;
        // The driver's connect went on without the lock and left its settings unmade.
        m_statement.Free();
        m_connection.Free();
    }
    // Decided once per connection; GrowTruncatedColumns returns at once when this is false.
    m_bColumnsCanGrow = DriverServesFetches(m_connection.Get(), cursorLibrary);
    m_dialect = DialectOfDbms(DbmsName(m_connection.Get()));

    m_nLastReturn = m_statement.Allocate(m_connection.Get());
    if (!Succeeded(m_nLastReturn)) return Diagnostic();
    // A static cursor lets FetchRow jump to any absolute row and lets Fetch fetch the current row
    // again.
    m_nLastReturn = SQLSetStmtOption(m_statement.Get(), SQL_CURSOR_TYPE, SQL_CURSOR_STATIC);
    if (!Succeeded(m_nLastReturn)) return Diagnostic();
    m_bReady = 1;
    return 1;
}

// The cursor-library option must be set before SQLDriverConnect, because it takes effect at
// connect time. completed receives the connection string the driver completed, which is not read
// afterwards.
int COdbcRecordset::ConnectOnce(const std::string& connectionString, int cursorLibrary) {
    m_nLastReturn = m_connection.Allocate(m_environment.Get());
    if (!Succeeded(m_nLastReturn)) return Diagnostic();
    m_nLastReturn = SQLSetConnectOption(m_connection.Get(), SQL_ODBC_CURSORS,
                                        CursorLibraryOption(cursorLibrary));
    if (!Succeeded(m_nLastReturn)) return Diagnostic();

    SQLCHAR completed[kCompletedConnectionBuffer];
    SQLSMALLINT completedLength = 0;
    m_nLastReturn =
        SQLDriverConnect(m_connection.Get(), nullptr,
                         reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
                         static_cast<SQLSMALLINT>(connectionString.size()), completed,
                         sizeof completed, &completedLength, SQL_DRIVER_COMPLETE);
    if (!Succeeded(m_nLastReturn)) return Diagnostic();
    m_connection.MarkConnected();
    return 1;
}

bool COdbcRecordset::SchemaRead() {
    if (!Succeeded(m_statement.Allocate(m_connection.Get()))) return true;
    static constexpr char kReadsSchema[] = "PRAGMA schema_version";
    const CancellableOdbcCall watched(m_statement.Get());
    return !IsError(SQLExecDirect(
        m_statement.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(kReadsSchema)), SQL_NTS));
}

// m_bReady stays 0 for the whole run and goes back to 1 only on success, so after any failure
// below, every call is refused until Connect succeeds.
int COdbcRecordset::ExecuteSql(std::string_view statement, bool withResultSet) {
    if (!m_bReady) return Diagnostic();
    m_bReady = 0;
    m_bRowAvailable = 0;
    // Read again from the project settings for each statement, so a changed setting applies from
    // the next ExecuteSql.
    m_nColumnSizeLimit = ReadColumnSizeLimit();
    ReleaseColumns();

    if (SqlEscapeDepth(statement, m_dialect) > kMaxSqlEscapeDepth) {
        return Fail(LoadMessage(
            1, "escape braces nested more than " + std::to_string(kMaxSqlEscapeDepth) + " deep"));
    }
    SqliteLockWait::Tries tries(m_lockWait);
    // Each attempt gets its own CancellableOdbcCall, which is disarmed at the end of the block
    // before tries.Again decides whether to retry.
    do {
        tries.Begin();
        const CancellableOdbcCall watched(m_statement.Get());
        m_nLastReturn = SQLExecDirect(
            m_statement.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement.data())),
            static_cast<SQLINTEGER>(statement.size()));
    } while (IsError(m_nLastReturn) && tries.Again(SQL_HANDLE_STMT, m_statement.Get()));
    // CallFailed reports a cancel as a cancel, not with the driver's diagnostic.
    if (IsError(m_nLastReturn)) return CallFailed();

    if (withResultSet) {
        if (!BindColumns()) return 0;
        // A statement without result columns has no rows to count or fetch.
        if (m_nColumnCount > 0) {
            if (!CountRows()) return 0;
            // SQL_FETCH_FIRST rewinds the cursor that CountRows ran to its end.
            const FetchOutcome first = Fetch(SQL_FETCH_FIRST, 0);
            if (first == FetchOutcome::kFailed) return 0;
            if (first == FetchOutcome::kRow) {
                m_bRowAvailable = 1;
                if (m_nRowNumber < INT_MAX) ++m_nRowNumber;
            }
        }
    }
    // m_value holds this success text, not a column value, until the caller reads a column.
    SetValue(WithProgramTitle(kExecutedText), kText);
    m_bReady = 1;
    return 1;
}

// m_nRowNumber takes the requested row even when no row is there; m_bRowAvailable shows whether
// one was. FetchRow(0) gets SQL_NO_DATA, leaves the cursor before the first row and still returns
// 1.
int COdbcRecordset::FetchRow(int row) {
    if (!m_bReady) return Diagnostic();
    const FetchOutcome outcome = Fetch(SQL_FETCH_ABSOLUTE, row);
    m_nRowNumber = row;
    m_bRowAvailable = outcome == FetchOutcome::kRow;
    if (outcome == FetchOutcome::kFailed) return 0;
    SetValue("", kText);
    return 1;
}

int COdbcRecordset::FetchNext() {
    if (!m_bReady) return Diagnostic();
    const FetchOutcome outcome = Fetch(SQL_FETCH_NEXT, 0);
    // Counted up even past the last row, up to INT_MAX.
    if (m_nRowNumber < INT_MAX) ++m_nRowNumber;
    m_bRowAvailable = outcome == FetchOutcome::kRow;
    if (outcome == FetchOutcome::kFailed) return 0;
    SetValue("", kText);
    return 1;
}

// The three pseudo-names are checked before column names, so a result column named "rownumber"
// cannot be read by name. Otherwise the first column whose name matches exactly, case included, is
// read.
int COdbcRecordset::GetVariable(std::string_view name) {
    if (!m_bReady) return Diagnostic();
    const std::pair<std::string_view, int> pseudoColumns[] = {
        {"rownumber", m_nRowNumber},
        {"recordsetsize", m_nRowCount},
        {"numcolumns", m_nColumnCount},
    };
    for (const auto& [pseudoName, number] : pseudoColumns) {
        if (name == pseudoName) {
            SetValue(std::to_string(number), kNumber);
            return 1;
        }
    }
    for (int j = 0; j < m_nColumnCount; ++j) {
        if (m_columns[j].name == name) return GetColumn(j + 1);
    }
    return Fail(LoadMessage(55, name));
}

// Columns are numbered from 1. Text is not copied: m_value points into the bound buffer and stays
// valid only until a fetch, ExecuteSql or Connect rewrites or frees that buffer. Binary values are
// copied out as hex through SetValue.
int COdbcRecordset::GetColumn(int column) {
    if (column < 1 || column > m_nColumnCount) return Fail(LoadMessage(3));
    if (m_nRowCount == 0) return Fail(LoadMessage(13));
    const Column& c = m_columns[column - 1];
    // SQL NULL reads as an empty value of the column's class with length -1, which tells it apart
    // from an empty string.
    if (c.indicator == SQL_NULL_DATA) {
        SetValue("", c.typeClass);
        m_nLength = -1;
        return 1;
    }
    if (c.Truncated()) return Fail(LoadMessage(18));
    // Binary values are measured as hex text. With a 1024-byte limit, a 507-byte value gives 1014
    // characters and passes 1024 - 10, while a 508-byte value gives 1016 characters and fails.
    const SQLLEN length = c.typeClass == kBinary ? 2 * c.indicator : c.indicator;
    if (length > m_nColumnSizeLimit - kLengthMargin) return Fail(LoadMessage(18));
    if (c.typeClass == kBinary) {
        std::string hex = ToHex(reinterpret_cast<const unsigned char*>(c.buffer.get()),
                                static_cast<std::size_t>(c.indicator));
        SetValue(std::move(hex), kBinary);
        return 1;
    }
    m_value = std::string_view(c.buffer.get(), static_cast<std::size_t>(length));
    m_nLength = static_cast<int>(length);
    m_nType = c.typeClass;
    return 1;
}

// Asks odbc::LastDiagnostic for a text from the three handles; when it finds none, the raw
// m_nLastReturn is reported. Either way it returns 0 through Fail.
int COdbcRecordset::Diagnostic() {
    if (const std::optional<std::string> text = odbc::LastDiagnostic(
            m_environment.Get(), m_connection.Get(), m_statement.Get(), kMaxDiagnostic)) {
        return Fail(LoadMessage(1, *text));
    }
    return Fail(LoadMessage(1, "ODBC error without diagnostic record (return code " +
                                   std::to_string(m_nLastReturn) + ")"));
}

// The flag is checked first, because a cancelled driver call fails with the driver's own error.
int COdbcRecordset::CallFailed() {
    return g_bCancelRequested ? Fail(WithProgramTitle(kCancelledText)) : Diagnostic();
}

int COdbcRecordset::Fail(std::string message) {
    SetValue(std::move(message), kText);
    return 0;
}

// m_value views m_valueBuffer, so the text is stored before the view is taken; a later SetValue
// leaves views of the old text invalid.
void COdbcRecordset::SetValue(std::string text, int type) {
    m_valueBuffer = std::move(text);
    m_value = m_valueBuffer;
    m_nLength = static_cast<int>(m_valueBuffer.size());
    m_nType = type;
}

// The cursor is closed and the columns unbound before m_columns is cleared, because the driver
// holds the buffer and indicator addresses of those Columns.
void COdbcRecordset::ReleaseColumns() {
    if (m_statement.Get() != nullptr) {
        SQLFreeStmt(m_statement.Get(), SQL_CLOSE);
        SQLFreeStmt(m_statement.Get(), SQL_UNBIND);
    }
    m_columns.clear();
    m_nColumnCount = 0;
    m_nRowCount = 0;
    m_nCursorRow = 0;
}

// Columns beyond kMaxColumns are ignored. m_nColumnCount rises only after each bind succeeds, so
// after a failure it counts only fully bound columns.
int COdbcRecordset::BindColumns() {
    SQLSMALLINT count = 0;
    m_nLastReturn = SQLNumResultCols(m_statement.Get(), &count);
    if (IsError(m_nLastReturn)) return Diagnostic();
    const int bound = std::clamp<int>(count, 0, kMaxColumns);
    // Sized once before binding and not resized while bound, so each indicator keeps its address.
    m_columns.resize(static_cast<std::size_t>(bound));

    for (int j = 0; j < bound; ++j) {
        Column& column = m_columns[j];
        const SQLUSMALLINT number = static_cast<SQLUSMALLINT>(j + 1);
        SQLCHAR name[kColumnNameBuffer] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, decimals = 0, nullable = 0;
        SQLULEN precision = 0;
        m_nLastReturn = SQLDescribeCol(m_statement.Get(), number, name, kColumnNameBuffer,
                                       &nameLength, &sqlType, &precision, &decimals, &nullable);
        if (IsError(m_nLastReturn)) return Diagnostic();
        column.name = reinterpret_cast<const char*>(name);
        column.typeClass = TypeClassOf(sqlType);

        SQLLEN displaySize = 0;
        m_nLastReturn = SQLColAttributes(m_statement.Get(), number, SQL_COLUMN_DISPLAY_SIZE,
                                         nullptr, 0, nullptr, &displaySize);
        if (IsError(m_nLastReturn)) return Diagnostic();
        const std::int64_t capacity = CapacityLimit(column);
        // A size the driver cannot tell (SQL_NO_TOTAL, 0, negative) or beyond the limit takes
        // the limit; 64-bit arithmetic, so a huge size cannot wrap.
        std::int64_t size = displaySize;
        // With a 65536-byte limit, a display size of 30 gives a buffer of 286 bytes. A display
        // size of 0 or 100000 gives 65536 for text and 32768 for binary.
        size = size <= 0 || size > m_nColumnSizeLimit
                   ? capacity
                   : std::min<std::int64_t>(size + kDisplaySizeMargin, capacity);
        column.buffer.reset(new (std::nothrow) char[static_cast<std::size_t>(size)]);
        if (!column.buffer) return Fail(LoadMessage(19));
        column.buffer[0] = '\0';
        column.bufferSize = static_cast<SQLLEN>(size);
        m_nLastReturn = SQLBindCol(m_statement.Get(), number, column.CType(), column.buffer.get(),
                                   column.bufferSize, &column.indicator);
        // Anything other than SQL_SUCCESS, including SQL_SUCCESS_WITH_INFO, fails the bind.
        if (m_nLastReturn != SQL_SUCCESS) return Diagnostic();
        m_nColumnCount = j + 1;
    }
    return 1;
}

// Fetches forward until SQL_NO_DATA, counting into m_nRowCount (which ReleaseColumns reset) up to
// INT_MAX. This leaves the cursor past the end and each bound buffer holding whatever its last
// fetch wrote.
int COdbcRecordset::CountRows() {
    // A result the driver builds as it is read (SQLite's) is computed here, row by row.
    const CancellableOdbcCall watched(m_statement.Get());
    for (;;) {
        // Between the fetches too: a driver need not fail the fetch after a cancel.
        if (g_bCancelRequested) return CallFailed();
        m_nLastReturn = SQLFetchScroll(m_statement.Get(), SQL_FETCH_NEXT, 0);
        if (m_nLastReturn == SQL_NO_DATA) return 1;
        if (!Succeeded(m_nLastReturn)) return CallFailed();
        if (m_nRowCount < INT_MAX) ++m_nRowCount;
    }
}

// Returns kRow with the buffers filled, kNoData with no row, or kFailed with the error text
// already set. When a value came back cut off and buffers may grow, the same row is fetched again
// by its absolute number, which relies on TrackCursor keeping m_nCursorRow right.
COdbcRecordset::FetchOutcome COdbcRecordset::Fetch(short orientation, std::int64_t offset) {
    // Emptied first, so a fetch that returns no row leaves no stale values behind.
    EmptyColumnBuffers();
    m_nLastReturn = SQLFetchScroll(m_statement.Get(), orientation, static_cast<SQLLEN>(offset));
    if (m_nLastReturn == SQL_NO_DATA) {
        TrackCursor(orientation, offset, false);
        return FetchOutcome::kNoData;
    }
    if (!Succeeded(m_nLastReturn)) {
        Diagnostic();
        return FetchOutcome::kFailed;
    }
    TrackCursor(orientation, offset, true);

    bool grown = false;
    if (!GrowTruncatedColumns(&grown)) return FetchOutcome::kFailed;
    if (!grown) return FetchOutcome::kRow;
    // The grown buffers are empty: the same row again fills them whole.
    EmptyColumnBuffers();
    m_nLastReturn =
        SQLFetchScroll(m_statement.Get(), SQL_FETCH_ABSOLUTE, static_cast<SQLLEN>(m_nCursorRow));
    if (Succeeded(m_nLastReturn)) return FetchOutcome::kRow;
    // The static cursor cannot lose the row it stood on; SQL_NO_DATA here is a driver fault.
    Diagnostic();
    return FetchOutcome::kFailed;
}

// Follows where the static cursor stands, counting from 1, with 0 before the first row and the row
// count plus 1 after the last. With 5 rows, FIRST or NEXT with no row gives 6, and a delivered
// ABSOLUTE -2 gives 6 - 2 = 4. An undelivered ABSOLUTE 9 gives 6, and an undelivered ABSOLUTE -9
// or 0 gives 0.
void COdbcRecordset::TrackCursor(short orientation, std::int64_t offset, bool delivered) {
    const std::int64_t afterLast = std::int64_t{m_nRowCount} + 1;
    if (orientation == SQL_FETCH_FIRST) {
        m_nCursorRow = delivered ? 1 : afterLast;
    } else if (orientation == SQL_FETCH_NEXT) {
        m_nCursorRow = delivered ? m_nCursorRow + 1 : afterLast;
    } else if (delivered) {  // absolute; a negative offset counts from the end
        m_nCursorRow = offset > 0 ? offset : afterLast + offset;
    } else {
        m_nCursorRow = offset > 0 ? afterLast : 0;
    }
}

// Each cut-off column below its cap is rebound to a buffer of the full cap, and *grown is set. The
// new buffer is bound before it replaces the old one, so after a failed bind the column still owns
// its old buffer. A column already at its cap stays cut off, and GetColumn refuses it.
int COdbcRecordset::GrowTruncatedColumns(bool* grown) {
    if (!m_bColumnsCanGrow) return 1;
    for (int j = 0; j < m_nColumnCount; ++j) {
        Column& column = m_columns[j];
        const std::int64_t capacity = CapacityLimit(column);
        if (!column.Truncated() || column.bufferSize >= capacity) continue;
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<std::size_t>(capacity)]);
        if (!buffer) return Fail(LoadMessage(19));
        buffer[0] = '\0';
        m_nLastReturn =
            SQLBindCol(m_statement.Get(), static_cast<SQLUSMALLINT>(j + 1), column.CType(),
                       buffer.get(), static_cast<SQLLEN>(capacity), &column.indicator);
        if (m_nLastReturn != SQL_SUCCESS) return Diagnostic();
        column.buffer = std::move(buffer);
        column.bufferSize = static_cast<SQLLEN>(capacity);
        *grown = true;
    }
    return 1;
}

// Zeroing the indicators too makes Truncated false for any column that a fetch leaves unfilled.
void COdbcRecordset::EmptyColumnBuffers() {
    for (Column& column : m_columns) {
        if (column.buffer) column.buffer[0] = '\0';
        column.indicator = 0;
    }
}

std::int64_t COdbcRecordset::CapacityLimit(const Column& column) const {
    // Binary data is handed out as hex, twice its size, and the limit applies to the hex text.
    return column.typeClass == kBinary ? m_nColumnSizeLimit / 2 : m_nColumnSizeLimit;
}
