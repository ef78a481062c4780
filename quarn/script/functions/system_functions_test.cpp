/*
 * Tests the system script functions by running small scripts through a real CScriptInterpreter in
 * a temporary ScriptTestProject, with a scripted prompter installed for the whole fixture. Run
 * writes the script, defines the preset variables, runs it at level 0 and reads back the result,
 * the final message and those variables. FakeMainWindow plays the main window on its own thread:
 * it takes each posted status line out of g_szStatusMailbox and records the view and the order of
 * events. EventLogTest pins the clock and the time zone so that log lines can be compared exactly.
 * Globals changed by a test, such as g_strProgramDir, the clock and TZ, are restored by the
 * fixtures' destructors.
 */
#include "quarn/script/functions/system_functions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "quarn/script/script_interpreter.h"
#include "quarn/script/testing/script_test_support.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "quarn/services/settings.h"

namespace {

using script_testing::ScriptTestProject;

// Expected final messages, compared whole against Outcome::message.
const std::string kComplete = "Script execution complete.";
const std::string kTerminated = "Script execution terminated by user.";
const std::string kError47 = "ERROR 47- syntax error in text string.";
const std::string kError48 = "ERROR 48- syntax error in variable name.";
const std::string kError54 = "ERROR 54- unrecognised variable name.";
const std::string kError68 = "ERROR 68- illegal number of arguments in function.";
const std::string kError93 = "ERROR 93- command line failed.";
const std::string kError99 = "ERROR 99- child script terminated with errors.";
// Marker for a variable that could not be read after the run, different from any value the tests
// set.
constexpr std::string_view kUndefined = "<undefined>";

// Stands in for the main window: a thread that takes each status line out of the mailbox and
// keeps the message-log view as the window would show it.
class FakeMainWindow {
public:
    // The pump thread starts in the initializer list. m_pump is the last member declared, so the
    // queue, the flag and both vectors are built before Pump runs.
    FakeMainWindow() : m_pump([this] { Pump(); }) {}
    // Stopping here joins the thread even when a test never calls Stop. A std::thread still
    // joinable at destruction would terminate the program.
    ~FakeMainWindow() { Stop(); }
    FakeMainWindow(const FakeMainWindow&) = delete;
    FakeMainWindow& operator=(const FakeMainWindow&) = delete;

    platform::MessageQueue* Queue() { return &m_queue; }

    // Handles what was posted so far and stops; read View and Events only after it.
    void Stop() {
        // Pump drains whatever is still queued after it sees the flag, so nothing posted before
        // Stop is lost.
        m_stop = true;
        if (m_pump.joinable()) m_pump.join();
    }
    // The lines the view shows.
    const std::vector<std::string>& View() const { return m_view; }
    // Every line and clear ("clear") in the order handled.
    const std::vector<std::string>& Events() const { return m_events; }

private:
    // Each wait lasts at most 10 ms, so the flag is noticed within about that time.
    void Pump() {
        platform::PostedMessage message;
        while (!m_stop) {
            if (m_queue.WaitTake(message, std::chrono::milliseconds(10))) Handle(message);
        }
        // Final drain after the stop request.
        while (m_queue.TryTake(message))
            Handle(message);
    }
    // A status-text message carries no text. The line is taken from the shared mailbox, which
    // frees it so that the next print can hand over its line. A clear empties the view and is
    // recorded as "clear" among the events.
    void Handle(const platform::PostedMessage& message) {
        if (message.message != WM_FRAMENOTIFY) return;
        if (message.wParam == FRAME_STATUS_TEXT) {
            std::string line = g_szStatusMailbox.Take();
            m_events.push_back(line);
            m_view.push_back(std::move(line));
        } else if (message.wParam == FRAME_CLEAR_VIEW) {
            m_events.push_back("clear");
            m_view.clear();
        }
    }

    platform::MessageQueue m_queue;
    std::atomic<bool> m_stop{false};
    std::vector<std::string> m_view;
    std::vector<std::string> m_events;
    // Kept last so that it starts after, and is joined before, the members Pump uses.
    std::thread m_pump;
};

// What a run left: the result, the final message and the variables asked for.
struct Outcome {
    // 1 for a run that succeeded and 0 for a failed one, as the tests read it.
    int result = 0;
    std::string message;
    std::map<std::string, std::string> vars;
};

struct Preset {
    std::string name;
    std::string value;
};

// A fixed time source, so that event-log timestamps are known in advance.
time_t FixedClock() {
    return 1767323045;  // 2026-01-02 03:04:05 UTC
}

class SystemFunctionsTest : public testing::Test {
protected:
    // The event log lives one directory above the project, which is the "../logfile.txt" that
    // EventLog reads. The program directory is pointed at the project's parent for that reason.
    SystemFunctionsTest() {
        m_oldProgramDir = g_strProgramDir;
        g_strProgramDir = std::filesystem::path(m_project.Dir()).parent_path().string();
    }
    ~SystemFunctionsTest() override { g_strProgramDir = m_oldProgramDir; }

    // Fails the test before any run if the temporary project could not be created.
    void SetUp() override { ASSERT_TRUE(m_project.Ok()) << m_project.Error(); }

    // Writes `script` and runs it with the variables `preset` defined beforehand, status lines
    // going to `window` (none when null).
    Outcome Run(std::string_view script, const std::vector<Preset>& preset = {},
                platform::MessageQueue* window = nullptr) {
        Outcome outcome;
        // If the script cannot be written, the default Outcome (result 0, empty message) is
        // returned, and the test's expectations fail.
        if (!m_project.WriteFile(ScriptTestProject::kScriptName, script)) return outcome;
        CScriptInterpreter interp(window);
        for (const Preset& var : preset) {
            // DefineVariable takes the bare name, while SetVariable takes the ?name? form that
            // scripts use.
            interp.DefineVariable(var.name);
            interp.SetVariable("?" + var.name + "?", var.value);
        }
        outcome.result = interp.RunScript(ScriptTestProject::kScriptName, 0);
        outcome.message = interp.m_strMessage;
        for (const Preset& var : preset) {
            outcome.vars[var.name] =
                interp.GetVariableValue(var.name, 0) ? interp.m_strValue : std::string(kUndefined);
        }
        return outcome;
    }

    std::string EventLog() const {
        return m_project.ReadFile("../logfile.txt").value_or(std::string(kUndefined));
    }

    ScriptTestProject m_project;
    // Declared before m_installPrompter, so it is built first and destroyed last. Tests that need
    // other answers install their own prompter in an inner scope.
    CScriptedPrompter m_prompter;
    CScopedPrompter m_installPrompter{m_prompter};
    std::string m_oldProgramDir;
};

// --- argument counts ---

TEST_F(SystemFunctionsTest, WrongArgumentCountsFail) {
    // For each function, one call has fewer arguments than its range allows and one has more.
    const std::vector<std::string> calls = {
        "&msgbox()",
        "&msgbox(?a?,\"t\",0,1)",
        "&input()",
        "&input(?a?,\"p\",1)",
        "&print(\"a\",\"b\")",
        "&cls(1)",
        "&log()",
        "&log(\"a\",\"b\")",
        "&exec()",
        "&exec(\"true\",1)",
        "&sleep()",
        "&sleep(1,2)",
        "&runscript()",
        "&runscript(\"a\",\"b\")",
        "&geterror()",
        "&geterror(?a?,0,1)",
    };
    for (const std::string& call : calls) {
        SCOPED_TRACE(call);
        const Outcome outcome = Run(call, {{"a", "x"}});
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.message, kError68);
    }
    // The count is checked before any dialog, so no question is ever asked.
    EXPECT_TRUE(m_prompter.Questions().empty());
}

// --- msgbox, input ---

TEST_F(SystemFunctionsTest, MsgboxShowsTextWithTypeAndStoresTheAnswerOnlyWithATarget) {
    // The stored column is the decimal button number, for example "7" for No. "old" means no
    // target was given.
    struct Case {
        const char* name;
        std::string script;
        int answer;
        std::string text;
        int type;
        std::string stored;  // a after the run
    };
    // Type words add up like numbers: yesno+iconquestion gives 36. 4.9 is truncated to 4, and 1e20
    // saturates at the largest int. "\\?" puts a literal question mark into the text.
    const std::vector<Case> cases = {
        {"text only", "&msgbox(\"Hello\")", prompt_answer::kOk, "Hello", 0, "old"},
        {"text and type words", "&msgbox(\"Go on\\?\",yesno+iconquestion)", prompt_answer::kNo,
         "Go on?", 36, "old"},
        {"target, text and type", "&msgbox(?a?,\"Go on\\?\",yesnocancel)", prompt_answer::kNo,
         "Go on?", 3, "7"},
        {"answer tested with a word",
         "&msgbox(?a?,\"Sure\\?\",okcancel)&if(?a?==cancel){&msgbox(\"cancelled\")}",
         prompt_answer::kCancel, "Sure?", 1, "2"},
        {"expanded text", "&msgbox(\"v=?v? \\\"q\\\"\")", prompt_answer::kOk, "v=caf\xC3\xA9 \"q\"",
         0, "old"},
        {"empty text", "&msgbox(\"\",mbok)", prompt_answer::kOk, "", 0, "old"},
        {"type truncated", "&msgbox(\"t\",4.9)", prompt_answer::kYes, "t", 4, "old"},
        {"huge type saturates", "&msgbox(\"t\",1e20)", prompt_answer::kOk, "t", 2147483647, "old"},
        {"negative type", "&msgbox(\"t\",-3)", prompt_answer::kOk, "t", -3, "old"},
        {"tag form", "<fmsgbox ?a?, \"tag\", yesno>", prompt_answer::kYes, "tag", 4, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own prompter, installed over the fixture's for that iteration only.
        CScriptedPrompter prompter;
        prompter.QueueButton(c.answer);
        const CScopedPrompter install(prompter);
        FakeMainWindow window;
        const Outcome outcome = Run(c.script, {{"a", "old"}, {"v", "caf\xC3\xA9"}}, window.Queue());
        EXPECT_EQ(outcome.message, kComplete);
        EXPECT_EQ(outcome.vars.at("a"), c.stored);
        ASSERT_FALSE(prompter.Questions().empty());
        const CScriptedPrompter::Question& question = prompter.Questions().front();
        EXPECT_FALSE(question.input);
        EXPECT_EQ(question.text, c.text);
        EXPECT_EQ(question.type, c.type);
        EXPECT_EQ(question.caption, "Quarn Pro");
        // The dialog's owner is the queue that the run was given.
        EXPECT_EQ(question.owner, window.Queue());
    }
}

TEST_F(SystemFunctionsTest, MsgboxAndInputFailures) {
    struct Case {
        const char* name;
        std::string script;
        std::string message;
        std::size_t questions;  // asked before the failure
    };
    // The questions column shows the order of checks: the type and the text fail before the
    // dialog, while the target fails only after it.
    const std::vector<Case> cases = {
        {"msgbox text unquoted", "&msgbox(Hello)", kError47, 0},
        {"msgbox type undefined", "&msgbox(\"t\",?nope?)", kError54, 0},
        {"msgbox target without question marks", "&msgbox(a,\"t\",0)", kError48, 1},
        {"msgbox target undefined", "&msgbox(?nope?,\"t\",0)", kError54, 1},
        {"input prompt unquoted", "&input(?a?,p)", kError47, 0},
        {"input target undefined", "&input(?nope?,\"p\")", kError54, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedPrompter prompter;
        const CScopedPrompter install(prompter);
        const Outcome outcome = Run(c.script, {{"a", "old"}});
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(prompter.Questions().size(), c.questions);
    }
}

TEST_F(SystemFunctionsTest, InputStoresTheLineAndCancelLeavesTheTarget) {
    // The three answers are used in order: a typed line, a cancel and an empty line.
    m_prompter.QueueInput("typed \xC3\xA9");
    m_prompter.QueueInput(std::nullopt);
    m_prompter.QueueInput("");
    const Outcome outcome = Run("&input(?a?,\"Name ?n?:\")&input(?b?)&input(?c?,\"\")",
                                {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"n", "1"}});
    EXPECT_EQ(outcome.message, kComplete);
    EXPECT_EQ(outcome.vars.at("a"), "typed \xC3\xA9");
    // b keeps "B" because the cancel left it alone, while c becomes "" because an empty answer is
    // stored.
    EXPECT_EQ(outcome.vars.at("b"), "B");
    EXPECT_EQ(outcome.vars.at("c"), "");

    const auto& questions = m_prompter.Questions();
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_TRUE(questions[0].input);
    EXPECT_EQ(questions[0].text, "Name 1:");
    EXPECT_EQ(questions[0].caption, "Quarn Pro");
    EXPECT_EQ(questions[0].defaultText, "");
    EXPECT_EQ(questions[1].text, "");
}

// A run with no prompter installed gets the headless answers: the default button, the empty line.
TEST_F(SystemFunctionsTest, WithoutAPrompterQuestionsGetTheDefaultsAndSaySo) {
    // CHeadlessPrompter answers without a display and reports each answer to the window as a
    // status line. With 256 added to the type, the answer here is No, stored as "7".
    CHeadlessPrompter headless;
    const CScopedPrompter install(headless);
    FakeMainWindow window;
    const Outcome outcome = Run("&msgbox(?a?,\"Delete all\\?\",yesno+256)&input(?b?,\"Why\\?\")",
                                {{"a", "old"}, {"b", "old"}}, window.Queue());
    window.Stop();
    EXPECT_EQ(outcome.message, kComplete);
    EXPECT_EQ(outcome.vars.at("a"), "7");
    EXPECT_EQ(outcome.vars.at("b"), "");
    EXPECT_EQ(window.View(), (std::vector<std::string>{
                                 "Message box \"Delete all?\" answered No without a display.",
                                 "Input \"Why?\" answered \"\" without a display."}));
}

// --- print, cls ---

TEST_F(SystemFunctionsTest, PrintAndClsReachTheViewInOrder) {
    // &print() shows a single blank, &cls works without parentheses, and the tag form <fprint>
    // prints too. The bytes reach the view unchanged. Only the last "" remains in the view,
    // because the second clear came just before it.
    FakeMainWindow window;
    const Outcome outcome =
        Run("&print(\"one\")&print()&cls &print(\"v=?v?\")<fprint \"tag\">&cls()&print(\"\")",
            {{"v", "\xC3\xA9\xFF"}}, window.Queue());
    window.Stop();
    EXPECT_EQ(outcome.message, kComplete);
    EXPECT_EQ(window.Events(), (std::vector<std::string>{"one", " ", "clear", "v=\xC3\xA9\xFF",
                                                         "tag", "clear", ""}));
    EXPECT_EQ(window.View(), (std::vector<std::string>{""}));
}

TEST_F(SystemFunctionsTest, PrintWaitsForTheMailboxAndCutsLongLines) {
    // 31,998 bytes, then a two-byte character that does not fit whole.
    const std::string longText = std::string(31998, 'x') + "\xC3\xA9" + "tail";
    FakeMainWindow window;
    std::string script;
    for (int i = 0; i < 20; ++i)
        script += "&print(\"" + std::to_string(i) + "\")";
    script += "&print(\"?long?\")";
    const Outcome outcome = Run(script, {{"long", longText}}, window.Queue());
    window.Stop();
    EXPECT_EQ(outcome.message, kComplete);
    ASSERT_EQ(window.View().size(), 21u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(window.View()[static_cast<std::size_t>(i)], std::to_string(i));
    EXPECT_EQ(window.View().back(), std::string(31998, 'x'));
}

// A main window that takes no line (busy, or stuck): the print waiting for the mailbox ends at
// Cancel, and so does the run; the line it waited to hand over is dropped.
TEST_F(SystemFunctionsTest, CancelEndsAPrintWaitingForTheMailbox) {
    // No one reads this queue, so the first line stays in the mailbox and the second print must
    // wait.
    platform::MessageQueue untaken;
    std::atomic<bool> ended{false};
    std::thread cancel([&] {
        // The first line fills the mailbox; the second print waits for it.
        while (g_szStatusMailbox.WaitingWriters() == 0) {
        }
        g_bCancelRequested = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Gives the cancel up to 10 seconds to end the run.
        while (!ended && std::chrono::steady_clock::now() < deadline) {
        }
        // Lets a print that cancel did not end go on, so that the run ends.
        while (!ended)
            g_szStatusMailbox.Take();
    });
    const Outcome outcome =
        Run("&print(\"first\")&print(\"second\")&print(\"after\")", {}, &untaken);
    // "first" is still in the mailbox only if the waiting print gave up at the cancel rather than
    // after its line was taken.
    const bool endedByCancel = g_szStatusMailbox.Take() == "first";
    ended = true;
    cancel.join();
    // Clears the global flag so that later runs are not cancelled.
    ClearCancelRequest();
    EXPECT_TRUE(endedByCancel) << "the print waited until its line was taken";
    EXPECT_EQ(outcome.message, kCancelledText);
}

TEST_F(SystemFunctionsTest, PrintAndClsWithoutAWindowSucceed) {
    // Without a window nothing is posted and the mailbox stays empty, but arguments are still
    // evaluated, so the unquoted text fails.
    EXPECT_EQ(Run("&print(\"x\")&cls()&print()").message, kComplete);
    EXPECT_TRUE(g_szStatusMailbox.IsEmpty());
    EXPECT_EQ(Run("&print(x)").message, kError47);
}

// --- log ---

class EventLogTest : public SystemFunctionsTest {
protected:
    // SetTimeSource returns the previous source, which the destructor puts back. TZ is forced to
    // UTC and tzset is called so that local time matches the fixed clock.
    EventLogTest() : m_oldClock(platform::SetTimeSource(FixedClock)) {
        const char* tz = std::getenv("TZ");
        if (tz != nullptr) m_oldTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~EventLogTest() override {
        platform::SetTimeSource(m_oldClock);
        // Puts back the old TZ, or removes it if there was none.
        if (m_oldTz) {
            ::setenv("TZ", m_oldTz->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    platform::TimeSource m_oldClock;
    std::optional<std::string> m_oldTz;
};

TEST_F(EventLogTest, LogAppendsLinesWhateverTheEventLogSetting) {
    // Event logging is switched off in both the project and the global settings, yet &log still
    // writes.
    m_project.SetProjectKey(project_key::listen, 0);
    std::string error;
    ASSERT_TRUE(g_settings.Set(kGlobalSection, global_key::logen, 0, &error)) << error;
    ASSERT_TRUE(m_project.WriteFile("../logfile.txt", "older line\r\n"));
    const Outcome outcome =
        Run("&log(\"started ?v?\")&log(\"\")<flog \"ERROR 77 seen\">", {{"v", "caf\xC3\xA9"}});
    EXPECT_EQ(outcome.message, kComplete);
    // Each line is the timestamp, two blanks, the project name in angle brackets and the text,
    // ending in CRLF. An empty text still writes a line.
    EXPECT_EQ(EventLog(),
              "older line\r\n"
              "01/02/26 03:04:05  <default> started caf\xC3\xA9\r\n"
              "01/02/26 03:04:05  <default> \r\n"
              "01/02/26 03:04:05  <default> ERROR 77 seen\r\n");
}

// EST5 is five hours behind UTC, so 03:04 becomes 22:04 on the previous day. A project name
// containing a blank is written whole.
TEST_F(EventLogTest, LogLineUsesLocalTimeAndTheWholeProjectName) {
    ::setenv("TZ", "EST5", 1);
    ::tzset();
    g_strProject.Set("my site");
    const Outcome outcome = Run("&log(\"x\")");
    g_strProject.Set(std::string(ScriptTestProject::kProjectName));
    EXPECT_EQ(outcome.message, kComplete);
    EXPECT_EQ(EventLog(), "01/01/26 22:04:05  <my site> x\r\n");
}

TEST_F(EventLogTest, LogThatCannotBeWrittenIsSkippedSilently) {
    // A program directory that does not exist means the log file cannot be opened. The run still
    // completes and goes on to print. The fixture's destructor restores the directory.
    g_strProgramDir = m_project.PathOf("no/such/dir");
    const Outcome outcome = Run("&log(\"x\")&print(\"after\")");
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.message, kComplete);
    EXPECT_EQ(Run("&log(x)").message, kError47);
}

// --- exec ---

TEST_F(SystemFunctionsTest, ExecRunsThroughTheShellInTheProjectDirectoryAndWaits) {
    // The sleep before pwd shows that exec waits: where.txt exists when it is read, and it names
    // the project directory. The non-zero exit and the unknown command still leave the run
    // successful.
    const Outcome outcome = Run(
        "&exec(\"sleep 0.2; pwd > where.txt\")&exec(\"exit 3\")&exec(\"no-such-command-x 2>/dev/"
        "null\")&exec(\"echo ?v? >> unquoted.txt\")",
        {{"v", "a > unquoted.txt; echo b"}});
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.message, kComplete);
    EXPECT_EQ(m_project.ReadFile("where.txt"), m_project.Dir() + "\n");
    // The substituted value is not quoted: the shell runs its second command too.
    EXPECT_EQ(m_project.ReadFile("unquoted.txt"), "a\nb\n");
}

TEST_F(SystemFunctionsTest, ExecChildInheritsNoDescriptorsAndDefaultSignals) {
    // Opened without O_CLOEXEC, so only the exec path can keep the descriptor out of the child.
    const int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec, on purpose
    ASSERT_GE(leaked, 3);
    // SIGPIPE is ignored in the test process while the child runs. The child must still see it at
    // its default.
    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    // The child shell checks for the descriptor under /proc/$$/fd and saves its ignored-signal
    // mask from /proc/$$/status. Both are Linux paths.
    const Outcome outcome =
        Run("&exec(\"if [ -e /proc/$$/fd/" + std::to_string(leaked) +
            " ]; then echo inherited; else echo closed; fi > fd.txt; grep SigIgn /proc/$$/status > "
            "sig.txt\")");
    ::sigaction(SIGPIPE, &old, nullptr);
    ::close(leaked);
    EXPECT_EQ(outcome.message, kComplete);
    EXPECT_EQ(m_project.ReadFile("fd.txt"), "closed\n");
    const std::string sig = m_project.ReadFile("sig.txt").value_or("");
    ASSERT_TRUE(sig.starts_with("SigIgn:")) << sig;
    // substr(7) skips "SigIgn:", and stoull skips the whitespace that follows and reads the mask
    // in hex. Signal n is bit n-1.
    const unsigned long long ignored = std::stoull(sig.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << sig;
}

// An argument the kernel refuses to pass (over 128 KiB) means the shell cannot be started.
TEST_F(SystemFunctionsTest, ExecFailsWhenTheShellCannotStart) {
    // 200,000 bytes in a single argument is more than the kernel will pass, so the shell cannot
    // start and the run fails with 93.
    const Outcome outcome = Run("&exec(\"echo ?big?\")", {{"big", std::string(200000, 'x')}});
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.message, kError93);
    EXPECT_EQ(Run("&exec(true)").message, kError47);
}

// --- sleep ---

TEST_F(SystemFunctionsTest, SleepPausesForPositiveTimesOnly) {
    // Zero, negative, very large negative and 0.9, which is truncated to 0, all return at once.
    for (const char* call : {"&sleep(0)", "&sleep(-5)", "&sleep(-1e300)", "&sleep(0.9)"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(Run(call).message, kComplete);
    }
    const auto start = std::chrono::steady_clock::now();
    // 50 ms plus 30 ms (30.7 truncated) means at least 80 ms must pass.
    EXPECT_EQ(Run("&sleep(50)&sleep(?t?)", {{"t", "30.7"}}).message, kComplete);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
    EXPECT_EQ(Run("&sleep(\"x\")").result, 0);
}

// --- runscript ---

TEST_F(SystemFunctionsTest, RunscriptRunsAChildThatSharesNothing) {
    // The child sits in a subdirectory, and the parent names it with a backslash separator.
    ASSERT_TRUE(m_project.WriteFile("sub/child.scp",
                                    "&html(\"c.html\"){child}&defvar(?c?)&print(\"in child\")"));
    FakeMainWindow window;
    const Outcome outcome =
        Run("&print(\"before\")&runscript(\"sub\\\\child.scp\")&html(\"p.html\"){"
            "?m?}&print(\"after\")",
            {{"m", "parent"}}, window.Queue());
    window.Stop();
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.message, kComplete);
    EXPECT_EQ(m_project.Page("c.html"), "child");
    EXPECT_EQ(m_project.Page("p.html"), "parent");
    // The child's status lines reach the parent's window.
    EXPECT_EQ(window.View(), (std::vector<std::string>{"before", "in child", "after"}));
    // Pages from the parent and the child both go into one list of generated files.
    EXPECT_EQ(m_project.GeneratedFiles(), "c.html\r\np.html\r\n");

    // The child's variables are gone afterwards; the parent's are unknown in the child.
    EXPECT_EQ(Run("&runscript(\"sub/child.scp\")?c?").message, kError54);
    ASSERT_TRUE(m_project.WriteFile("uses.scp", "?m?"));
    // The child fails on the unknown ?m?, and the parent reports it as 99.
    EXPECT_EQ(Run("&runscript(\"uses.scp\")", {{"m", "parent"}}).message, kError99);
}

TEST_F(SystemFunctionsTest, RunscriptGivesTheChildsFinalMessage) {
    // A return ends the child successfully; its message is the parent's until the next call.
    ASSERT_TRUE(m_project.WriteFile("ret.scp", "&return()"));
    EXPECT_EQ(Run("&runscript(\"ret.scp\")").message, kComplete);
    ASSERT_TRUE(m_project.WriteFile("empty.scp", ""));
    EXPECT_EQ(Run("&runscript(\"empty.scp\")").message, kComplete);
}

// A missing file and a child that dies both give 99. An unquoted name gives 47, and an undefined
// variable in the name gives 54, both before any child starts.
TEST_F(SystemFunctionsTest, RunscriptFailures) {
    ASSERT_TRUE(m_project.WriteFile("dies.scp", "&die(\"child died\")"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"&runscript(\"missing.scp\")", kError99},
        {"&runscript(\"dies.scp\")", kError99},
        {"&runscript(missing.scp)", kError47},
        {"&runscript(\"?nope?\")", kError54},
    };
    for (const auto& [script, message] : cases) {
        SCOPED_TRACE(script);
        const Outcome outcome = Run(script);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.message, message);
    }
}

// A failed child's output stays listed, so the run after a good one does not delete it as stale;
// the parent's error handler takes ERROR 99 and reads it back with geterror.
TEST_F(SystemFunctionsTest, FailedChildKeepsItsOutputAndIsHandled) {
    // The first run's good child leaves c.html. In the second run the child rewrites c.html, then
    // dies, and c.html must survive with the new text.
    m_project.SetProjectKey(project_key::delh, 1);
    m_project.SetProjectKey(project_key::listen, 1);
    const std::string parent =
        "&runscript(\"child.scp\")&html(\"p.html\"){n=?n?}"
        "&defsub(\"on_error\"){&geterror(?n?,0)&ignore}";
    ASSERT_TRUE(m_project.WriteFile("child.scp", "&html(\"c.html\"){first}"));
    EXPECT_EQ(Run(parent, {{"n", "none"}}).message, kComplete);
    EXPECT_EQ(m_project.Page("p.html"), "n=none");

    ASSERT_TRUE(m_project.WriteFile("child.scp", "&html(\"c.html\"){second}&die(\"child died\")"));
    const Outcome outcome = Run(parent, {{"n", "none"}});
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.message, kComplete);
    EXPECT_EQ(m_project.Page("p.html"), "n=99");
    EXPECT_EQ(m_project.Page("c.html"), "second");
    EXPECT_EQ(m_project.GeneratedFiles(), "c.html\r\np.html\r\n");
    // The child's own report is in its section of the listing.
    EXPECT_NE(m_project.Listing().find("child died"), std::string::npos) << m_project.Listing();
}

// Starting at kMaxLevel - 1 puts the child at kMaxLevel, which still runs.
TEST_F(SystemFunctionsTest, RunscriptStartsNoChildAtTheDepthLimit) {
    ASSERT_TRUE(m_project.WriteFile("child.scp", "&html(\"c.html\"){child}"));
    ASSERT_TRUE(m_project.WriteFile("parent.scp", "&runscript(\"child.scp\")"));
    const script_testing::ScriptRun below =
        m_project.RunFile("parent.scp", CFnRunscript::kMaxLevel - 1);
    EXPECT_EQ(below.message, kComplete);
    EXPECT_EQ(m_project.Page("c.html"), "child");

    // c.html is removed so that its absence afterwards shows that no child ran.
    ASSERT_EQ(std::filesystem::remove(m_project.PathOf("html/c.html")), true);
    const script_testing::ScriptRun at = m_project.RunFile("parent.scp", CFnRunscript::kMaxLevel);
    EXPECT_EQ(at.result, 0);
    EXPECT_EQ(at.message, kError99);
    EXPECT_FALSE(m_project.Page("c.html"));
}

// A script that runs itself stops at the limit: levels 0 to 32 run, each one once.
TEST_F(SystemFunctionsTest, ScriptRunningItselfEndsWithError99) {
    ASSERT_TRUE(
        m_project.WriteFile("self.scp", "&exec(\"echo x >> count.txt\")&runscript(\"self.scp\")"));
    // Each level appends one x before starting the next. The level at kMaxLevel fails with 99, and
    // the failure passes up through every parent.
    const script_testing::ScriptRun run = m_project.RunFile("self.scp");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, kError99);
    std::string expected;
    for (int level = 0; level <= CFnRunscript::kMaxLevel; ++level)
        expected += "x\n";
    EXPECT_EQ(m_project.ReadFile("count.txt"), expected);
}

// Every level of the chain nests as deep as allowed before it starts the next: a subroutine
// recursion whose calls each hold a repeat and an if block, so every call takes three block
// levels. The task thread's stack must hold the 33 interpreters at their deepest at once.
TEST_F(SystemFunctionsTest, DeepestRunscriptChainFitsTheTaskThreadStack) {
    // A call of r with argument k recurses down to 0, so r(calls - 1) makes calls invocations of 3
    // block levels each, staying below kMaxNesting. If kMaxNesting were 64, calls would be 63 / 3
    // = 21.
    constexpr int kLevelsPerCall = 3;
    const int calls = (CScriptInterpreter::kMaxNesting - 1) / kLevelsPerCall;
    ASSERT_TRUE(
        m_project.WriteFile("deep.scp",
                            "&defsub(\"r\"){&repeat(1){&if(?argv?>0){&r(?argv?-1)}&else{"
                            "&exec(\"echo x >> deepest.txt\")&runscript(\"deep.scp\")}}}&r(" +
                                std::to_string(calls - 1) + ")"));
    script_testing::ScriptRun run;
    // RunOnLargeStack runs the job on a thread with a larger stack. Its result shows whether the
    // job ran at all.
    ASSERT_TRUE(script_testing::RunOnLargeStack([&] { run = m_project.RunFile("deep.scp"); }));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.message, kError99);
    // Every level reached its deepest block, so none stopped early at the nesting limit.
    std::string expected;
    for (int level = 0; level <= CFnRunscript::kMaxLevel; ++level)
        expected += "x\n";
    EXPECT_EQ(m_project.ReadFile("deepest.txt"), expected);
}

// A child run leaves the cancel flag as it finds it: a cancel requested during the parent's run
// stops the child at once.
class CancellingPrompter : public CPrompter {
public:
    // Raises the cancel flag as a side effect of a message box, so the cancel arrives between two
    // script calls.
    int MessageBox(platform::MessageQueue*, std::string_view, std::string_view, int) override {
        g_bCancelRequested = true;
        return prompt_answer::kOk;
    }
    std::optional<std::string> Input(platform::MessageQueue*, std::string_view, std::string_view,
                                     std::string_view) override {
        return std::nullopt;
    }
};

TEST_F(SystemFunctionsTest, ChildLeavesTheCancelFlagAlone) {
    ASSERT_TRUE(m_project.WriteFile("child.scp", "&html(\"c.html\"){child}"));
    CancellingPrompter cancelling;
    const CScopedPrompter install(cancelling);
    // The parent sees the cancel before its next call and starts no child.
    const Outcome outcome = Run("&msgbox(\"cancel now\")&runscript(\"child.scp\")");
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.message, kTerminated);
    EXPECT_TRUE(g_bCancelRequested);
    EXPECT_FALSE(m_project.Page("c.html"));
    // A child started as runscript starts it, at level 1 with the flag raised, keeps the flag.
    const script_testing::ScriptRun child = m_project.RunFile("child.scp", 1);
    EXPECT_EQ(child.result, 0);
    EXPECT_EQ(child.message, kTerminated);
    EXPECT_TRUE(g_bCancelRequested);
    EXPECT_FALSE(m_project.Page("c.html"));
}

// --- geterror ---

TEST_F(SystemFunctionsTest, GeterrorReadsTheLastErrorMessage) {
    struct Case {
        const char* name;
        // Rows run in order against the same project, and the key is set only when present. The
        // never-set row must come first, because later rows overwrite the key.
        std::optional<std::string> stored;  // lstprojerrmsg; nullopt: never set (first row)
        std::string full;
        std::string number;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "", "0"},
        {"numbered", kError68, kError68, "68"},
        {"no blank after ERROR", "ERROR65- an undefined error occurred whilst running script file.",
         "ERROR65- an undefined error occurred whilst running script file.", "65"},
        {"not an error", kComplete, kComplete, "0"},
        {"lower case", "error 5- x", "error 5- x", "0"},
        {"no digits", "ERROR - x", "ERROR - x", "0"},
        {"no dash", "ERROR 123", "ERROR 123", "123"},
        {"UTF-8 text", "ERROR 7- caf\xC3\xA9", "ERROR 7- caf\xC3\xA9", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) m_project.SetProjectKey(project_key::lstprojerrmsg, *c.stored);
        // The four forms cover: no second argument, 0, 1, and 0.5, which is truncated to 0 and so
        // gives the number.
        const Outcome outcome =
            Run("&geterror(?full?)&geterror(?number?,0)&geterror(?one?,1)&geterror(?half?,0.5)",
                {{"full", "-"}, {"number", "-"}, {"one", "-"}, {"half", "-"}});
        EXPECT_EQ(outcome.message, kComplete);
        EXPECT_EQ(outcome.vars.at("full"), c.full);
        EXPECT_EQ(outcome.vars.at("one"), c.full);
        EXPECT_EQ(outcome.vars.at("number"), c.number);
        EXPECT_EQ(outcome.vars.at("half"), c.number);
    }
    // An undefined target gives 54, and a target without question marks gives 48.
    EXPECT_EQ(Run("&geterror(?nope?)").message, kError54);
    EXPECT_EQ(Run("&geterror(a)").message, kError48);
}

}  // namespace
