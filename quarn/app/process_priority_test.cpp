// The key priority as nice values, and the real quarn program started from a niced shell: normal
// keeps the nice value it was started with, idle raises it to 19, and a refused high priority is
// said on standard error and in the event log, never among the job's lines.

#include "quarn/app/process_priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/program_process.h"
#include "tests/fixtures/run_command.h"
#include "tests/fixtures/spawn_program.h"
#include "tests/fixtures/temp_dir.h"

namespace {

// Traced: class 0 from 10 gives min(-10, 10) = -10, and from -15 stays -15; class 1 echoes the
// start; class 2 is 19 from any start; 3 and -1 give no value.
TEST(ProcessPriority, NiceValuesFollowTheNiceValueTheProgramStartedAt) {
    const struct {
        int priorityClass;
        int startNice;
        std::optional<int> nice;
    } kCases[] = {
        {0, 0, -10},           {0, 10, -10},          {0, -15, -15}, {1, 0, 0},
        {1, 10, 10},           {1, -5, -5},           {2, 0, 19},    {2, 10, 19},
        {3, 10, std::nullopt}, {-1, 0, std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.priorityClass) + " at nice " + std::to_string(c.startNice));
        EXPECT_EQ(NiceForPriorityClass(c.priorityClass, c.startNice), c.nice);
    }
}

// Reads the nice value of the calling thread alone, since each thread keeps its own.
int ThreadNice() {
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

// On a thread of its own, which takes this one's nice value and gives nothing back.
TEST(ProcessPriority, NormalLeavesTheThreadAsItIsAndIdleRaisesIt) {
    std::thread([] {
        const int start = ThreadNice();
        std::string message;
        // Class 1 targets StartNice, the main thread's value at startup; this thread inherited the
        // same value, so nothing changes.
        EXPECT_EQ(SetProcessPriorityClass(1, &message), 1) << message;
        EXPECT_EQ(ThreadNice(), start);
        // 7 is no class: success, and the nice value stays.
        EXPECT_EQ(SetProcessPriorityClass(7, &message), 1);
        EXPECT_EQ(ThreadNice(), start);
        // Raising a nice value needs no privilege, so idle succeeds even where high would be
        // refused.
        EXPECT_EQ(SetProcessPriorityClass(2, &message), 1) << message;
        EXPECT_EQ(ThreadNice(), kIdleNice);
        // message is written only on a refusal, so it stays empty through all three calls.
        EXPECT_EQ(message, "");
    }).join();
}

// True when the command exits with status 0; its output is discarded.
bool Runs(const std::vector<std::string>& argv) {
    std::string output;
    return fixtures::RunCommand(argv, &output) == 0;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The real quarn run as `nice -n 10 quarn Script1.scp`, without the privilege to lower a nice
// value (root drops it through setpriv). The script writes the nice value of quarn's main thread.
class NicedProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok()) << m_dir.Error();
        ASSERT_TRUE(m_runtime.Ok()) << m_runtime.Error();
        // As root, CAP_SYS_NICE would allow lowering, so setpriv drops it from the bounding and
        // inheritable sets; "true" checks that setpriv works here.
        if (::geteuid() == 0) {
            m_prefix = {"/usr/bin/setpriv", "--bounding-set=-sys_nice", "--inh-caps=-sys_nice"};
            if (!Runs({m_prefix[0], m_prefix[1], m_prefix[2], "true"}))
                GTEST_SKIP() << "setpriv cannot drop the privilege to lower nice values";
        } else {
            // An RLIMIT_NICE of n allows nice values down to 20 - n, so a limit above 10 would
            // allow going below the nice 10 that quarn starts at.
            rlimit limit{};
            if (::getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur > 10)
                GTEST_SKIP() << "RLIMIT_NICE lets this user lower nice values";
        }
        std::string error;
        ASSERT_TRUE(fixtures::InstallProgram(QUARN_BINARY, m_dir.File("quarn"), &error)) << error;
        std::filesystem::create_directories(m_dir.File("projects/default/html"));
        // Field 19 of /proc/PID/stat is the nice value; $PPID is quarn, the parent of the shell
        // that exec runs.
        std::ofstream(m_dir.File("projects/default/Script1.scp"))
            << "&exec(\"cut -d' ' -f19 /proc/$PPID/stat > nice.txt\")\n";
    }

    // The job's lines; `status` its exit status.
    std::vector<std::string> Run(int priority, int& status) {
        // Rewritten for each run with CRLF lines; logen=1 makes a refusal reach the event log as
        // well.
        std::ofstream(m_dir.File("Quarn.ini"))
            << "[global]\r\npriority=" << priority << "\r\nlogen=1\r\n";
        // The command is the prefix (empty, or the setpriv arguments) followed by nice; its first
        // word becomes the program and the rest its arguments.
        std::vector<std::string> args = m_prefix;
        args.insert(args.end(), {"/usr/bin/nice", "-n", "10", m_dir.File("quarn"), "Script1.scp"});
        const std::string program = args.front();
        args.erase(args.begin());
        fixtures::ProgramProcess quarn;
        const std::string started =
            quarn.Start(program, args, m_dir.File("projects/default"),
                        fixtures::QuarnRunEnvironment({"TZ=UTC", "LC_ALL=C", "HOME=" + m_dir.Path(),
                                                       "XDG_RUNTIME_DIR=" + m_runtime.Path()}),
                        m_runtime.File("stderr"));
        EXPECT_EQ(started, "");
        std::vector<std::string> lines;
        // Waits at most 60 seconds for quarn to exit and collects the job's lines.
        status =
            quarn.Finish(lines, fixtures::ProgramProcess::Clock::now() + std::chrono::seconds(60));
        return lines;
    }

    // What `nice -n 10` gives, whatever nice value this test runs at.
    static int StartedAt() { return std::min(ThreadNice() + 10, kIdleNice); }
    std::string Nice() const { return FileText(m_dir.File("projects/default/nice.txt")); }
    std::string Errors() const { return FileText(m_runtime.File("stderr")); }
    std::string EventLog() const { return FileText(m_dir.File("logfile.txt")); }

    fixtures::TempDir m_dir{"quarn_niced"};
    fixtures::TempDir m_runtime{"quarn_niced_run"};
    std::vector<std::string> m_prefix;
};

// Exactly these two lines: a refusal printed among them would make the comparison fail.
const std::vector<std::string> kJobLines = {"Running script file \"Script1.scp\"",
                                            "Script execution complete."};

TEST_F(NicedProgramTest, NormalAndIdleRunWithoutAWord) {
    const struct {
        int priority;
        int nice;
    } kCases[] = {{1, StartedAt()}, {2, kIdleNice}};
    for (const auto& c : kCases) {
        SCOPED_TRACE("priority " + std::to_string(c.priority));
        int status = -1;
        EXPECT_EQ(Run(c.priority, status), kJobLines);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Nice(), std::to_string(c.nice) + "\n");
        EXPECT_EQ(Errors(), "");
        // A log may exist, but nothing in it may mention priority.
        EXPECT_EQ(EventLog().find("priority"), std::string::npos) << EventLog();
    }
}

TEST_F(NicedProgramTest, ARefusedHighPriorityIsSaidOnceApartFromTheJob) {
    int status = -1;
    EXPECT_EQ(Run(0, status), kJobLines);
    EXPECT_EQ(status, 0);
    const std::string start = std::to_string(StartedAt());
    EXPECT_EQ(Nice(), start + "\n");
    // Traced: target -10, current value e.g. 10, and the strerror text for EPERM under LC_ALL=C.
    const std::string refusal = "Unable to set the process priority to nice -10 (it stays at " +
                                start + "): Permission denied";
    EXPECT_EQ(Errors(), "quarn: " + refusal + "\n");
    const std::string log = EventLog();
    // In the event log the line carries the project name "<default> " in front and ends in CRLF.
    EXPECT_NE(log.find("<default> " + refusal + "\r\n"), std::string::npos) << log;
    // The first and the last match coincide only when the text appears once.
    EXPECT_EQ(log.find(refusal), log.rfind(refusal)) << "said once: " << log;
}

}  // namespace
