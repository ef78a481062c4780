/*
 * Carries out the answer to the start-up readme prompt: reads the readme setting and builds the
 * browser command from webb and the program directory.
 */
#include "quarn/app/readme_offer.h"

#include "quarn/app/helper_programs.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

bool ReadmeWanted() {
    return g_settings.GetGlobal(global_key::readme) != 0;
}

LaunchCommand ReadmeCommand() {
    return BrowserCommand(g_settings.GetGlobal(global_key::webb), g_strProgramDir + "/readme.txt");
}

int AnswerReadme(bool view, bool dontShowAgain, ILauncher& launcher, std::string* message) {
    // The two steps run independently, so a browser that fails to start still lets the readme key
    // be written.
    int ok = 1;
    if (view && !StartHelper(launcher, 40, kWebBrowser, ReadmeCommand(), message)) ok = 0;
    if (dontShowAgain && g_settings.Set(kGlobalSection, global_key::readme, 0) == 0) ok = 0;
    return ok;
}
