#pragma once
// The script wizard's answers and where its files go. The pages of the wizard read and write the
// answers; Finish runs the generator of the chosen kind on an escaped copy. No widgets here.

#include <optional>
#include <string>

#include "kestrel/wizard_answers.h"
#include "shared/launcher.h"

class CKestrelApp : public WizardAnswers {
public:
    // Where the files are written; empty for the current directory.
    std::string m_strDirectory;
    // The project's HTML root (key roothtml), into which the scripts copy the navigation pictures
    // where it has none; relative to m_strDirectory unless absolute.
    std::string m_strHtmlRoot = "html";
    // Why the last generator failed.
    std::string m_strMessage;

    // Runs the generator of m_nScriptType (none for another value) on the answers escaped for the
    // script language; the answers stay as they are. Pages with navigation links also get the
    // links' pictures beside the script, which copies them into the HTML root where it has none.
    // 1, or 0 with m_strMessage.
    int WriteScripts();

    // What "open on exit" starts once the files are written: the editor `texted` (a program
    // setting; bare names are looked up in `programDir` first) on the script, or for a web-form
    // project the notes in the desktop's viewer. nullopt when nothing is to be opened.
    std::optional<LaunchCommand> OpenOnExitCommand(const std::string& programDir,
                                                   const std::string& texted) const;
};
