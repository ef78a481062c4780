/*
 * Keeps the main toolbar's project selector in step with the active project and runs the project
 * commands behind it. Each command first tries g_csProject without waiting and returns at once
 * when a job holds it. Switch also checks the idle callback, and puts the selector back on the
 * active project when the switch cannot happen. New and Delete refill the list from the settings
 * and run the `changed` callback. Switch runs the callback after a successful switch and
 * SelectPending runs it every time. Reset Upload changes neither the list nor the active project,
 * so it calls neither.
 */
#include "quarn/app/ui/frame_projects.h"

#include <QComboBox>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "quarn/app/project_commands.h"
#include "quarn/app/project_name.h"
#include "quarn/app/project_switch.h"
#include "quarn/app/ui/frame_dialogs.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "quarn/services/settings.h"
#include "shared/widgets/ui_text.h"

namespace {

// Used as the message type of each warning shown here, alone or ORed with the bits that choose the
// buttons and the default.
constexpr int kWarning = 48;

}  // namespace

CFrameProjects::CFrameProjects(QWidget* owner, QComboBox& selector, IFrameDialogs& dialogs,
                               std::function<bool()> idle, std::function<void()> changed)
    : m_owner(owner),
      m_selector(selector),
      m_dialogs(dialogs),
      m_idle(std::move(idle)),
      m_changed(std::move(changed)),
      m_messages(owner, dialogs) {}

// findText gives -1 when the active project is not in the list, which leaves nothing selected;
// Switch and Delete then see index -1.
void CFrameProjects::Fill() {
    m_selector.clear();
    for (const std::string& name : g_settings.ReadProjectList())
        m_selector.addItem(FromBytes(name));
    m_selector.setCurrentIndex(
        m_selector.findText(FromBytes(g_strProject.Get()), Qt::MatchFixedString));
}

// Qt::MatchFixedString matches without regard to case, so a pending "SHOP" selects the listed
// "shop". An unlisted name leaves the selection as it was, yet `changed` still runs.
void CFrameProjects::SelectPending() {
    const int index =
        m_selector.findText(FromBytes(g_szPendingProject.Get()), Qt::MatchFixedString);
    if (index >= 0) m_selector.setCurrentIndex(index);
    m_changed();
}

void CFrameProjects::Switch(int index) {
    const QString active = FromBytes(g_strProject.Get());
    // Captures the project that was active on entry, so every early return below puts the selector
    // back on it.
    const auto back = [&] {
        m_selector.setCurrentIndex(m_selector.findText(active, Qt::MatchFixedString));
    };
    // The lock, once held, stays held to the end of the method, across the directory creation and
    // the switch.
    std::unique_lock project(g_csProject, std::try_to_lock);
    // Both tests are needed. A job can hold the lock before it has reported busy, and the idle
    // flag can say busy while the lock is free.
    if (!project.owns_lock() || !m_idle()) {
        back();  // a job runs: busy
        return;
    }
    const std::string name = ToBytes(m_selector.itemText(index));
    // A listed project whose directory went away gets it back.
    if (CheckProjectName(name) == ProjectNameFault::kNone) {
        std::error_code ignored;
        std::filesystem::create_directories(
            std::filesystem::path(g_strProgramDir) / "projects" / name / "html", ignored);
    }
    if (!SwitchActiveProject(name)) {
        m_messages.Show("Unable to change to project \"" + name + "\".", kWarning);
        back();
        return;
    }
    m_changed();
}

// The lock is held from before the name dialog to the end, through the check and the creation.
void CFrameProjects::New() {
    std::unique_lock project(g_csProject, std::try_to_lock);
    if (!project.owns_lock()) return;  // a job runs: busy
    const std::optional<QString> typed = m_dialogs.AskProjectName(m_owner);
    if (!typed) return;
    CProjectCommands commands;
    std::string name;
    // What gets created is the name CheckNewName writes to `name`, not the typed text; a refusal
    // leaves its reason in m_strMessage.
    if (!commands.CheckNewName(ToBytes(*typed), &name)) {
        m_messages.Show(commands.m_strMessage, kWarning);
        return;
    }
    if (!commands.Create(name)) {
        m_messages.Error(commands.m_strMessage);
        return;
    }
    Fill();
    m_changed();
}

void CFrameProjects::Delete() {
    std::unique_lock project(g_csProject, std::try_to_lock);
    if (!project.owns_lock()) return;  // a job runs: busy
    // Index -1 means nothing is selected, as after Fill finds no active project, so there is
    // nothing to delete.
    if (m_selector.currentIndex() < 0) return;
    const std::string name = ToBytes(m_selector.currentText());
    CProjectCommands commands;
    if (!commands.CheckDelete(name)) {
        m_messages.Show(commands.m_strMessage, kWarning);
        return;
    }
    // OK Cancel, Cancel the default: Enter never deletes.
    if (m_messages.Show(CProjectCommands::DeleteQuestion(name), 1 | kWarning | 256) !=
        prompt_answer::kOk)
        return;
    // The list is refilled and `changed` runs even when the delete fails, so the selector shows
    // what is actually left.
    if (!commands.Delete(name)) m_messages.Error(commands.m_strMessage);
    Fill();
    m_changed();
}

void CFrameProjects::ResetUpload() {
    std::unique_lock project(g_csProject, std::try_to_lock);
    if (!project.owns_lock()) return;  // a job runs: busy
    // Only a Yes answer goes on; any other answer leaves the upload status untouched.
    if (m_messages.Show(CProjectCommands::kResetUploadQuestion, 4 | kWarning) !=
        prompt_answer::kYes)
        return;
    CProjectCommands commands;
    if (!commands.ResetUploadStatus()) m_messages.Error(commands.m_strMessage);
}
