/*
 * Fixture helpers for quarn_app tests. ProgramDirTest::SetUp points program-wide state at a fresh
 * temporary directory and saves the working directory for TearDown to restore. DriveJob and
 * TaskThreadHarness::Run both let the test thread act as the main window: other work posts
 * messages while the caller drains the queue with short timed takes until that work is known
 * finished, then with non-blocking takes for what remains. The task thread reports jobs through
 * OnJobResult, whose lock guards the lists the test thread reads.
 */
#include "quarn/app/app_test_support.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "quarn/app/project_paths.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

void ProgramDirTest::SetUp() {
    // An ASSERT failure returns from SetUp here, before any global is pointed at the directory.
    ASSERT_TRUE(m_dir.Ok()) << m_dir.Error();
    m_savedCwd = CurrentDirectory();
    g_strProgramDir = m_dir.Path();
    g_settings.SetPath(m_dir.File("Quarn.ini"));
    g_strProgramTitle.Set("Quarn Pro");
    g_strProject.Set("");
    g_szProjectDir.Set("");
    // Cleared so a cancel raised by an earlier test does not end this test's jobs at once.
    g_bCancelRequested = false;
}

void ProgramDirTest::TearDown() {
    // An empty saved directory is skipped rather than passed to chdir.
    if (!m_savedCwd.empty()) {
        ASSERT_EQ(::chdir(m_savedCwd.c_str()), 0);
    }
}

std::string ProgramDirTest::ProjectDir(std::string_view project) const {
    return m_dir.File("projects/" + std::string(project));
}

void ProgramDirTest::WriteSettings(std::string_view text) const {
    PutFile(m_dir.File("Quarn.ini"), text);
}

void ProgramDirTest::MakeProject(std::string_view project) const {
    std::filesystem::create_directories(ProjectDir(project) + "/html");
}

void PutFile(const std::string& path, std::string_view content) {
    std::string error;
    ASSERT_TRUE(fixtures::WriteTextFile(path, content, &error)) << error;
}

std::string FileText(const std::string& path) {
    return fixtures::ReadTextFile(path).value_or("<missing>");
}

void DriveJob(const std::function<void(platform::MessageQueue&)>& job,
              const std::function<void(const platform::PostedMessage&)>& handle) {
    platform::MessageQueue window;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        job(window);
        done = true;
    });
    // Every post happens before `done` is set, so once it is, what the queue holds is all that
    // is left. A message is handled only when a take returned it.
    platform::PostedMessage message;
    // The 10 ms bound lets the loop see `done` soon after the job returns even when nothing is
    // posted.
    while (!done) {
        if (window.WaitTake(message, std::chrono::milliseconds(10))) handle(message);
    }
    while (window.TryTake(message))
        handle(message);
    worker.join();
}

std::vector<std::string> TaskThreadHarness::Run(
    const std::vector<TaskJob>& jobs, const std::function<void(const std::string&)>& onLine) {
    std::string error;
    // The thread is started once and reused by later calls; when it cannot start, the test fails
    // and no events are returned.
    if (!m_started) {
        m_started = m_thread.Start(&error);
        EXPECT_TRUE(m_started) << error;
        if (!m_started) return {};
    }
    // Counting from earlier reports lets Run be called again: with 2 reports already made and 3
    // jobs posted, it waits until there are 5.
    const std::size_t reported = Reports().size();
    for (const TaskJob& job : jobs)
        m_thread.PostJob(job);
    std::vector<std::string> events;
    const auto record = [&](const platform::PostedMessage& message) {
        if (message.message != WM_FRAMENOTIFY) return;
        switch (message.wParam) {
            case FRAME_BUSY:
                events.emplace_back("BUSY");
                break;
            case FRAME_IDLE:
                events.emplace_back("IDLE");
                break;
            case FRAME_ERROR:
                events.emplace_back("ERROR");
                break;
            case FRAME_STATUS_TEXT:
                // Only the kind of notice is in the message; the line itself is taken from
                // g_szStatusMailbox.
                events.push_back(g_szStatusMailbox.Take());
                if (onLine) onLine(events.back());
                break;
            default:
                break;
        }
    };
    platform::PostedMessage message;
    // A job is reported after its last message was posted.
    while (Reports().size() < reported + jobs.size())
        if (m_window.WaitTake(message, std::chrono::milliseconds(20))) record(message);
    while (m_window.TryTake(message))
        record(message);
    return events;
}

std::vector<TaskThreadHarness::Report> TaskThreadHarness::Reports() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
}

std::vector<std::string> TaskThreadHarness::Failures() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_failures;
}

void TaskThreadHarness::OnJobResult(RequesterId requester, int result, const std::string& failure) {
    // The thread has finished the job's steps when it reports.
    EXPECT_EQ(g_bTaskBusy, 0);
    // OnJobResult runs on the task thread while Reports and Failures read these lists from the
    // test thread.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_reports.emplace_back(requester, result);
    m_failures.push_back(failure);
}
