/*
 * Provides recording fakes and a full-window fixture for UI tests. CRecordingFrameDialogs answers
 * each question from the front of a queue the test fills, and logs what was asked. WindowFixture
 * points the program directory, settings file, title, project list and working directory at a temp
 * directory, then builds the main frame and starts the task thread. Its destructor reverses that
 * order: it stops the thread, then destroys the frame, then restores the working directory.
 * ProjectLockHolder holds g_csProject on a helper thread, with a mutex and condition variable
 * handshake.
 */
#include "quarn/app/ui/ui_test_support.h"

#include <unistd.h>
#include <QPixmap>
#include <QTest>

#include <filesystem>

#include "quarn/app/project_paths.h"
#include "quarn/app/ui/quarn_view.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "quarn/services/settings.h"
#include "tests/fixtures/ftp_server.h"
#include "tests/fixtures/qt_test_registry.h"

int CRecordingFrameDialogs::MessageBox(QWidget* owner, const QString& text, const QString& caption,
                                       int type) {
    // `owned` records only whether an owner window was passed, not which one.
    asked.push_back({text, type, caption, owner != nullptr});
    // With no queued answer, the answer is DefaultButton(type), standing in for a press of Enter.
    if (buttons.empty()) return DefaultButton(type);
    const int button = buttons.front();
    buttons.pop_front();
    return button;
}

std::optional<QString> CRecordingFrameDialogs::OpenFile(QWidget*, const QString& title,
                                                        const QString& filter,
                                                        const QString& directory) {
    ++fileDialogs;
    fileQuestions.push_back({title, filter, directory});
    // Both an empty queue and a queued "" answer Cancel.
    if (files.empty()) return std::nullopt;
    const QString file = files.front();
    files.pop_front();
    if (file.isEmpty()) return std::nullopt;
    return file;
}

std::optional<QString> CRecordingFrameDialogs::AskProjectName(QWidget*) {
    // Only a null QString or an empty queue cancels; a queued empty but non-null QString("") is
    // returned as the name.
    if (names.empty() || names.front().isNull()) {
        if (!names.empty()) names.pop_front();
        return std::nullopt;
    }
    const QString name = names.front();
    names.pop_front();
    return name;
}

std::optional<QString> CRecordingFrameDialogs::BrowseFolder(QWidget*, const QString& prompt,
                                                            const QString& initial) {
    folderDialogs.push_back({prompt, initial});
    if (folders.empty()) return std::nullopt;
    const QString folder = folders.front();
    folders.pop_front();
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

// The restore callback is kept so a test can call it as a tray double-click.
void CRecordingTrayIcon::Show(const QString& text, QMenu* contextMenu,
                              std::function<void()> restore) {
    shown = true;
    tip = text;
    menu = contextMenu;
    doubleClick = std::move(restore);
}

WindowFixture::WindowFixture() {
    // If the temp directory failed, nothing else is set up: m_ok stays false and `frame` stays
    // null.
    if (!m_dir.Ok()) return;
    m_savedCwd = CurrentDirectory();
    g_strProgramDir = m_dir.Path();
    // The settings path is set before any Set call, so every value below goes to the temp file.
    g_settings.SetPath(m_dir.File("Quarn.ini"));
    g_strProgramTitle.Set("Quarn Pro");
    g_settings.Set(kGlobalSection, global_key::defprofile, "default");
    for (const char* project : {"default", "shop"}) {
        std::filesystem::create_directories(ProjectDir(project) + "/html");
        // The first letter picks the list index: "default" gets 0 and "shop" gets 1.
        g_settings.Set(kGlobalSection, StringKey{ProjectListKey(project[0] == 'd' ? 0 : 1), ""},
                       project);
    }
    // The old working directory was saved above, so the destructor can return to it.
    std::filesystem::current_path(ProjectDir("default"));
    g_strProject.Set("default");
    g_szProjectDir.Set(ProjectDir("default"));
    g_bCancelRequested = false;
    frame = std::make_unique<CMainFrame>(queue, tasks, dialogs, launcher, tray);
    frame->show();
    std::string error;
    // Ok() reports whether the task thread started.
    m_ok = tasks.Start(&error);
}

WindowFixture::~WindowFixture() {
    // The thread is stopped first, while the frame can still take the messages it posts. qWaitFor
    // handles events while waiting, for up to 20000 ms.
    tasks.RequestStop();
    // Not a QTRY: those stop waiting once the test has failed.
    if (!QTest::qWaitFor([this] { return tasks.Ended(); }, 20000)) QFAIL("the task thread hangs");
    tasks.Join();
    // The frame goes only after the thread has been joined.
    frame.reset();
    if (!m_savedCwd.empty()) std::filesystem::current_path(m_savedCwd);
}

std::string WindowFixture::ProjectDir(const std::string& project) const {
    return m_dir.File("projects/" + project);
}

void WindowFixture::PutFile(const std::string& path, const std::string& content) const {
    std::string error;
    QVERIFY2(fixtures::WriteTextFile(path, content, &error), error.c_str());
}

bool WindowFixture::WaitUntilIdle() {
    // Both conditions must hold: the window is idle, and the task thread is no longer busy.
    return QTest::qWaitFor([this] { return frame->IsIdle() && g_bTaskBusy == 0; }, 20000);
}

QString WindowFixture::LastLine() const {
    const QStringList& lines = frame->View()->Lines();
    // An empty log gives a null QString.
    return lines.isEmpty() ? QString() : lines.back();
}

ProjectLockHolder::ProjectLockHolder()
    : m_thread([this] {
          // Takes g_csProject before m_mutex, then reports m_held and waits, holding the project
          // lock, until m_release is set.
          const std::lock_guard<platform::CriticalSection> project(g_csProject);
          std::unique_lock lock(m_mutex);
          m_held = true;
          m_changed.notify_all();
          m_changed.wait(lock, [this] { return m_release; });
      }) {
    std::unique_lock lock(m_mutex);
    // Blocks until the helper thread holds the lock, so the lock is already taken when
    // construction returns.
    m_changed.wait(lock, [this] { return m_held; });
}

void ProjectLockHolder::Release() {
    // After the first join the thread is no longer joinable, so a second call, such as the one
    // from the destructor, does nothing.
    if (!m_thread.joinable()) return;
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so the helper thread's wait cannot miss the change.
        m_release = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::vector<UnwritableFile> UnwritableSettingsFiles(const std::string& dir) {
    namespace fs = std::filesystem;
    std::string error;
    // Makes "plain" a file, so "plain/Quarn.ini" cannot be created below it.
    fixtures::WriteTextFile(dir + "/plain", "", &error);
    // A directory occupies the name of the lock file.
    fs::create_directories(dir + "/locked/Quarn.ini.lock");
    std::vector<UnwritableFile> files = {{dir + "/plain/Quarn.ini", "not a directory"},
                                         {dir + "/locked/Quarn.ini", "is a directory"}};
    // Skipped for root, which can write despite the permission bits.
    if (::geteuid() != 0) {
        fs::create_directories(dir + "/readonly");
        fs::permissions(dir + "/readonly", fs::perms::owner_read | fs::perms::owner_exec);
        files.push_back({dir + "/readonly/Quarn.ini", "permission denied"});
    }
    return files;
}

void UploadTo(const fixtures::FtpServer& server, const std::string& project) {
    g_settings.Set(project, project_key::wsname, server.Host());
    g_settings.Set(project, project_key::ftpport, server.Port());
    g_settings.Set(project, project_key::wslogon, server.User());
    g_settings.Set(project, project_key::wspasswd, server.Password());
}
