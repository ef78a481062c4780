/*
 * A tool window that lists the current project's script files and offers Run, Edit, Delete and
 * Refresh from a right-click menu, with a double-click doing Run. The constructor builds the menu
 * actions and fills the list once; RefreshList must be called again to pick up later changes on
 * disk. Run posts a job to the task poster, Edit starts the configured editor through the
 * launcher, and Delete asks through the frame dialogs before removing a file; failures are shown
 * through those same dialogs. Whether the window is shown is kept in m_nShow as kShown or kHidden,
 * and every change is announced through ShowStateChanged.
 */
#include "quarn/app/ui/project_scripts_dlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <mutex>

#include "quarn/app/helper_programs.h"
#include "quarn/app/launch_commands.h"
#include "quarn/app/project_scripts.h"
#include "quarn/app/task_job.h"
#include "quarn/app/ui/frame_dialogs.h"
#include "quarn/services/messages.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "quarn/services/settings.h"
#include "shared/widgets/caption_width.h"
#include "shared/widgets/screen_place.h"
#include "shared/widgets/ui_text.h"

namespace {

// These ids become object names, so the dialog, the list and each menu action can be found by
// number with findChild.
constexpr int kDialogId = 183;
constexpr int kListId = 1011;
constexpr int kRunId = 32848;
constexpr int kEditId = 32849;
constexpr int kDeleteId = 32850;
constexpr int kRefreshId = 32851;
constexpr int kErrorIcon = 16;
constexpr int kYesNoWarning = 4 | 48;

}  // namespace

// The menu is not owned here; the dialog creates it with itself as parent and passes it in.
CScriptListBox::CScriptListBox(QWidget* parent, QMenu* menu) : QListWidget(parent), m_menu(menu) {}

void CScriptListBox::contextMenuEvent(QContextMenuEvent* event) {
    // Making the clicked item current first lets the menu's commands act on it. A right-click on
    // empty space leaves the current item unchanged.
    if (QListWidgetItem* item = itemAt(event->pos())) setCurrentItem(item);
    m_menu->popup(event->globalPos());
}

// The list's initializer uses m_menu, so m_menu must be declared before m_list in the header,
// because members are initialized in declaration order.
CProjectScriptsDlg::CProjectScriptsDlg(QWidget* owner, ITaskPoster& tasks, IFrameDialogs& dialogs,
                                       ILauncher& launcher)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_tasks(tasks),
      m_dialogs(dialogs),
      m_launcher(launcher),
      m_menu(new QMenu(this)),
      m_list(new CScriptListBox(this, m_menu)) {
    setObjectName(QString::number(kDialogId));
    setWindowTitle("Project Scripts");
    setMinimumWidth(CaptionWidth(*this, windowTitle()));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The window can appear beside the main window without taking the keyboard focus away from it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setSizeGripEnabled(true);
    m_list->setObjectName(QString::number(kListId));
    m_list->setToolTip("Right-click to edit script, double-click to run");
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Run(); });

    // Each action gets its id as its object name, so the menu holds Run, Edit, Delete, a
    // separator, then Refresh.
    const auto command = [&](int id, const char* text, void (CProjectScriptsDlg::*slot)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, slot);
        m_menu->addAction(action);
    };
    command(kRunId, "&Run", &CProjectScriptsDlg::Run);
    command(kEditId, "&Edit", &CProjectScriptsDlg::Edit);
    command(kDeleteId, "&Delete", &CProjectScriptsDlg::Delete);
    m_menu->addSeparator();
    command(kRefreshId, "Re&fresh", &CProjectScriptsDlg::RefreshList);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    RefreshList();
}

void CProjectScriptsDlg::RefreshList() {
    m_list->clear();
    for (const std::string& name : ListProjectScripts())
        m_list->addItem(FromBytes(name));
}

// Both a current item and its selection are required. After clearSelection the current item
// remains but is no longer selected, so the result is an empty string.
QString CProjectScriptsDlg::SelectedName() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item != nullptr && item->isSelected() ? item->text() : QString();
}

void CProjectScriptsDlg::Run() {
    const std::string path = ProjectScriptPath(ToBytes(SelectedName()));
    // An overlong path is reported with message 66 and no job is posted.
    if (path.size() > kMaxPath) {
        ShowError(LoadMessage(66, path));
        return;
    }
    m_tasks.PostJob(TaskJob{TASK_RUN_SCRIPT, 0, path, kNoRequester});
}

void CProjectScriptsDlg::Edit() {
    // A try-lock keeps the GUI thread from blocking while a job holds the project lock. The lock
    // stays held until the helper has been started.
    std::unique_lock project(g_csProject, std::try_to_lock);
    if (!project.owns_lock()) return;  // a job runs: busy
    std::string message;
    // On failure StartHelper fills `message` with the text for message 37, which is then shown.
    if (!StartHelper(
            m_launcher, 37, kScriptEditor,
            SettingCommand(g_settings.GetGlobal(global_key::texted),
                           {ProjectScriptPath(ToBytes(SelectedName()))}, ProjectScriptDirectory()),
            &message))
        ShowError(message);
}

void CProjectScriptsDlg::Delete() {
    const std::string name = ToBytes(SelectedName());
    // With nothing selected, no question is asked.
    if (name.empty()) return;
    const QString question =
        FromBytes(WithProgramTitle("Are you sure you want to permanently delete the script file?"));
    // Any answer other than Yes leaves the file in place.
    if (m_dialogs.MessageBox(this, question, FromBytes(g_strProgramTitle.Get()), kYesNoWarning) !=
        prompt_answer::kYes)
        return;
    DeleteProjectScript(name);  // a file that stays is shown again by the refresh
    RefreshList();
}

void CProjectScriptsDlg::ShowError(std::string_view text) {
    m_dialogs.MessageBox(this, FromBytes(text), FromBytes(g_strProgramTitle.Get()), kErrorIcon);
}

void CProjectScriptsDlg::RestorePlacement(QPoint frameTopLeft) {
    // The saved placement is read relative to the main window's top-left and given the
    // caption-based minimum width. With nothing saved, the test expects the window beside the main
    // window at 222 pixels high.
    const ScriptsWindowPlacement placement =
        ReadScriptsPlacement(frameTopLeft.x(), frameTopLeft.y(), minimumWidth());
    PlaceOnScreen(this, {placement.left, placement.top, placement.width, placement.height});
    // Any saved state other than kHidden counts as shown. Nothing is shown here; ApplyShowState
    // does that later, while the signal lets the toggle command match now.
    m_nShow = placement.show != kHidden ? kShown : kHidden;
    emit ShowStateChanged(m_nShow != kHidden);
}

void CProjectScriptsDlg::SavePlacement() const {
    // The saved state is m_nShow, not isVisible(), so a window that is hidden only because the
    // main window went to the tray is still saved as shown.
    WriteScriptsPlacement({x(), y(), width(), height(), m_nShow});
}

void CProjectScriptsDlg::SetShowState(int show) {
    m_nShow = show != kHidden ? kShown : kHidden;
    setVisible(m_nShow != kHidden);
    emit ShowStateChanged(m_nShow != kHidden);
}

void CProjectScriptsDlg::ApplyShowState() {
    // This only shows the window and never hides it, so a window the user hid stays hidden.
    if (m_nShow != kHidden) show();
}

void CProjectScriptsDlg::SetListEnabled(bool enabled) {
    m_list->setEnabled(enabled);
}

void CProjectScriptsDlg::reject() {
    // The close box, and Escape (which QDialog routes through reject), hide the window and record
    // the hidden state instead of ending the dialog.
    SetShowState(kHidden);
}

void CProjectScriptsDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Return are consumed here and never reach QDialog's default-button handling. Escape
    // still falls through to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
