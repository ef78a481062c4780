// The editor frame's own commands of the Tools and Help menus: the script wizard, the options,
// the run-time encoding of a script and About.
#include <unistd.h>

#include "shared/launcher.h"
#include "tolvane/ed_prompts.h"
#include "tolvane/editor_frame.h"
#include "tolvane/encode_command.h"
#include "tolvane/encode_script_dlg.h"
#include "tolvane/settings_dlg.h"

void CMainFrame::OnToolsWizard() {
    std::string program = m_programDir + "/kestrel";
    // The kestrel beside the program is used when the program directory is known and the file is
    // executable; otherwise the bare name goes to the launcher.
    if (m_programDir.empty() || ::access(program.c_str(), X_OK) != 0) program = "kestrel";
    // A result of 0 from Launch is taken as failure.
    if (m_launcher.Launch(LaunchCommand{program, {}, {}}) == 0)
        m_prompts.MessageBox(this, QStringLiteral("Unable to run utility."),
                             IEdPrompts::Icon::kStop);
}

void CMainFrame::OnOptions() {
    CSettingsDlg dialog(ReadEdOptions(m_settings), this);
    // Settings are written only when the dialog is accepted, and a failed write is shown with its
    // error text.
    if (dialog.exec() != QDialog::Accepted) return;
    std::string error;
    if (!WriteEdOptions(m_settings, dialog.Options(), &error))
        m_prompts.MessageBox(this, QString::fromStdString(error), IEdPrompts::Icon::kStop);
}

void CMainFrame::EncodeRuntimeScript() {
    CEncodeScriptDlg dialog(ReadEncodePaths(m_settings), m_prompts, this);
    CEncodeCommand command;
    dialog.SetEncode([&](const CEncodePaths& paths) {
        // The paths are stored before encoding, so they are remembered even when the encode fails.
        WriteEncodePaths(m_settings, paths, nullptr);
        // Returning true lets the dialog close; false keeps it open.
        if (command.Encode(paths.input, paths.output) != 0) return true;
        // Over the dialog, which stays open with both paths.
        m_prompts.MessageBox(&dialog, QString::fromStdString(command.m_strMessage),
                             IEdPrompts::Icon::kNone);
        return false;
    });
    // After acceptance, the success message of the last Encode is shown over the frame.
    if (dialog.exec() != QDialog::Accepted) return;
    m_prompts.MessageBox(this, QString::fromStdString(command.m_strMessage),
                         IEdPrompts::Icon::kNone);
}

void CMainFrame::OnAbout() {
    m_prompts.MessageBox(this, QStringLiteral("Tolvane Version 2.0.2"),
                         IEdPrompts::Icon::kInformation, QStringLiteral("About Tolvane"));
}
