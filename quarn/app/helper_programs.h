#pragma once
// The helper programs of Program Settings, Helper Applications (script editor, web browser, list
// file viewer): starting one, and what a failed start says. The message names the program that
// was tried and the setting that chose it, so a missing browser is never a silent click.

#include <optional>
#include <string>
#include <string_view>

#include "shared/launcher.h"

struct HelperProgram {
    std::string_view what;   // in the message: "unable to run " + what
    std::string_view field;  // the setting's field on the Helper Applications page
};

inline constexpr HelperProgram kScriptEditor{"text editor", "Script editor"};
inline constexpr HelperProgram kWebBrowser{"web browser", "Web browser"};
inline constexpr HelperProgram kListFileViewer{"list file viewer", "List file editor"};

// The message numbered `number` for `helper` when `command` could not be started (nullopt: its
// setting is empty).
std::string HelperStartFailure(int number, const HelperProgram& helper,
                               const std::optional<LaunchCommand>& command);

// Starts `command` of `helper` through `launcher` without waiting for it. 0 with `message`
// (HelperStartFailure) when it is empty or could not be started, else 1.
int StartHelper(ILauncher& launcher, int number, const HelperProgram& helper,
                const std::optional<LaunchCommand>& command, std::string* message);
