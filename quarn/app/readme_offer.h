#pragma once
// The readme that start-up offers (global key readme): what the prompt's answer does, apart from
// the window that asks.

#include <string>

#include "quarn/app/launch_commands.h"

// True when start-up offers the readme.
bool ReadmeWanted();
// The browser of the setting webb (the desktop's default when empty) opening readme.txt of the
// program directory.
LaunchCommand ReadmeCommand();
// `view` starts the browser through `launcher`, without waiting for it; a ticked `dontShowAgain`
// writes readme = 0. 0 when the browser could not be started (`message` then says so and names
// the setting) or the key not written, else 1.
int AnswerReadme(bool view, bool dontShowAgain, ILauncher& launcher, std::string* message);
