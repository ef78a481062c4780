// Every wait of a job ends soon after Cancel (in process, through the task thread) and after
// SIGTERM (the real quarn program): a sleep, an exec'd command, each network client waiting on a
// server that has gone silent, SQL waiting for a database another writer holds, a publish's
// closing command, the external parser. Each ends within
// about 100 ms of the cancel; the deadline below is generous for slow machines.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/app/app_test_support.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "tests/fixtures/program_process.h"
#include "tests/fixtures/quarn_program_dir.h"
#include "tests/fixtures/scripted_ftp_server.h"
#include "tests/fixtures/sqlite_database.h"

namespace {

using Clock = std::chrono::steady_clock;
using fixtures::ScriptedFtpServer;
using LockKind = fixtures::SqliteWriteLock::Kind;

constexpr std::string_view kProject = "default";
constexpr std::string_view kCancelled = "Script execution terminated by user.";
// The job reaches its wait within a second of starting.
constexpr auto kEntersWait = std::chrono::seconds(30);
// Generous: a wait ends within about 100 ms of the cancel.
constexpr auto kEndsAfterCancel = std::chrono::seconds(10);

// One wait. The job posts the status line `sign` just before it; WaitUntilEntered tells when
// the job is inside it.
struct WaitCase {
    const char* name;
    // Lines a silent peer plays before it stops answering; null: no peer.
    std::function<void(ScriptedFtpServer&)> peer{};
    // The script's call that waits; PORT stands for the peer's port, CONN for the connection
    // string of a database holding the table item.
    std::string call{};
    // How another writer holds that database while the call runs; none: no database.
    std::optional<LockKind> lock = std::nullopt;
    // The job: a publish whose script is the one above, else a run of that script.
    bool publish = false;
    // The project's keys in the settings file, CR LF lines.
    std::string projectKeys{};
    // The status line just before the wait.
    const char* sign = "waiting";
};

// A command whose process id tells that it runs and whether it outlived the job.
const std::string kCommand = "echo $$ > child.pid; exec sleep 30";

const std::vector<WaitCase>& Cases() {
    static const std::vector<WaitCase> cases = {
        {"sleep", nullptr, "&sleep(100000)"},
        {"sleep(1e308)", nullptr, "&sleep(1e308)"},
        {"exec", nullptr, "&exec(\"" + kCommand + "\")"},
        {"FTP logon to a server that never greets", [](ScriptedFtpServer&) {},
         "&ftpsession(\"127.0.0.1\",\"u\",\"p\",\"\",PORT){}"},
        {"FTP DELE never answered",
         [](ScriptedFtpServer& s) {
             s.Reply("220 Ready.").Expect("USER u").Reply("331 Password.").Expect("PASS p");
             s.Reply("230 In.").Expect("DELE f");
         },
         "&ftpsession(\"127.0.0.1\",\"u\",\"p\",\"\",PORT){&ftpdel(\"f\")}"},
        {"FTP download whose data never comes",
         [](ScriptedFtpServer& s) {
             s.Reply("220 Ready.").Expect("USER u").Reply("331 Password.").Expect("PASS p");
             s.Reply("230 In.").Expect("TYPE I").Reply("200 Binary.").ExpectPort();
             s.Expect("RETR f").Reply("150 Opening.").ConnectData();
         },
         "&ftpsession(\"127.0.0.1\",\"u\",\"p\",\"\",PORT){&ftpget(\"f\",\"f\")}"},
        {"HTTP response never sent", [](ScriptedFtpServer& s) { s.Expect("GET /a HTTP/1.0"); },
         "&defvar(?h?)&defvar(?b?)&http(?h?,?b?,\"127.0.0.1/a\",\"GET\",PORT)"},
        {"POP3 greeting never sent", [](ScriptedFtpServer&) {},
         "&getmails(\"127.0.0.1\",\"u\",\"p\",0,PORT){x}"},
        {"SMTP greeting never sent", [](ScriptedFtpServer&) {},
         "&sendmail(\"127.0.0.1\",\"a@example.test\",\"b@example.test\",formatnone,PORT)"
         "{HEADER:\r\nSubject: s\r\nBODY:\r\nb\r\n}"},
        // The driver waits inside its connect, where it reads the schema.
        {"SQL on a database another writer holds", nullptr,
         "&datasource(\"CONN\")&sql(\"SELECT n FROM item\"){x}", LockKind::kExclusive},
        // Connected and reading, the statement waits to write.
        {"SQL write waiting for another writer", nullptr,
         "&datasource(\"CONN\")&sqlnr(\"INSERT INTO item VALUES (2)\")", LockKind::kReserved},
        {.name = "publish's closing command",
         .publish = true,
         .projectKeys = "execcheck=1\r\nexecname=" + kCommand + "\r\n"},
        // The parser is given the script's path after the command.
        {.name = "external parser",
         .projectKeys = "useexternalscript=1\r\nscriptexec=" + kCommand + "; :\r\n",
         .sign = "Running script file \"wait.scp\""},
    };
    return cases;
}

// How many descriptors of process `pid` have the file at `path` open.
int OpenCount(pid_t pid, const std::string& path) {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    int count = 0;
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(fd.path(), unreadable) == file) ++count;
    }
    return count;
}

// A case's peer and script, set up in `dir` (the project directory the job runs in).
class WaitSetUp {
public:
    WaitSetUp(const WaitCase& c, std::string dir) : m_case(c), m_dir(std::move(dir)) {}

    // The script, or "" with a test failure when the peer cannot start.
    std::string Script() {
        std::string call = m_case.call;
        if (m_case.peer) {
            // Every step, also the last Expect, has run once the client waits.
            m_case.peer(m_peer);
            m_peer.Call([] {});
            if (!m_peer.Start()) {
                ADD_FAILURE() << m_peer.Failure();
                return "";
            }
            call.replace(call.find("PORT"), 4, std::to_string(m_peer.Port()));
        }
        if (m_case.lock) {
            m_database =
                std::make_unique<fixtures::SqliteDatabase>("CREATE TABLE item (n INTEGER)");
            if (!m_database->Ok()) {
                ADD_FAILURE() << m_database->Error();
                return "";
            }
            m_lock = std::make_unique<fixtures::SqliteWriteLock>(m_database->Path(), *m_case.lock);
            if (!m_lock->Error().empty()) {
                ADD_FAILURE() << m_lock->Error();
                return "";
            }
            call.replace(call.find("CONN"), 4, m_database->ConnectionString());
        }
        // A publish's script only leads to the command.
        if (IsPublish()) return "&print(\"waiting\")";
        return "&print(\"waiting\")" + call + "&print(\"after\")";
    }

    // The settings file: the project and its keys; a publish runs wait.scp first.
    std::string Settings() const {
        std::string text = "[global]\r\nprofile0=default\r\n[default]\r\n";
        if (m_case.publish) text += "scriptfilename=wait.scp\r\n";
        return text + m_case.projectKeys;
    }
    bool IsPublish() const { return m_case.publish; }
    const char* Sign() const { return m_case.sign; }

    // Returns once the job, run by process `pid`, is inside its wait (the "waiting" line came
    // before).
    void WaitUntilEntered(pid_t pid) {
        if (m_case.peer) {
            EXPECT_TRUE(m_peer.WaitDone(kEntersWait)) << m_peer.Failure();
            return;
        }
        const auto deadline = Clock::now() + kEntersWait;
        if (m_database) {
            // The driver opened the file (the lock's holder has it open too when it is this
            // process): from there on the job waits for the lock.
            const int held = pid == ::getpid() ? 1 : 0;
            while (OpenCount(pid, m_database->Path()) <= held && Clock::now() < deadline) {
            }
            EXPECT_GT(OpenCount(pid, m_database->Path()), held) << "the database was never opened";
            return;
        }
        if (!IsExec()) return;
        while (m_childPid <= 0 && Clock::now() < deadline) {
            std::ifstream in(m_dir + "/child.pid");
            std::string line;
            if (std::getline(in, line) && !in.eof()) m_childPid = std::stoi(line);
        }
        EXPECT_GT(m_childPid, 0) << "the command never started";
    }

    // After the job: what it started has ended too.
    void ExpectNothingLeft() const {
        if (m_childPid <= 0) return;
        EXPECT_EQ(::kill(m_childPid, 0), -1) << "the exec'd command outlived the job";
        EXPECT_EQ(errno, ESRCH);
    }

private:
    bool IsExec() const {
        return m_case.call.starts_with("&exec") ||
               m_case.projectKeys.find("child.pid") != std::string::npos;
    }

    const WaitCase& m_case;
    std::string m_dir;
    ScriptedFtpServer m_peer;
    std::unique_ptr<fixtures::SqliteDatabase> m_database;
    std::unique_ptr<fixtures::SqliteWriteLock> m_lock;
    pid_t m_childPid = 0;
};

void Report(const char* how, const char* name, Clock::duration took) {
    std::cout << how << " ended \"" << name << "\" in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

// Cancel: a task thread runs the job, and the test, standing in for the main window, raises the
// cancel flag as the Cancel command does.
class TaskThreadCancelWaitsTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        WriteSettings("[global]\r\nprofile0=default\r\n");
        MakeProject(kProject);
        ASSERT_EQ(::chdir(ProjectDir(kProject).c_str()), 0);
        g_strProject.Set(std::string(kProject));
        g_szProjectDir.Set(ProjectDir(kProject));
    }
};

TEST_F(TaskThreadCancelWaitsTest, CancelEndsEveryWait) {
    for (const WaitCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        WaitSetUp setUp(c, ProjectDir(kProject));
        const std::string script = setUp.Script();
        ASSERT_FALSE(script.empty());
        PutFile(ProjectDir(kProject) + "/wait.scp", script);
        WriteSettings(setUp.Settings());
        Clock::time_point cancelled{};
        TaskThreadHarness tasks;
        const TaskJob job = setUp.IsPublish()
                                ? TaskJob{TASK_PUBLISH, 0, "", kNoRequester}
                                : TaskJob{TASK_RUN_SCRIPT, 0, "wait.scp", kNoRequester};
        const std::vector<std::string> events = tasks.Run({job}, [&](const std::string& line) {
            if (line != setUp.Sign()) return;
            setUp.WaitUntilEntered(::getpid());
            cancelled = Clock::now();
            g_bCancelRequested = true;
        });
        const Clock::duration took = Clock::now() - cancelled;
        Report("Cancel", c.name, took);
        EXPECT_LT(took, kEndsAfterCancel);
        EXPECT_EQ(events.back(), kCancelled) << testing::PrintToString(events);
        EXPECT_EQ(std::count(events.begin(), events.end(), "after"), 0);
        setUp.ExpectNothingLeft();
        ClearCancelRequest();
    }
}

TEST(StopSignalWaitsProgram, SigtermEndsEveryWait) {
    fixtures::QuarnProgramDir program(QUARN_BINARY);
    ASSERT_TRUE(program.Ok()) << program.Error();
    for (const WaitCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        WaitSetUp setUp(c, program.Project(""));
        const std::string script = setUp.Script();
        ASSERT_FALSE(script.empty());
        std::ofstream(program.Project("wait.scp"), std::ios::binary) << script;
        std::ofstream(program.Path() + "/Quarn.ini", std::ios::binary) << setUp.Settings();

        fixtures::ProgramProcess quarn;
        ASSERT_EQ(program.StartScript(setUp.IsPublish() ? "/p" : "wait.scp", quarn), "");
        std::string line;
        while (line != setUp.Sign() && quarn.ReadLine(line, Clock::now() + kEntersWait)) {
        }
        ASSERT_EQ(line, setUp.Sign());
        setUp.WaitUntilEntered(quarn.Pid());
        const Clock::time_point signalled = Clock::now();
        quarn.Signal(SIGTERM);
        std::vector<std::string> lines;
        // A failed job ends the program with 1.
        EXPECT_EQ(quarn.Finish(lines, signalled + kEndsAfterCancel), 1) << "still running";
        Report("SIGTERM", c.name, Clock::now() - signalled);
        EXPECT_NE(std::find(lines.begin(), lines.end(), kCancelled), lines.end())
            << testing::PrintToString(lines);
        setUp.ExpectNothingLeft();
    }
}

}  // namespace
