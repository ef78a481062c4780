// tolvane: the script editor. Opens the scripts named on the command line, or a new one.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/profile_file.h"
#include "platform/program_directory.h"
#include "shared/launcher.h"
#include "tolvane/ed_app.h"
#include "tolvane/ed_prompts.h"
#include "tolvane/editor_frame.h"
#include "tolvane/tolvane_icon.h"

namespace {

// Returns true when any of the three variables is set and non-empty. An explicitly chosen Qt
// platform counts as a display.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // This is checked before QApplication is built, so the program exits with its own message and
    // code 1.
    if (!HasDisplay()) {
        std::fprintf(stderr, "tolvane: no display (set DISPLAY or WAYLAND_DISPLAY)\n");
        return 1;
    }
    CEdApp app;
    app.BuildFunctionLists();
    QApplication application(argc, argv);
    ApplyTolvaneIdentity();

    const std::string programDir = platform::ProgramDirectory("");
    platform::ProfileFile settings(SettingsFilePath(programDir));
    CQtEdPrompts prompts;
    CProcessLauncher launcher;
    CMainFrame frame(app, settings, prompts, launcher, programDir);
    QStringList files = QApplication::arguments();
    // The first argument is the program itself; the remaining ones are script paths for Start.
    files.removeFirst();
    // If Start returns false, the program exits with code 1 before the event loop runs.
    if (!frame.Start(files)) return 1;
    return QApplication::exec();
}
