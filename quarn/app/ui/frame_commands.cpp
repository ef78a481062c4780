/*
 * One constant table describes every command of the main window's menus and toolbars: its id, its
 * menu text with the access key after "&", its shortcut, its status-bar prompt, its tooltip and
 * when it is enabled. FrameCommands hands out the whole table in menu order, and FindFrameCommand
 * looks up a single row by id. Each of the thirty ids in frame_command has exactly one row, and no
 * two rows share an id, so a lookup finds at most one row. Rows whose text has no "&", such as
 * Help and the FTP and project selector rows, name a button rather than a menu entry.
 */
#include "quarn/app/ui/frame_commands.h"

namespace {

using namespace frame_command;
// Short aliases keep each row of the table on one or two lines.
constexpr CommandEnable kAlways = CommandEnable::kAlways;
constexpr CommandEnable kIdle = CommandEnable::kIdle;
constexpr CommandEnable kNever = CommandEnable::kNever;

// Row order is menu order, and the strings are literals, so every string_view in the table points
// at static storage.
constexpr FrameCommand kCommands[] = {
    {kOpenRunScript, "Open/&Run Script", "Ctrl+Shift+R", "Open and run a script file", "Run script",
     kIdle},
    {kOpenEditScript, "Open/&Edit Script", "Ctrl+Shift+E", "Open a script file in the editor",
     "Edit script", kIdle},
    {kEditOutputFiles, "Edit Output &Files", "", "Edit the project's output files", "Output files",
     kIdle},
    {kOpenDatabase, "Open/Edit D&atabase", "Ctrl+D", "Open the project's database", "Open database",
     kIdle},
    {kExit, "E&xit", "", "Quit the application", "Exit", kAlways},
    {kPreview, "Preview &Web Site", "Ctrl+H", "Preview the web site in the browser",
     "Preview web site", kIdle},
    {kPublish, "&Publish", "Ctrl+P", "Publish project", "Publish!", kIdle},
    {kUploadChanged, "&Changed Files Only", "", "Upload the files changed since the last upload",
     "Changed files only", kIdle},
    {kUploadAllOutput, "&All Output Files", "", "Upload every output file", "All output files",
     kIdle},
    {kUploadDirectory, "All Files In &Directory", "", "Upload every file in the HTML directory",
     "All files in directory", kIdle},
    {kNewProject, "&New Project...", "Ctrl+N", "Create a new project", "New project", kIdle},
    {kSelectProject, "&Select Project", "Ctrl+Shift+P", "Choose the active project in the list",
     "Select project", kIdle},
    {kDeleteProject, "&Delete Project...", "Ctrl+Shift+D", "Delete the selected project",
     "Delete project", kIdle},
    {kResetUpload, "Rese&t Project Upload Status", "", "Mark every output file for upload",
     "Reset upload status", kIdle},
    {kProjectSettings, "P&roject Settings", "Ctrl+S", "Change the project's settings",
     "Project settings", kIdle},
    {kShowMainBar, "Show Main &Toolbar", "", "Show or hide the main toolbar", "Main toolbar",
     kAlways},
    {kShowProjectBar, "Show &Project Toolbar", "", "Show or hide the project toolbar",
     "Project toolbar", kAlways},
    {kShowStatusBar, "Show &Status Bar", "", "Show or hide the status bar", "Status bar", kAlways},
    {kShowScripts, "Show Project Scripts &Window", "", "Show or hide the Project Scripts window",
     "Project scripts", kAlways},
    {kListOutput, "View Scripter List &Output", "Ctrl+L", "View the script's list output",
     "List output", kIdle},
    {kEventLog, "System Event &Log", "", "View the system event log", "Event log", kIdle},
    {kWizard, "Script &Wizard", "Ctrl+W", "Create a script with the wizard", "Script wizard",
     kIdle},
    {kTolvane, "&Tolvane", "", "Start the script editor", "Tolvane", kIdle},
    {kClearError, "Clear Status &Error Flag", "Ctrl+F", "Clear the error flag of the status bar",
     "Clear error flag", kAlways},
    {kProgramSettings, "&Program Settings", "", "Change the program's settings", "Program settings",
     kIdle},
    {kHelpTopics, "&Help Topics", "", "List Help topics", "Help Topics", kNever},
    {kContextHelp, "Help", "", "Display help for clicked on buttons, menus and windows", "Help",
     kNever},
    {kCancel, "&Cancel", "", "Cancel current operation", "Cancel", kAlways},
    {kFtp, "FTP files to server", "", "FTP files to server", "FTP files to server", kIdle},
    {kProjectCombo, "Select active Project", "", "Select active Project", "Select active Project",
     kIdle},
};

}  // namespace

// The span views the static array directly, so it stays valid for the whole run and copies
// nothing.
std::span<const FrameCommand> FrameCommands() {
    return kCommands;
}

// A linear scan over the thirty rows; an id not in the table gives null, so callers must check
// before dereferencing, and a row found stays valid for the whole run.
const FrameCommand* FindFrameCommand(int id) {
    for (const FrameCommand& command : kCommands) {
        if (command.id == id) return &command;
    }
    return nullptr;
}
