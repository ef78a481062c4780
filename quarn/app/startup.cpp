/*
 * Prepares a program start. It points the settings at Quarn.ini in the program directory and takes
 * the single-instance lock unless allowmultiinst is set. It then picks and enters the project
 * directory, which comes from defprofile, and falls back to "default" when that name is rejected
 * or its directory can't be made or entered. Problems go into notices for the caller to show. A
 * lock held elsewhere returns before any directory is touched. The program-dir, project-dir and
 * project-name globals are set along the way, so StartQuarn must run before code that reads them.
 */
#include "quarn/app/startup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/default_browser.h"
#include "quarn/app/project_name.h"
#include "quarn/app/project_paths.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

namespace {

constexpr std::string_view kDefaultProject = "default";

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path) {
    // Also succeeds when the path already exists as a directory, so repeated starts pass; an
    // existing file of that name fails.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path));
}

// Makes the project's directory (with "html" and an empty first script, as a new project has,
// when the directory is new) and enters it.
bool EnterProject(const std::string& projectsDir, const std::string& project, std::string& error) {
    const std::string dir = projectsDir + "/" + project;
    // Only a missing directory gets html and the first script; an existing one is entered as it
    // is.
    if (!IsDirectory(dir)) {
        if (!MakeDirectory(dir) || !MakeDirectory(dir + "/html")) {
            error = "Unable to create the project directory " + dir + ": " + std::strerror(errno);
            return false;
        }
        MakeFirstScript(dir);
    }
    return EnterProjectDirectory(dir, error) != 0;
}

}  // namespace

std::string InstanceChannelPath(const std::string& lockDir) {
    return lockDir + "/" + std::string(kInstanceLockName) + ".sock";
}

StartupResult StartQuarn(const StartupPaths& paths, platform::SingleInstanceLock& lock,
                         std::vector<std::string>& notices) {
    g_strProgramDir = paths.programDir;
    g_settings.SetPath(paths.programDir + "/Quarn.ini");
    g_strProgramTitle.Set(g_settings.GetGlobal(global_key::progtitle));

    if (g_settings.GetGlobal(global_key::allowmultiinst) == 0) {
        // A fault already found with the lock folder skips the attempt and counts as a failed
        // lock, so startup goes on unlocked with a notice.
        std::string error = paths.lockDir.fault;
        const auto result = error.empty()
                                ? lock.TryAcquire(paths.lockDir.path, kInstanceLockName, &error)
                                : platform::SingleInstanceLock::Result::kFailed;
        switch (result) {
            case platform::SingleInstanceLock::Result::kAcquired:
                break;
            case platform::SingleInstanceLock::Result::kHeldElsewhere:
                notices.emplace_back(kAlreadyRunningNotice);
                return StartupResult::kAlreadyRunning;
            case platform::SingleInstanceLock::Result::kFailed:
                // A lock file that cannot be used must not keep the user from working, but
                // the user learns that a second instance is not kept out.
                notices.push_back(error + std::string(kRunsUnlockedNotice));
                break;
        }
    }

    std::string project = g_settings.GetGlobal(global_key::defprofile);
    // A name that CheckProjectName rejects, such as ".." or "a/b", is replaced by default without
    // making a directory for it.
    if (CheckProjectName(project) != ProjectNameFault::kNone) project = kDefaultProject;

    const std::string firstKey = ProjectListKey(0);
    const StringKey firstProject{firstKey, ""};
    // Seeds the first list entry with default when it is empty, so the project list read after a
    // start holds at least default.
    if (g_settings.GetGlobal(firstProject).empty())
        g_settings.Set(kGlobalSection, firstProject, kDefaultProject);

    const std::string projectsDir = paths.programDir + "/projects";
    // The result is ignored; a failure shows up when EnterProject can't make the project directory
    // inside it.
    MakeDirectory(projectsDir);
    std::string error;
    if (!EnterProject(projectsDir, project, error)) {
        notices.push_back(error);
        // When default itself failed there is nothing left to fall back to.
        if (project == kDefaultProject) return StartupResult::kFailed;
        project = kDefaultProject;
        if (!EnterProject(projectsDir, project, error)) {
            notices.push_back(error);
            return StartupResult::kFailed;
        }
    }
    // Records the current directory as the system reports it after entering, not the string built
    // from projectsDir.
    g_szProjectDir.Set(CurrentDirectory());
    g_strProject.Set(project);

    // Only an empty webb is filled from the desktop default; a value already set is kept.
    if (g_settings.GetGlobal(global_key::webb).empty())
        g_settings.Set(kGlobalSection, global_key::webb, platform::DefaultBrowser());
    return StartupResult::kReady;
}
