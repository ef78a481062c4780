/*
 * Starts other programs for the main window's commands and reports those that cannot start. Each
 * method builds a LaunchCommand from a setting or from the program directory and hands it to the
 * launcher seam. Helper programs of Program Settings go through StartHelper, whose message names
 * the program; the database and the utilities show a fixed error text instead. EditScript and
 * Preview only try g_csProject and return silently while it is held.
 */
#include "quarn/app/ui/frame_launches.h"

#include <QString>
#include <mutex>
#include <string>

#include "quarn/app/helper_programs.h"
#include "quarn/app/launch_commands.h"
#include "quarn/app/project_paths.h"
#include "quarn/app/project_scripts.h"
#include "quarn/app/ui/frame_dialogs.h"
#include "quarn/services/html_root.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "shared/widgets/ui_text.h"

namespace {

constexpr int kErrorIcon = 16;
constexpr char kUtilityFailed[] = "ERROR 38- unable to run utility.";

}  // namespace

CFrameLaunches::CFrameLaunches(QWidget* owner, IFrameDialogs& dialogs, ILauncher& launcher)
    : m_owner(owner), m_dialogs(dialogs), m_launcher(launcher), m_messages(owner, dialogs) {}

void CFrameLaunches::EditScript() {
    // try_to_lock keeps the GUI thread from waiting behind a job; while one holds the project, no
    // dialog opens and nothing starts.
    std::unique_lock project(g_csProject, std::try_to_lock);
    if (!project.owns_lock()) return;  // a job runs: busy
    const std::optional<QString> file =
        m_dialogs.OpenFile(m_owner, "Open script file", "Script Files (*.scp);;All Files (*)",
                           FromBytes(ProjectScriptDirectory()));
    // A cancelled file dialog ends the command with no message.
    if (!file) return;
    // The chosen file is the only argument and the project directory is the working directory; 37
    // is the number in the error text.
    LaunchHelper(37, kScriptEditor,
                 SettingCommand(g_settings.GetGlobal(global_key::texted), {ToBytes(*file)},
                                ProjectDirectory()));
}

void CFrameLaunches::Preview() {
    std::unique_lock project(g_csProject, std::try_to_lock);
    if (!project.owns_lock()) return;  // a job runs: busy
    const std::string name = g_strProject.Get();
    const std::string top = g_settings.Get(name, project_key::htmltop);
    // Checked before the directory, so when neither is set the error shown is the missing page.
    if (top.empty()) {
        m_messages.Error(
            "ERROR 39- top-level HTML document not defined. (Before previewing HTML, you need to "
            "run a script.)");
        return;
    }
    const std::string dir = HtmlRootDirectory(ProjectDirectory());
    if (!IsOpenableDirectory(dir)) {
        m_messages.Error(
            "ERROR 94- local HTML directory could not be opened. Check program settings.");
        return;
    }
    LaunchHelper(40, kWebBrowser,
                 BrowserCommand(g_settings.GetGlobal(global_key::webb), dir + "/" + top));
}

void CFrameLaunches::OpenDatabase() {
    const std::string database = g_settings.Get(g_strProject.Get(), project_key::database);
    // A setting of only blanks splits to nothing and counts as undefined.
    if (SplitCommandLine(database).empty()) {
        m_messages.Error(
            "ERROR 43- user database has not been defined. Check Helper Apps settings under "
            "Project settings.");
        return;
    }
    // The setting is a whole command line; the words after the first become arguments.
    Launch(SettingCommand(database, {}, ProjectDirectory()),
           "ERROR 42- unable to run database. Check Helper Apps settings under Project "
           "Settings.");
}

void CFrameLaunches::ListOutput() {
    LaunchHelper(37, kListFileViewer,
                 SettingCommand(g_settings.GetGlobal(global_key::listviewer),
                                {ProjectFile("listfile.txt")}, ProjectDirectory()));
}

void CFrameLaunches::RunUtility(const char* program) {
    Launch(ProgramDirCommand(program), kUtilityFailed);
}

void CFrameLaunches::Launch(const std::optional<LaunchCommand>& command, std::string_view failure) {
    // A command that could not be built and a launch that fails both show the same text.
    if (!command || !m_launcher.Launch(*command)) m_messages.Error(failure);
}

void CFrameLaunches::LaunchHelper(int number, const HelperProgram& helper,
                                  const std::optional<LaunchCommand>& command) {
    std::string message;
    // The program's path is shown as it is, never rewritten by the program title.
    if (!StartHelper(m_launcher, number, helper, command, &message))
        m_messages.Show(message, kErrorIcon);
}
