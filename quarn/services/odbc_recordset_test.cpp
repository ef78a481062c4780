/*
 * Checks COdbcRecordset against each database backend the fixtures provide, and checks
 * SqlEscapeDepth on its own. Each parameterized test gets a fresh database seeded by SeedSql and a
 * ScopedSettings that points the global settings at a private Quarn.ini, so keys such as
 * odbccolsize and odbccursorlib set by a test reach only the recordsets it opens afterwards. Tests
 * follow the recordset's required order (Connect, then ExecuteSql, then fetches and column reads)
 * and compare return codes, the current value, its length, its type class and the row number. Two
 * tests share global state with the recordset: a cancel flag raised from a second thread, and a
 * SQLite lock held by another handle.
 */
#include "quarn/services/odbc_recordset.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "quarn/services/odbc_cancel_watch.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "quarn/services/sql_escape_depth.h"
#include "quarn/services/sqlite_lock_wait.h"
#include "tests/fixtures/nested_text.h"
#include "tests/fixtures/odbc_env.h"
#include "tests/fixtures/postgres_cluster.h"
#include "tests/fixtures/sqlite_database.h"
#include "tests/fixtures/test_database.h"

namespace {

using fixtures::DatabaseBackend;
using fixtures::Dialect;
using fixtures::NestedText;

// The project under which the tests write keys such as odbccolsize; ScopedSettings makes it the
// active project, so the recordset reads those keys from here.
constexpr std::string_view kProject = "odbc_test";
// Expected messages are compared byte for byte, so any change to the recordset's wording or
// punctuation has to be made here as well.
const std::string kExecuted = "SQL successfully executed.";
const std::string kError3 = "ERROR 3- attempt made to fetch non-existent recordset column.";
const std::string kError13 = "ERROR 13- attempt made to fetch data from empty recordset.";
const std::string kError18 =
    "ERROR 18- datasource column data larger than buffer. Increase ODBC memory allocation.";
// Generous: a statement starts within milliseconds of its call.
constexpr auto kStatementStarts = std::chrono::seconds(30);

// Upper-case hex, two digits per byte, high nibble first, matching how the recordset formats
// binary columns. For example, the bytes 00, FF, 10 give "00FF10" and the length doubles: 3 bytes
// become 6 characters.
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0x0F];
    }
    return hex;
}

// A binary literal of `bytes`, written in lower-case hex so that upper case in a result comes
// from the recordset, not from the data.
std::string BinaryLiteral(DatabaseBackend backend, std::string_view bytes) {
    std::string hex = Hex(bytes);
    for (char& c : hex)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // SQLite takes x'..' and PostgreSQL takes an escaped '\x..' cast to bytea. For the bytes 00,
    // FF, 10 this gives x'00ff10' or '\x00ff10'::bytea.
    return backend == DatabaseBackend::kSqlite ? "x'" + hex + "'" : "'\\x" + hex + "'::bytea";
}

// `bytes` bytes of valid UTF-8 text, two-byte characters among ASCII ones.
std::string TextData(int bytes) {
    std::string text;
    while (static_cast<int>(text.size()) < bytes) {
        // A two-byte sequence goes at each size divisible by 5, but only if it fits, so the result
        // is exactly `bytes` long and never ends inside a character. For example, with 7 bytes:
        // the sequence (size 2), then 'c', 'd', 'e', then the sequence again (size 7).
        if (text.size() % 5 == 0 && static_cast<int>(text.size()) + 2 <= bytes) {
            text += "\xC3\xA9";
        } else {
            // The letter depends on the position, so neighbouring ASCII bytes differ and a shifted
            // or cut value would not compare equal.
            text += static_cast<char>('a' + text.size() % 26);
        }
    }
    return text;
}

// `bytes` bytes covering every byte value.
std::string BinaryData(int bytes) {
    std::string data;
    for (int i = 0; i < bytes; ++i)
        data += static_cast<char>((i * 37 + 11) % 256);
    return data;
}

// Three tables. items has rows 1 to 3, and row 2 is NULL in every column but id. empty_table stays
// empty. texts starts empty and each test fills it. Dialect picks its first text on SQLite and its
// second on PostgreSQL, so texts.body is VARCHAR(10) on SQLite, a declared size far below the
// values stored in it.
std::string SeedSql(DatabaseBackend backend) {
    const std::string blob(Dialect(backend, "BLOB", "BYTEA"));
    return "CREATE TABLE items (id INTEGER, name VARCHAR(10), price NUMERIC(10,2), "
           "ratio DOUBLE PRECISION, data " +
           blob +
           ", notes TEXT);"
           "INSERT INTO items VALUES (1, 'alpha', 1.25, 0.25, " +
           BinaryLiteral(backend, std::string("\x00\xff\x10", 3)) +
           ", 'first');"
           "INSERT INTO items VALUES (2, NULL, NULL, NULL, NULL, NULL);"
           "INSERT INTO items VALUES (3, 'gamma', 30, -2.5, " +
           BinaryLiteral(backend, "\xab\xcd\xef") +
           ", 'third');"
           "CREATE TABLE empty_table (id INTEGER, name VARCHAR(10));"
           "CREATE TABLE texts (id INTEGER, body " +
           std::string(Dialect(backend, "VARCHAR(10)", "TEXT")) + ", bin " + blob + ");";
}

// Points g_settings at a Quarn.ini of the test's own with kProject as the active project.
class ScopedSettings {
public:
    // m_dir is declared first, so it exists before this body uses it. The previous path and
    // project are kept so the destructor can restore them for later tests.
    ScopedSettings() : m_previousPath(g_settings.Path()), m_previousProject(g_strProject.Get()) {
        g_settings.SetPath(m_dir.File("Quarn.ini"));
        g_strProject.Set(std::string(kProject));
    }
    ~ScopedSettings() {
        g_settings.SetPath(m_previousPath);
        g_strProject.Set(m_previousProject);
    }
    bool Ok() const { return m_dir.Ok(); }
    // A failing ASSERT here returns only from Set, not from the test that called it, so the caller
    // goes on with the old value of the key.
    void Set(const IntKey& key, int value) {
        std::string error;
        ASSERT_TRUE(g_settings.Set(kProject, key, value, &error)) << error;
    }

private:
    fixtures::TempDir m_dir{"odbc_settings"};
    std::string m_previousPath;
    std::string m_previousProject;
};

class OdbcRecordsetTest : public testing::TestWithParam<DatabaseBackend> {
protected:
    // The settings directory is checked before the database is built. A backend that cannot run
    // here skips the test instead of failing it.
    void SetUp() override {
        ASSERT_TRUE(m_settings.Ok());
        m_database = std::make_unique<fixtures::TestDatabase>(GetParam(), SeedSql(GetParam()));
        if (m_database->Skipped()) GTEST_SKIP() << m_database->SkipReason();
        ASSERT_TRUE(m_database->Ok()) << m_database->Error();
    }

    DatabaseBackend Backend() const { return GetParam(); }
    const std::string& ConnectionString() const { return m_database->ConnectionString(); }

    // A connected recordset that executed `sql` (with result set): the test stops on failure.
    std::unique_ptr<COdbcRecordset> Open(std::string_view sql) {
        auto recordset = std::make_unique<COdbcRecordset>();
        EXPECT_EQ(recordset->Connect(ConnectionString()), 1) << recordset->GetValue();
        EXPECT_EQ(recordset->ExecuteSql(sql), 1) << recordset->GetValue();
        EXPECT_EQ(recordset->GetValue(), kExecuted);
        return recordset;
    }

    // Runs a statement without result set on a recordset of its own.
    void Run(std::string_view sql) {
        COdbcRecordset recordset;
        ASSERT_EQ(recordset.Connect(ConnectionString()), 1) << recordset.GetValue();
        ASSERT_EQ(recordset.ExecuteSql(sql, false), 1) << recordset.GetValue();
    }

    // Copies the value because GetValue's view stays valid only until the next operation on the
    // recordset.
    std::string Variable(COdbcRecordset& recordset, std::string_view name) {
        EXPECT_EQ(recordset.GetVariable(name), 1) << name << ": " << recordset.GetValue();
        return std::string(recordset.GetValue());
    }

    ScopedSettings m_settings;
    std::unique_ptr<fixtures::TestDatabase> m_database;
};

// Runs every TEST_P of the fixture once for each backend in kAllBackends, with the backend in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Backends, OdbcRecordsetTest, testing::ValuesIn(fixtures::kAllBackends),
                         fixtures::BackendTestName);

TEST_P(OdbcRecordsetTest, WalksRowsForwardAndAbsolute) {
    // After ExecuteSql the cursor already stands on the first row, so rownumber is 1 and columns
    // can be read before any fetch.
    auto rs = Open("SELECT id, name FROM items ORDER BY id");
    EXPECT_EQ(rs->IsReady(), 1);
    EXPECT_EQ(rs->IsRowAvailable(), 1);
    EXPECT_EQ(Variable(*rs, "rownumber"), "1");
    EXPECT_EQ(Variable(*rs, "recordsetsize"), "3");
    EXPECT_EQ(Variable(*rs, "numcolumns"), "2");
    EXPECT_EQ(Variable(*rs, "id"), "1");

    constexpr bool kNext = true;
    constexpr bool kAbsolute = false;
    struct Step {
        const char* what;
        bool next;
        int absoluteRow;
        int rowAvailable;
        int rowNumber;
        const char* id;  // nullptr: no row to read
    };
    // The row number follows the request even when no row comes back: next past the end gives 4
    // and then 5. Absolute 0 stands before the first row. A negative number counts from the end
    // (-1 is the last row, -3 the first) and is kept as given. An absolute fetch works again after
    // the cursor has left the result.
    const Step steps[] = {
        {"next", kNext, 0, 1, 2, "2"},
        {"next", kNext, 0, 1, 3, "3"},
        {"next past the end", kNext, 0, 0, 4, nullptr},
        {"next again", kNext, 0, 0, 5, nullptr},
        {"absolute 2", kAbsolute, 2, 1, 2, "2"},
        {"absolute 1", kAbsolute, 1, 1, 1, "1"},
        {"absolute 3", kAbsolute, 3, 1, 3, "3"},
        {"absolute past the end", kAbsolute, 4, 0, 4, nullptr},
        {"absolute 2 after the end", kAbsolute, 2, 1, 2, "2"},
        {"next after absolute", kNext, 0, 1, 3, "3"},
        {"absolute 0: before the first", kAbsolute, 0, 0, 0, nullptr},
        {"next from before the first", kNext, 0, 1, 1, "1"},
        {"absolute -1: the last", kAbsolute, -1, 1, -1, "3"},
        {"absolute -3: the first", kAbsolute, -3, 1, -3, "1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int result = step.next ? rs->FetchNext() : rs->FetchRow(step.absoluteRow);
        // Every step returns 1 with an empty value, including those that land outside the result.
        // Only IsRowAvailable tells them apart.
        EXPECT_EQ(result, 1) << rs->GetValue();
        EXPECT_EQ(rs->GetValue(), "");
        EXPECT_EQ(rs->IsRowAvailable(), step.rowAvailable);
        EXPECT_EQ(rs->GetRowNumber(), step.rowNumber);
        EXPECT_EQ(Variable(*rs, "rownumber"), std::to_string(step.rowNumber));
        // Without a row the columns read as empty, not as the last row's data.
        EXPECT_EQ(Variable(*rs, "id"), step.id != nullptr ? step.id : "");
        // The length is 1 for a one-digit id and 0 when no row is available, not the -1 that a
        // NULL gives.
        EXPECT_EQ(rs->GetLength(), step.id != nullptr ? 1 : 0);
    }
}

TEST_P(OdbcRecordsetTest, HandsOutValuesByTypeClass) {
    auto rs = Open("SELECT id, name, price, ratio, data, notes FROM items ORDER BY id");
    struct Cell {
        int row;
        const char* column;
        std::string value;
        int length;
        int type;
    };
    // Row 2 shows NULL as an empty value of length -1 that keeps its column's type class. Binary
    // data comes back as upper-case hex of twice the byte count.
    const Cell cells[] = {
        {1, "id", "1", 1, COdbcRecordset::kNumber},
        {1, "name", "alpha", 5, COdbcRecordset::kText},
        {1, "price", "1.25", 4, COdbcRecordset::kNumber},
        {1, "ratio", "0.25", 4, COdbcRecordset::kNumber},
        {1, "data", "00FF10", 6, COdbcRecordset::kBinary},
        {1, "notes", "first", 5, COdbcRecordset::kText},
        {2, "id", "2", 1, COdbcRecordset::kNumber},
        {2, "name", "", -1, COdbcRecordset::kText},
        {2, "price", "", -1, COdbcRecordset::kNumber},
        {2, "ratio", "", -1, COdbcRecordset::kNumber},
        {2, "data", "", -1, COdbcRecordset::kBinary},
        {2, "notes", "", -1, COdbcRecordset::kText},
        {3, "price", std::string(Dialect(Backend(), "30", "30.00")),
         Backend() == DatabaseBackend::kSqlite ? 2 : 5, COdbcRecordset::kNumber},
        {3, "ratio", "-2.5", 4, COdbcRecordset::kNumber},
        {3, "data", "ABCDEF", 6, COdbcRecordset::kBinary},
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE(std::string("row ") + std::to_string(cell.row) + " " + cell.column);
        ASSERT_EQ(rs->FetchRow(cell.row), 1) << rs->GetValue();
        ASSERT_EQ(rs->GetVariable(cell.column), 1) << rs->GetValue();
        EXPECT_EQ(rs->GetValue(), cell.value);
        EXPECT_EQ(rs->GetLength(), cell.length);
        EXPECT_EQ(rs->GetType(), cell.type);
    }
    // By number, the same value as by name.
    ASSERT_EQ(rs->FetchRow(1), 1);
    // Column 5 of the select list is data, so reading by position must give row 1's hex, as
    // reading by name did.
    ASSERT_EQ(rs->GetColumn(5), 1) << rs->GetValue();
    EXPECT_EQ(rs->GetValue(), "00FF10");
}

TEST_P(OdbcRecordsetTest, BindsAtMost499Columns) {
    std::string sql = "SELECT ";
    // Selects 600 columns, c1 to c600, each holding its own number, to show that only the first
    // 499 are bound.
    for (int i = 1; i <= 600; ++i)
        sql += (i > 1 ? ", " : "") + std::to_string(i) + " AS c" + std::to_string(i);
    auto rs = Open(sql);
    EXPECT_EQ(rs->GetColumnCount(), 499);
    EXPECT_EQ(Variable(*rs, "numcolumns"), "499");
    EXPECT_EQ(Variable(*rs, "c499"), "499");
    ASSERT_EQ(rs->GetColumn(499), 1);
    EXPECT_EQ(rs->GetValue(), "499");
    // c500 exists in the result but is not bound. By position it is ERROR 3, and by name ERROR 55,
    // as for a name the result does not have.
    EXPECT_EQ(rs->GetColumn(500), 0);
    EXPECT_EQ(rs->GetValue(), kError3);
    EXPECT_EQ(rs->GetVariable("c500"), 0);
    EXPECT_EQ(rs->GetValue(), "ERROR 55- ?c500? is not a recognized variable name.");
}

TEST_P(OdbcRecordsetTest, EmptyResultHasNoRowToRead) {
    auto rs = Open("SELECT id, name FROM empty_table");
    EXPECT_EQ(rs->IsRowAvailable(), 0);
    EXPECT_EQ(Variable(*rs, "recordsetsize"), "0");
    EXPECT_EQ(Variable(*rs, "rownumber"), "0");
    // The columns are still described when there are no rows: numcolumns is 2 while every read is
    // refused with ERROR 13.
    EXPECT_EQ(Variable(*rs, "numcolumns"), "2");
    for (const char* name : {"id", "name"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rs->GetVariable(name), 0);
        EXPECT_EQ(rs->GetValue(), kError13);
    }
    EXPECT_EQ(rs->GetColumn(1), 0);
    EXPECT_EQ(rs->GetValue(), kError13);
    // Fetching from an empty result still succeeds and moves the row number to 1, with no row
    // available.
    EXPECT_EQ(rs->FetchNext(), 1);
    EXPECT_EQ(rs->IsRowAvailable(), 0);
    EXPECT_EQ(rs->GetRowNumber(), 1);
}

TEST_P(OdbcRecordsetTest, RefusesUnknownColumns) {
    auto rs = Open("SELECT id, name FROM items ORDER BY id");
    struct Case {
        const char* name;
        std::string message;
    };
    // Names compare byte for byte, pseudo-columns included. The empty name and the printf
    // directives appear in the message unchanged between the question marks.
    const Case names[] = {
        {"ID", "ERROR 55- ?ID? is not a recognized variable name."},
        {"RowNumber", "ERROR 55- ?RowNumber? is not a recognized variable name."},
        {"", "ERROR 55- ?? is not a recognized variable name."},
        {"%s%n", "ERROR 55- ?%s%n? is not a recognized variable name."},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rs->GetVariable(c.name), 0);
        EXPECT_EQ(rs->GetValue(), c.message);
    }
    // Positions outside 1 to 2, on both sides and past the bound limit, all give ERROR 3.
    for (int column : {-1, 0, 3, 500}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(rs->GetColumn(column), 0);
        EXPECT_EQ(rs->GetValue(), kError3);
    }
}

TEST_P(OdbcRecordsetTest, ReportsTheDriverDiagnostic) {
    // 300 two-byte sequences, 600 bytes, so the driver's message on this name is longer than the
    // 511 bytes of diagnostic kept.
    std::string longName;
    for (int i = 0; i < 300; ++i)
        longName += "\xC3\xA9";
    struct Case {
        const char* what;
        std::string sql;
        std::string detail;  // part of the driver's message
        std::size_t minimumLength = 0;
    };
    const Case cases[] = {
        {"syntax error", "SELEC id FROM items", "syntax error"},
        {"missing table", "SELECT id FROM nosuch", "nosuch"},
        {"missing column", "SELECT nosuchcolumn FROM items", "nosuchcolumn"},
        {"format directives in the text", "SELECT id FROM \"%s%n%d\"", "%s%n%d"},
        {"message beyond 511 bytes",
         Backend() == DatabaseBackend::kSqlite ? "SELECT id FROM \"" + longName + "\""
                                               : "SELECT CAST('" + longName + "' AS INTEGER)",
         std::string(Dialect(Backend(), "no such table", "invalid input syntax")), 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COdbcRecordset rs;
        ASSERT_EQ(rs.Connect(ConnectionString()), 1) << rs.GetValue();
        EXPECT_EQ(rs.ExecuteSql(c.sql), 0);
        const std::string message(rs.GetValue());
        EXPECT_EQ(message.rfind("ERROR 1- ", 0), 0u) << message;
        EXPECT_NE(message.find(c.detail), std::string::npos) << message;
        // At most 511 bytes of diagnostic, cut between characters.
        EXPECT_LE(message.size(), std::string("ERROR 1- ").size() + 511);
        EXPECT_GE(message.size(), c.minimumLength);
        // A byte of 0xC0 or above starts a multi-byte UTF-8 character, so a message ending in one
        // was cut inside a character.
        EXPECT_LT(static_cast<unsigned char>(message.back()), 0xC0) << "ends in a lead byte";
        // Not ready: every later request answers with a diagnostic.
        EXPECT_EQ(rs.IsReady(), 0);
        EXPECT_EQ(rs.GetVariable("id"), 0);
        EXPECT_EQ(rs.GetValue().rfind("ERROR 1- ", 0), 0u) << rs.GetValue();
        EXPECT_EQ(rs.FetchNext(), 0);
        EXPECT_EQ(rs.IsRowAvailable(), 0);
    }
}

TEST_P(OdbcRecordsetTest, RefusesEscapeBracesNestedTooDeepBeforeTheDriverSeesThem) {
    // The SQLite driver needs minutes for the fuzzed statement, in one call no cancel reaches.
    const std::string refused = "ERROR 1- escape braces nested more than 8 deep";
    const std::string fuzzed = "UPDATE items SET id ";
    const bool sqlite = Backend() == DatabaseBackend::kSqlite;
    struct Case {
        const char* what;
        std::string sql;
        bool refused;
    };
    // Nesting deeper than kMaxSqlEscapeDepth is refused before execution, at exactly eight it is
    // not, and closers without openers add no depth. Braces inside quoted text or a quoted name
    // never count on either backend.
    const Case cases[] = {
        {"blocks of a script 1,250 deep", fuzzed + NestedText("&if(1){", "x", "}", 1250), true},
        {"nine unclosed braces", fuzzed + NestedText("{", "x", "", 9), true},
        {"nine blocks", fuzzed + NestedText("&if(1){", "x", "}", 9), true},
        {"eight blocks", fuzzed + NestedText("&if(1){", "x", "}", kMaxSqlEscapeDepth), false},
        {"stray closers", fuzzed + NestedText("", "x", "}", 1250), false},
        {"braces in quoted text", "SELECT '" + NestedText("{", "it''s", "", 1250) + "' AS t",
         false},
        {"braces in a quoted name", "SELECT 1 AS \"" + NestedText("{", "n", "}", 20) + "\"", false},
        // PostgreSQL's driver passes these by; SQLite's reads their braces as slowly as any.
        {"braces in a line comment", "SELECT 1 AS n -- " + NestedText("{", "x", "}", 20) + "\n",
         sqlite},
        {"braces in a block comment", "SELECT 1 AS n /* " + NestedText("{", "x", "}", 20) + " */",
         sqlite},
        {"braces in a dollar body", "SELECT $q$" + NestedText("{", "x", "}", 20) + "$q$ AS t",
         sqlite},
        {"braces after an escaped quote", "SELECT E'\\'" + NestedText("{", "x", "}", 20) + "' AS t",
         sqlite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COdbcRecordset rs;
        ASSERT_EQ(rs.Connect(ConnectionString()), 1) << rs.GetValue();
        const int executed = rs.ExecuteSql(c.sql);
        const std::string message(rs.GetValue());
        // For the cases not refused, only the message is checked. The driver may still reject such
        // SQL with its own diagnostic, so the return code is left open.
        EXPECT_EQ(message == refused, c.refused) << message;
        if (c.refused) {
            EXPECT_EQ(executed, 0);
        }
    }
}

TEST_P(OdbcRecordsetTest, CancelEndsAStatementThatWouldRunForever) {
    // On SQLite it writes, so that the database shows it running.
    const std::string endless =
        Backend() == DatabaseBackend::kSqlite
            ? "UPDATE items SET id = (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
              "FROM c) SELECT count(*) FROM c)"
            : "SELECT pg_sleep(100000)";
    // Held for the whole loop, across all three cases.
    const OdbcCancelWatcher watcher;
    struct Case {
        const char* what;
        bool withResultSet;
        bool raisedBeforeTheCall;
    };
    const Case cases[] = {
        {"raised while it runs", true, false},
        {"raised before the call", true, true},
        {"without result set", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is global, so it is cleared before each case. Otherwise a flag left raised by
        // the previous case would cancel the next one at once.
        ClearCancelRequest();
        COdbcRecordset rs;
        ASSERT_EQ(rs.Connect(ConnectionString()), 1) << rs.GetValue();
        // Raised before ExecuteSql starts: the call must still return the cancel text, and the
        // thread returns at once, leaving running empty.
        if (c.raisedBeforeTheCall) g_bCancelRequested = true;
        std::string running;
        std::thread canceller([&] {
            if (c.raisedBeforeTheCall) return;
            // WaitUntilStatementRuns looks for the statement in the database's own view of running
            // work, so the flag is raised only once the driver call is really under way. An empty
            // return is what the test expects.
            running = m_database->WaitUntilStatementRuns(
                endless, std::chrono::steady_clock::now() + kStatementStarts);
            // Raised also without the sign, so that the call ends and the test can tell.
            g_bCancelRequested = true;
        });
        // Blocks until the cancel ends the statement. The thread is joined only after this call
        // returns, so its result is read after the flag was raised.
        EXPECT_EQ(rs.ExecuteSql(endless, c.withResultSet), 0);
        canceller.join();
        EXPECT_EQ(running, "");
        EXPECT_EQ(rs.GetValue(), kCancelledText);
        EXPECT_EQ(rs.IsReady(), 0);
    }
    // Cleared again so that no later test starts with the flag raised.
    ClearCancelRequest();
}

// The expected value is the deepest nesting of braces outside what each dialect passes over. For
// example, "{{}{{}}}" reaches 3, and "}}}{" gives 1 because stray closers do not drive the depth
// below zero. Quoted text and quoted names are skipped in both dialects, and an unclosed quote
// runs to the end, so "'{{" gives 0.
TEST(SqlEscapeDepth, CountsBracesOutsideWhatTheDialectPasses) {
    struct Case {
        std::string_view sql;
        int plain;
        int postgres;
    };
    const Case cases[] = {
        {"SELECT 1", 0, 0},
        {"SELECT {fn UCASE({fn LTRIM(name)})} FROM t", 2, 2},
        {"{{}{{}}}", 3, 3},
        {"}}}{", 1, 1},
        {"'{{{' {", 1, 1},
        {"'it''s {{' {", 1, 1},
        {"\"{{\" {{", 2, 2},
        {"'{{", 0, 0},
        {"\"'\" {{", 2, 2},
        // Comments: to the line end; nested block comments; left open, to the end.
        {"{ -- {{{\n{", 5, 2},
        {"-- {{\n{{", 4, 2},
        {"/* {{ /* {{ */ {{ */ {", 7, 1},
        {"/* {{", 2, 0},
        {"a-{-{", 2, 2},
        // A backslash escapes a quote only in E'' text; elsewhere the quote ends the text.
        {"E'\\' {{' {", 2, 1},
        {"e'\\\\' {{", 2, 2},
        {"'\\' {{", 2, 2},
        {"WHERE'\\' {{' {", 2, 2},
        // Dollar bodies: tagged or not; $1 is a parameter, a$b$ a name.
        {"$$ {{ $$ {", 3, 1},
        {"$f$ {{ $$ {{ $f$ {", 5, 1},
        {"$1 {{ $1$ {", 3, 3},
        {"a$b$ {{ $b$", 2, 2},
        {"$x$ {{", 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SqlEscapeDepth(c.sql, SqlDialect::kPlain), c.plain) << c.sql;
        EXPECT_EQ(SqlEscapeDepth(c.sql, SqlDialect::kPostgres), c.postgres) << c.sql;
    }
    // Only the name PostgreSQL selects the PostgreSQL dialect. SQLite and an empty DBMS name both
    // fall back to plain.
    EXPECT_EQ(DialectOfDbms("PostgreSQL"), SqlDialect::kPostgres);
    EXPECT_EQ(DialectOfDbms("SQLite"), SqlDialect::kPlain);
    EXPECT_EQ(DialectOfDbms(""), SqlDialect::kPlain);
}

TEST_P(OdbcRecordsetTest, ExecutesStatementsWithoutResultSet) {
    struct Case {
        const char* what;
        const char* sql;
        bool withResultSet;
        const char* countSql;
        const char* count;
    };
    // The result-set form of a statement without columns must not fail after it ran: a script
    // retrying a failure would insert twice.
    const Case cases[] = {
        {"insert, execute only", "INSERT INTO items (id, name) VALUES (10, 'new')", false,
         "SELECT COUNT(*) AS n FROM items WHERE id = 10", "1"},
        {"insert, with result set", "INSERT INTO items (id, name) VALUES (11, 'new')", true,
         "SELECT COUNT(*) AS n FROM items WHERE id = 11", "1"},
        {"update of no row, with result set", "UPDATE items SET name = 'x' WHERE id = 999", true,
         "SELECT COUNT(*) AS n FROM items WHERE name = 'x'", "0"},
        {"delete, execute only", "DELETE FROM items WHERE id = 3", false,
         "SELECT COUNT(*) AS n FROM items WHERE id = 3", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COdbcRecordset rs;
        ASSERT_EQ(rs.Connect(ConnectionString()), 1) << rs.GetValue();
        EXPECT_EQ(rs.ExecuteSql(c.sql, c.withResultSet), 1) << rs.GetValue();
        EXPECT_EQ(rs.GetValue(), kExecuted);
        EXPECT_EQ(rs.IsReady(), 1);
        // A statement without columns, even in its result-set form, leaves a ready recordset with
        // no columns and no rows. Reading a column then gives ERROR 3, not the ERROR 13 of an
        // empty result.
        EXPECT_EQ(rs.GetColumnCount(), 0);
        EXPECT_EQ(rs.GetRowCount(), 0);
        EXPECT_EQ(rs.IsRowAvailable(), 0);
        EXPECT_EQ(rs.GetColumn(1), 0);
        EXPECT_EQ(rs.GetValue(), kError3);

        // Counted over a second connection, so the count shows what the first recordset's
        // statement actually changed.
        auto check = Open(c.countSql);
        EXPECT_EQ(Variable(*check, "n"), c.count);
    }
}

TEST_P(OdbcRecordsetTest, ExecutesAgainOnItsConnection) {
    auto rs = Open("SELECT id, name, data FROM items ORDER BY id");
    ASSERT_EQ(rs->FetchRow(3), 1);
    // Executing again on the same connection replaces the bound columns and the row count, even
    // while the cursor stands on row 3 of the earlier result.
    ASSERT_EQ(rs->ExecuteSql("SELECT notes FROM items WHERE id = 1"), 1) << rs->GetValue();
    EXPECT_EQ(Variable(*rs, "numcolumns"), "1");
    EXPECT_EQ(Variable(*rs, "recordsetsize"), "1");
    EXPECT_EQ(Variable(*rs, "notes"), "first");
    // name belonged only to the earlier result, so it is now unknown.
    EXPECT_EQ(rs->GetVariable("name"), 0);
    EXPECT_EQ(rs->GetValue(), "ERROR 55- ?name? is not a recognized variable name.");
}

TEST_P(OdbcRecordsetTest, ReturnsLongValuesWholeOrRefusesThem) {
    struct Case {
        const char* what;
        int kilobytes;  // odbccolsize
        bool binary;
        int bytes;
        bool whole;  // else ERROR 18
    };
    // odbccolsize is in kilobytes and a value may take the limit minus 10 bytes. With 4 KB, text
    // of 4086 bytes comes back whole and 4087 is refused. Binary counts its hex, so 2043 bytes
    // (4086 characters) pass and 2044 do not. A setting of 0 acts as 1 KB, where 1014 bytes pass
    // and 1020 do not.
    const Case cases[] = {
        {"text beyond its declared size", 4, false, 3000, true},
        {"text of limit - 10", 4, false, 4096 - 10, true},
        {"text of limit - 9", 4, false, 4096 - 9, false},
        {"text beyond the limit", 4, false, 10000, false},
        {"text of 1020 bytes, limit 1 KB", 1, false, 1020, false},
        {"limit 0 reads as 1 KB", 0, false, 1014, true},
        {"text past the driver's display size", 64, false, 20000, true},
        {"binary beyond its declared size", 4, true, 1500, true},
        {"binary, hex of limit - 10", 4, true, (4096 - 10) / 2, true},
        {"binary, hex beyond limit - 10", 4, true, (4096 - 10) / 2 + 1, false},
        {"binary beyond half the limit", 4, true, 3000, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before Open because the limit is read at each execution. Each case inserts a row
        // under a new id, so earlier cases' rows never match its select.
        m_settings.Set(project_key::odbccolsize, c.kilobytes);
        const std::string bytes = c.binary ? BinaryData(c.bytes) : TextData(c.bytes);
        const std::string value = c.binary ? BinaryLiteral(Backend(), bytes) : "'" + bytes + "'";
        ++id;
        Run("INSERT INTO texts (id, " + std::string(c.binary ? "bin" : "body") + ") VALUES (" +
            std::to_string(id) + ", " + value + ")");

        auto rs = Open("SELECT id, " + std::string(c.binary ? "bin" : "body") +
                       " FROM texts WHERE id = " + std::to_string(id));
        const std::string expected = c.binary ? Hex(bytes) : bytes;
        EXPECT_EQ(rs->GetColumn(2), c.whole ? 1 : 0);
        if (c.whole) {
            EXPECT_TRUE(rs->GetValue() == expected) << rs->GetValue().substr(0, 100) << "...";
            EXPECT_EQ(rs->GetLength(), static_cast<int>(expected.size()));
        } else {
            EXPECT_EQ(rs->GetValue(), kError18);
        }
        // A refused column does not spoil the row: the other column still reads normally.
        EXPECT_EQ(Variable(*rs, "id"), std::to_string(id));
    }
}

TEST_P(OdbcRecordsetTest, GrowsColumnsWhileWalkingUnlessTheCursorLibraryServesThem) {
    // Row 2 is longer than the first buffers: text beyond its declared or display size, binary
    // beyond its declared size (a BYTEA column gets the whole limit at once).
    const std::string longText(10000, 'L');
    const std::string longBinary(2000, '\xEE');
    // On PostgreSQL a BYTEA column gets the whole limit at its first bind, so its long value is
    // whole even where buffers cannot grow.
    const bool binaryGrows = Backend() == DatabaseBackend::kSqlite;
    Run("INSERT INTO texts VALUES (1, 'short', " + BinaryLiteral(Backend(), "\x01") + ")");
    Run("INSERT INTO texts VALUES (2, '" + longText + "', " + BinaryLiteral(Backend(), longBinary) +
        ")");
    Run("INSERT INTO texts VALUES (3, 'tiny', NULL)");
    // 16 KB holds the 10000-byte text and the 4000 characters of hex for the 2000 bytes, so row 2
    // can only fail from a buffer that could not grow, never from the limit.
    m_settings.Set(project_key::odbccolsize, 16);

    struct Row {
        int id;
        std::string body;
        std::string bin;
    };
    const Row rows[] = {{1, "short", "01"}, {2, longText, Hex(longBinary)}, {3, "tiny", ""}};
    // 0 selects the ODBC cursor library, where columns keep the buffers of their first bind. 1 and
    // 2 let them grow.
    for (int cursorLibrary : {0, 1, 2}) {
        SCOPED_TRACE("odbccursorlib " + std::to_string(cursorLibrary));
        // The cursor library serves rows from a cache of the first buffers: no growing there,
        // so a longer value is refused, never cut.
        const bool canGrow = cursorLibrary != 0;
        m_settings.Set(project_key::odbccursorlib, cursorLibrary);
        auto rs = Open("SELECT id, body, bin FROM texts ORDER BY id");
        EXPECT_EQ(Variable(*rs, "recordsetsize"), "3");
        // Forward (the long row grows the buffers), then back to the rows before and after.
        const int order[] = {1, 2, 3, 1, 2};
        for (std::size_t step = 0; step < std::size(order); ++step) {
            const Row& row = rows[order[step] - 1];
            SCOPED_TRACE("row " + std::to_string(row.id));
            if (step > 0) {
                const int result = step < 3 ? rs->FetchNext() : rs->FetchRow(row.id);
                ASSERT_EQ(result, 1) << rs->GetValue();
            }
            EXPECT_EQ(Variable(*rs, "id"), std::to_string(row.id));
            const bool longRow = row.id == 2;
            const struct {
                const char* column;
                const std::string& value;
                bool whole;
            } cells[] = {{"body", row.body, !longRow || canGrow},
                         {"bin", row.bin, !longRow || canGrow || !binaryGrows}};
            for (const auto& cell : cells) {
                SCOPED_TRACE(cell.column);
                EXPECT_EQ(rs->GetVariable(cell.column), cell.whole ? 1 : 0);
                EXPECT_EQ(rs->GetValue(), cell.whole ? cell.value : kError18);
            }
        }
    }
}

// Failures before any statement exists: each case must give ERROR 1 with the reason, leave the
// recordset not ready, and make a later ExecuteSql fail too.
TEST(OdbcRecordset, ReportsConnectionFailures) {
    ScopedSettings settings;
    ASSERT_TRUE(fixtures::OdbcEnvironment::Install().Ok());
    struct Case {
        const char* what;
        std::string connectionString;
        std::string detail;
    };
    const Case cases[] = {
        {"driver that does not exist", "Driver=NoSuchDriver;Database=x", "NoSuchDriver"},
        {"data source that does not exist", "DSN=NoSuchSource", "Data source name not found"},
        {"longer than 1023 bytes", "Driver=SQLite3;Database=" + std::string(1000, 'd'),
         "longer than 1023"},
        {"zero byte", std::string("Driver=SQLite3;Database=a\0b", 27), "zero byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COdbcRecordset rs;
        EXPECT_EQ(rs.Connect(c.connectionString), 0);
        const std::string message(rs.GetValue());
        EXPECT_EQ(message.rfind("ERROR 1- ", 0), 0u) << message;
        EXPECT_NE(message.find(c.detail), std::string::npos) << message;
        EXPECT_EQ(rs.IsReady(), 0);
        EXPECT_EQ(rs.ExecuteSql("SELECT 1"), 0);
        EXPECT_EQ(rs.GetValue().rfind("ERROR 1- ", 0), 0u) << rs.GetValue();
    }
}

TEST(OdbcRecordset, AnswersEveryRequestBeforeConnecting) {
    ScopedSettings settings;
    COdbcRecordset rs;
    // A never-connected recordset answers ExecuteSql, the fetches and GetVariable with this
    // diagnostic without a record. GetColumn gives ERROR 3 because there are no columns.
    const std::string noRecord = "ERROR 1- ODBC error without diagnostic record (return code -2)";
    EXPECT_EQ(rs.IsReady(), 0);
    EXPECT_EQ(rs.GetRowNumber(), 0);
    EXPECT_EQ(rs.ExecuteSql("SELECT 1"), 0);
    EXPECT_EQ(rs.GetValue(), noRecord);
    EXPECT_EQ(rs.FetchNext(), 0);
    EXPECT_EQ(rs.GetValue(), noRecord);
    EXPECT_EQ(rs.FetchRow(1), 0);
    EXPECT_EQ(rs.GetVariable("rownumber"), 0);
    EXPECT_EQ(rs.GetValue(), noRecord);
    EXPECT_EQ(rs.GetColumn(1), 0);
    EXPECT_EQ(rs.GetValue(), kError3);
}

// A fetch that fails after rows were read: the server ends the session while psqlODBC still has
// rows to fetch from it (declare/fetch mode, two rows at a time). SQLite reads a result whole at
// execution, so it cannot fail there.
TEST(OdbcRecordset, FailedFetchLeavesNoRowAvailable) {
    ScopedSettings settings;
    fixtures::PostgresCluster& cluster = fixtures::PostgresCluster::Shared();
    if (!cluster.IsRunning()) GTEST_SKIP() << cluster.FailureReason();
    std::string error;
    const std::string db = cluster.CreateDatabase(
        "CREATE TABLE t (a INTEGER); INSERT INTO t SELECT generate_series(1, 10);", &error);
    ASSERT_FALSE(db.empty()) << error;
    COdbcRecordset rs;
    // Declare/fetch with Fetch=2 makes the driver ask the server for rows two at a time.
    ASSERT_EQ(rs.Connect(cluster.ConnectionString(db) + ";UseDeclareFetch=1;Fetch=2"), 1)
        << rs.GetValue();
    // Execution reads the first batch (rows 1 and 2) and stands on row 1. This FetchNext moves to
    // row 2, still from that batch, so the next fetch must go to the server.
    ASSERT_EQ(rs.ExecuteSql("SELECT a FROM t ORDER BY a"), 1) << rs.GetValue();
    ASSERT_EQ(rs.FetchNext(), 1) << rs.GetValue();
    ASSERT_EQ(rs.IsRowAvailable(), 1);

    // The DO block is one transaction, and pg_stat_activity is a snapshot that lasts until it is
    // cleared: without the clear, a backend still ending at the first look is waited for forever.
    ASSERT_TRUE(
        cluster.RunSql("postgres",
                       "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE datname = '" +
                           db +
                           "';"
                           "DO $$ BEGIN WHILE EXISTS (SELECT 1 FROM pg_stat_activity "
                           "WHERE datname = '" +
                           db +
                           "') LOOP PERFORM pg_sleep(0.01); PERFORM pg_stat_clear_snapshot(); "
                           "END LOOP; END $$;",
                       &error))
        << error;
    // Row 3 needs the server, whose session was ended above, so the fetch fails with a driver
    // diagnostic. The row number still becomes 3.
    EXPECT_EQ(rs.FetchNext(), 0);
    EXPECT_EQ(rs.GetValue().rfind("ERROR 1- ", 0), 0u) << rs.GetValue();
    EXPECT_EQ(rs.IsRowAvailable(), 0);
    EXPECT_EQ(rs.GetRowNumber(), 3);
}

}  // namespace

// Another writer's lock: quarn makes the SQLite driver's connect or statement again after each
// short wait of the driver, so the statement still waits until the lock is freed, and fails only
// once the connection's own time-out (of its connection string or its DSN) has passed.
TEST(OdbcRecordset, WaitsForAnotherWritersLockUntilTheConnectionsTimeOut) {
    using fixtures::SqliteWriteLock;
    using Kind = SqliteWriteLock::Kind;
    ScopedSettings settings;
    const fixtures::OdbcEnvironment& environment = fixtures::OdbcEnvironment::Install();
    ASSERT_TRUE(environment.Ok()) << environment.Error();
    fixtures::SqliteDatabase database(
        "CREATE TABLE item (n INTEGER); INSERT INTO item VALUES (1);");
    ASSERT_TRUE(database.Ok()) << database.Error();
    {
        // Appends a DSN naming the same database, so the last case takes its time-out from the DSN
        // and not from the connection string.
        std::ofstream dsns(environment.Dir() + "/odbc.ini", std::ios::app);
        dsns << "[lock_wait]\nDriver=" << fixtures::kSqliteDriver
             << "\nDatabase=" << database.Path() << "\nTimeout=600\n";
    }
    struct Case {
        const char* what;
        Kind lock;
        std::string connectionString;
        std::string statement;
        bool freed;  // the lock is freed while the statement waits, else held throughout
    };
    // A reserved lock in SQLite still lets readers in but blocks other writers, so the write cases
    // hold a reserved lock and the read cases an exclusive one.
    const Case cases[] = {
        {"read, lock freed", Kind::kExclusive, database.ConnectionString(), "SELECT n FROM item",
         true},
        {"write, lock freed", Kind::kReserved, database.ConnectionString(),
         "INSERT INTO item VALUES (2)", true},
        {"read, the string's time-out", Kind::kExclusive,
         database.ConnectionString() + ";Timeout=600", "SELECT n FROM item", false},
        {"write, the DSN's time-out", Kind::kReserved, "DSN=lock_wait",
         "INSERT INTO item VALUES (2)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lock holder keeps its own descriptor on the file, so a second one shows that the
        // recordset has opened it.
        auto lock = std::make_unique<SqliteWriteLock>(database.Path(), c.lock);
        ASSERT_EQ(lock->Error(), "");
        std::thread freeing;
        if (c.freed) {
            freeing = std::thread([&] {
                // The statement opened the file and waits; held well beyond one wait of the
                // driver, so only waiting again lets it see the lock freed.
                const std::string fd = "/proc/self/fd";
                const auto opened = [&] {
                    int count = 0;
                    std::error_code error;
                    for (const auto& entry : std::filesystem::directory_iterator(fd, error)) {
                        std::error_code unreadable;
                        if (std::filesystem::read_symlink(entry.path(), unreadable) ==
                            std::filesystem::weakly_canonical(database.Path()))
                            ++count;
                    }
                    return count > 1;
                };
                // Spins until the recordset's connection has the database file open, so that the
                // release happens while the statement is already waiting.
                while (!opened()) {
                }
                // Four of the driver's short waits, so the statement has waited several times
                // before it can see the lock freed.
                std::this_thread::sleep_for(SqliteLockWait::kTry * 4);
                lock.reset();
            });
        }
        COdbcRecordset rs;
        // Only the SELECT cases ask for a result set. The others are executed without one.
        const bool withRows = c.statement.starts_with("SELECT");
        // With && the statement is not run when Connect fails, and the connect's message is then
        // the one checked.
        const int executed =
            rs.Connect(c.connectionString) && rs.ExecuteSql(c.statement, withRows) ? 1 : 0;
        // Joined before the checks, so that in the freed cases the lock is certainly gone and the
        // thread no longer uses the lock or the database.
        if (freeing.joinable()) freeing.join();
        EXPECT_EQ(executed, c.freed ? 1 : 0) << rs.GetValue();
        if (!c.freed) {
            // When the lock is held throughout, the statement must fail with SQLite's locked
            // message once the connection's time-out has passed.
            EXPECT_NE(rs.GetValue().find("database is locked"), std::string::npos) << rs.GetValue();
        }
    }
}
