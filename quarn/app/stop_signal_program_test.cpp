// The real quarn program running a script from its command line ends soon after SIGTERM, also
// while the script waits on the database; and the fuzzed statement that the driver would read for
// minutes, deaf to any signal, is refused at once.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/nested_text.h"
#include "tests/fixtures/program_process.h"
#include "tests/fixtures/quarn_program_dir.h"
#include "tests/fixtures/running_statement.h"
#include "tests/fixtures/sqlite_database.h"

namespace {

using Clock = fixtures::ProgramProcess::Clock;

// Generous: the program ends within about a second of the signal.
constexpr auto kEndsAfterSignal = std::chrono::seconds(10);
// Generous: the job reaches the statement within a second of starting.
constexpr auto kStatementStarts = std::chrono::seconds(30);

TEST(StopSignalProgram, SigtermEndsAJobWaitingOnTheDatabase) {
    fixtures::QuarnProgramDir program(QUARN_BINARY);
    ASSERT_TRUE(program.Ok()) << program.Error();
    fixtures::SqliteDatabase database(
        "CREATE TABLE item (n INTEGER);"
        "INSERT INTO item VALUES (1);");
    ASSERT_TRUE(database.Ok()) << database.Error();
    const std::string open = "&datasource(\"" + database.ConnectionString() + "\")\r\n";
    struct Case {
        const char* name;
        std::string statement;
        bool signal;
        std::string outcome;  // a line of the output
    };
    const std::vector<Case> cases = {
        {"the fuzzed statement, 1,250 blocks deep",
         "UPDATE item SET n " + fixtures::NestedText("&if(1){", "x", "}", 1250), false,
         "ERROR 1- escape braces nested more than 8 deep"},
        // It writes, so that the database shows it running.
        {"a statement that never ends",
         "UPDATE item SET n = (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
         "SELECT count(*) FROM c)",
         true, "Script execution terminated by user."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = open + "&sqlnr(\"" + c.statement + "\")\r\n";
        for (int i = 0; i < 20; ++i)
            script += "&datawrite(\"y.bin\", \"abc\")\r\n";
        std::ofstream(program.Project("stop.scp"), std::ios::binary) << script;

        fixtures::ProgramProcess quarn;
        ASSERT_EQ(program.StartScript("stop.scp", quarn), "");
        std::string line;
        ASSERT_TRUE(quarn.ReadLine(line, Clock::now() + std::chrono::seconds(60)));
        EXPECT_EQ(line, "Running script file \"stop.scp\"");
        if (c.signal) {
            // Sent also without the sign, so that the program ends.
            EXPECT_EQ(fixtures::WaitUntilSqliteWriteRuns(database.Path(),
                                                         Clock::now() + kStatementStarts),
                      "");
            quarn.Signal(SIGTERM);
        }
        std::vector<std::string> lines;
        // A failed job ends the program with 1.
        EXPECT_EQ(quarn.Finish(lines, Clock::now() + kEndsAfterSignal), 1) << "still running";
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.outcome), lines.end())
            << testing::PrintToString(lines);
    }
}

}  // namespace
