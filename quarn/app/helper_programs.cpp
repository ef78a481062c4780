/*
 * Starts a helper program through a launcher. When the helper's command is empty or fails to
 * launch, it builds the numbered message that names what was tried and which setting to check.
 */
#include "quarn/app/helper_programs.h"

std::string HelperStartFailure(int number, const HelperProgram& helper,
                               const std::optional<LaunchCommand>& command) {
    // With no command the message ends ": none is set."; otherwise it quotes the program, as in "
    // \"gedit\".".
    const std::string tried = command ? " \"" + command->program + "\"." : ": none is set.";
    return "ERROR " + std::to_string(number) + "- unable to run " + std::string(helper.what) +
           tried + " Check " + std::string(helper.field) +
           " under Helper Applications in Program Settings.";
}

int StartHelper(ILauncher& launcher, int number, const HelperProgram& helper,
                const std::optional<LaunchCommand>& command, std::string* message) {
    // An empty command is never handed to the launcher.
    if (command && launcher.Launch(*command)) return 1;
    *message = HelperStartFailure(number, helper, command);
    return 0;
}
