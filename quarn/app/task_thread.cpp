#include "quarn/app/task_thread.h"

#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "quarn/app/process_priority.h"
#include "quarn/app/project_paths.h"
#include "quarn/app/project_switch.h"
#include "quarn/app/publish_job.h"
#include "quarn/app/script_jobs.h"
#include "quarn/app/upload.h"
#include "quarn/script/leftover_temporaries.h"
#include "quarn/script/output_tracker.h"
#include "quarn/services/event_log.h"
#include "quarn/services/html_root.h"
#include "quarn/services/messages.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

namespace {

bool IsJobCode(unsigned code) {
    return code == TASK_RUN_SCRIPT || code == TASK_UPLOAD || code == TASK_PUBLISH ||
           code == TASK_AUTOPUBLISH;
}

// Back to the active project's directory, found by its path; false when it is gone, which
// leaves the current directory as it was.
bool ReturnToProjectDirectory() {
    std::string error;
    return EnterProjectDirectory(ProjectDirectory(), error) != 0;
}

}  // namespace

Ctaskthread::Ctaskthread(platform::MessageQueue& hMainWnd, IJobResultSink* server)
    : m_hMainWnd(hMainWnd), m_server(server), m_thread([this] { Loop(); }) {}

Ctaskthread::~Ctaskthread() {
    RequestStop();
    Join();
}

void Ctaskthread::HideWindowOnceShown(std::function<bool()> shown, std::function<void()> pause) {
    m_windowShown = std::move(shown);
    m_pause = pause ? std::move(pause)
                    : [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
}

bool Ctaskthread::WaitUntilWindowShown() {
    while (!m_windowShown()) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopRequested) return false;
        }
        m_pause();
    }
    return true;
}

bool Ctaskthread::Start(std::string* error) {
    return m_thread.Start(error);
}

void Ctaskthread::PostJob(TaskJob job) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void Ctaskthread::RequestStop() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_wake.notify_one();
}

bool Ctaskthread::Ended() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

void Ctaskthread::Join() {
    m_thread.Join();
}

void Ctaskthread::Loop() {
    // Jobs yield to everything else on the machine; a refused change leaves the priority as is.
    std::string refused;
    SetThreadNice(kIdleNice, &refused);
    if (m_windowShown && g_settings.GetGlobal(global_key::hidewindow) != 0 &&
        WaitUntilWindowShown())
        PostFrame(FRAME_HIDE_TO_TRAY);
    for (;;) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stopRequested || !m_jobs.empty(); });
        if (m_stopRequested) break;
        const TaskJob job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        OnJob(job);
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_hMainWnd.Wake();
}

void Ctaskthread::PostFrame(unsigned code) {
    m_hMainWnd.Post(WM_FRAMENOTIFY, code, 0);
}

void Ctaskthread::OnJob(const TaskJob& job) {
    if (!IsJobCode(job.code)) return;
    // A cancel asked for while no job ran is forgotten; one that comes from here on is this
    // job's, and nothing later in the job clears it. A signal's cancel stays: the program ends.
    ClearCancelRequest();
    g_bTaskBusy = 1;
    std::string jobProject;
    m_strFailure.clear();
    int ok = 0;
    {
        const std::lock_guard<platform::CriticalSection> project(g_csProject);
        PostFrame(FRAME_BUSY);
        ok = RunJob(job, jobProject);
        ReturnToProjectDirectory();
        // An auto-publish records its failure inside its own project switch.
        if (!ok && job.code != TASK_AUTOPUBLISH) {
            RecordFailure();
            // The error script may have left another directory current.
            ReturnToProjectDirectory();
        }
        PostFrame(FRAME_IDLE);
        if (jobProject.empty()) jobProject = g_strProject.Get();
    }
    const bool logen = g_settings.GetGlobal(global_key::logen) != 0;
    // Said before the job's own line, which stays the last one shown.
    if (const std::string notice = g_settings.TakeUnsavedNotice(); !notice.empty()) {
        PostStatusText(m_hMainWnd, notice);
        if (logen) AppendEventLog(jobProject, notice);
    }
    PostStatusText(m_hMainWnd, m_strResult);
    if (logen) AppendEventLog(jobProject, m_strResult);
    g_bTaskBusy = 0;
    // A window waiting for the job's end looks at the flag again now, not at its next timeout.
    m_hMainWnd.Wake();
    // Last, so that a requester that is answered finds the program idle again.
    if (m_server) m_server->OnJobResult(job.requester, ok, m_strFailure);
}

int Ctaskthread::EnterJobProject() {
    const std::string dir = ProjectDirectory();
    if (!EnterProjectDirectory(dir, m_strResult)) return 0;
    RemoveLeftoverTemporaries(HtmlRootDirectory(dir));
    return 1;
}

int Ctaskthread::RunJob(const TaskJob& job, std::string& jobProject) {
    // The directory held as current may have been renamed or removed (and made again) since the
    // last job: each job finds its project by the project's path.
    if (job.code != TASK_AUTOPUBLISH && !EnterJobProject()) return 0;
    switch (job.code) {
        case TASK_RUN_SCRIPT:
            return RunScriptFile(m_hMainWnd, job.scriptPath, 0, m_strResult);
        case TASK_UPLOAD:
            return UploadWithRetries(m_hMainWnd, job.param, m_strResult);
        case TASK_PUBLISH:
            return PublishProject(m_hMainWnd, m_strResult);
        default:
            return AutoPublish(jobProject);
    }
}

int Ctaskthread::AutoPublish(std::string& jobProject) {
    const std::string name = g_settings.GetGlobal(global_key::autopubproj);
    // A publish nobody clicked for says where it came from before its own lines.
    PostStatusText(m_hMainWnd, std::string(kTimetabledPublish) + name);
    const std::string previousProject = g_strProject.Get();
    const std::string previousDir = g_szProjectDir.Get();
    if (!EnterListedProject(name)) {
        // The active project stays; the failure is recorded there, without its error script.
        m_strResult = LoadMessage(2);
        StoreFailure();
        PostFrame(FRAME_ERROR);
        return 0;
    }
    jobProject = name;
    const int ok = EnterJobProject() && PublishProject(m_hMainWnd, m_strResult);
    if (!ok) RecordFailure();
    g_strProject.Set(previousProject);
    g_szProjectDir.Set(previousDir);
    ReturnToProjectDirectory();
    return ok;
}

void Ctaskthread::StoreFailure() {
    m_strFailure = m_strResult;
    g_settings.Set(g_strProject.Get(), project_key::lstprojerrmsg, m_strResult);
}

void Ctaskthread::RecordFailure() {
    const std::string project = g_strProject.Get();
    StoreFailure();
    // An error script never runs in a project directory that has gone: it would run, and write,
    // wherever the current directory is left.
    if (!g_bCancelRequested && g_settings.Get(project, project_key::errorscripten) != 0 &&
        ReturnToProjectDirectory()) {
        // The error script's final message replaces the job's in the status line and the log.
        RunScriptFile(m_hMainWnd, g_settings.Get(project, project_key::errorscript), 1,
                      m_strResult);
        // Its lists belong to the failed job, which ends here.
        COutputTracker(ProjectDirectory()).DropPendingLists();
    }
    PostFrame(FRAME_ERROR);
}
