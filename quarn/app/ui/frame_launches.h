#pragma once
// The main window's commands that start other programs: the script editor, the web browser over
// the published pages, the project's database, the list file viewer, kestrel and tolvane. A
// program that cannot be started is named in an error box. GUI thread only; like the window, it
// never waits for g_csProject: a command that needs the project does nothing while a job holds it.

#include <optional>
#include <string_view>

#include "quarn/app/ui/frame_messages.h"

class IFrameDialogs;
class ILauncher;
class QWidget;
struct HelperProgram;
struct LaunchCommand;

class CFrameLaunches {
public:
    // `owner`, `dialogs` and `launcher` outlive this.
    CFrameLaunches(QWidget* owner, IFrameDialogs& dialogs, ILauncher& launcher);

    // Asks for a script of the project and opens it in the script editor.
    void EditScript();
    // Opens the project's top-level page in the web browser.
    void Preview();
    void OpenDatabase();
    void ListOutput();
    // Starts `program` (kestrel, tolvane) from the program directory.
    void RunUtility(const char* program);

private:
    // Starts `command`, or shows `failure` when it cannot be started or is none.
    void Launch(const std::optional<LaunchCommand>& command, std::string_view failure);
    // Starts a helper program of Program Settings; its failure message (number `number`) names
    // the program and the setting.
    void LaunchHelper(int number, const HelperProgram& helper,
                      const std::optional<LaunchCommand>& command);

    QWidget* m_owner;
    IFrameDialogs& m_dialogs;
    ILauncher& m_launcher;
    CFrameMessages m_messages;
};
