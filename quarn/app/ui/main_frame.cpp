/*
 * Builds quarn's main window and connects it to the task thread. The constructor first makes each
 * command a QAction named by its numeric id, then the menus, toolbars, status panes and tray,
 * which look those actions up. Next come the Project Scripts window and CFrameProjects, which need
 * the selector and that window to exist. Only then does it load the bar layout and the project
 * list and install the queue's wake-up. The wake-up queues one DrainQueue on the GUI thread.
 * DrainQueue hands each WM_FRAMENOTIFY to OnFrameNotify, then recomputes command enabling and the
 * panes from m_bIdle and the settings.
 */
#include "quarn/app/ui/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMoveEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <mutex>
#include <optional>

#include "quarn/app/process_priority.h"
#include "quarn/app/project_scripts.h"
#include "quarn/app/ui/event_log_dlg.h"
#include "quarn/app/ui/frame_commands.h"
#include "quarn/app/ui/frame_dialogs.h"
#include "quarn/app/ui/frame_menus.h"
#include "quarn/app/ui/frame_projects.h"
#include "quarn/app/ui/main_window_place.h"
#include "quarn/app/ui/output_files_dlg.h"
#include "quarn/app/ui/program_settings_sheet.h"
#include "quarn/app/ui/progress_dlg.h"
#include "quarn/app/ui/project_combo.h"
#include "quarn/app/ui/project_scripts_dlg.h"
#include "quarn/app/ui/project_settings_sheet.h"
#include "quarn/app/ui/quarn_view.h"
#include "quarn/app/ui/splash_dlg.h"
#include "quarn/app/ui/tray_icon.h"
#include "quarn/app/upload.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/prompt.h"
#include "quarn/services/settings.h"
#include "shared/widgets/bar_state.h"
#include "shared/widgets/screen_place.h"
#include "shared/widgets/toolbar_ex.h"
#include "shared/widgets/ui_text.h"

namespace {

using namespace frame_command;

// Object names of the two toolbars and the two status panes; the tests find the panes by these
// numbers.
constexpr int kProjectBarId = 59392;
constexpr int kMainBarId = 59397;
constexpr int kBusyPaneId = 59142;
constexpr int kErrorPaneId = 59143;

}  // namespace

CMainFrame::CMainFrame(platform::MessageQueue& queue, ITaskPoster& tasks, IFrameDialogs& dialogs,
                       ILauncher& launcher, ITrayIcon& tray)
    : m_queue(queue),
      m_tasks(tasks),
      m_dialogs(dialogs),
      m_launcher(launcher),
      m_tray(tray),
      m_launches(this, dialogs, launcher),
      m_messages(this, dialogs),
      m_pView(new CQuarnView(this)) {
    setObjectName("CMainFrame");
    setWindowTitle(CFrameMessages::Caption());
    m_pView->setObjectName("CQuarnView");
    setCentralWidget(m_pView);
    // Order matters: CreateMenus, CreateBars and CreateTray all fetch actions through Command,
    // which finds only what CreateCommands has made.
    CreateCommands();
    CreateMenus();
    CreateBars();
    CreateTray();
    PlaceWindow();
    // Made after the commands because its show state is tied to the kShowScripts action just
    // below.
    m_wndScripts = new CProjectScriptsDlg(this, m_tasks, m_dialogs, m_launcher);
    connect(m_wndScripts, &CProjectScriptsDlg::ShowStateChanged, Command(kShowScripts),
            &QAction::setChecked);
    // Given the frame position that PlaceWindow has already set.
    m_wndScripts->RestorePlacement(pos());
    // Built only now, because it keeps a reference to the combo made in CreateBars and its
    // `changed` callback refreshes the scripts window. Its idle callback reads m_bIdle, which
    // OnFrameNotify keeps current.
    m_projects = std::make_unique<CFrameProjects>(
        this, *m_wndProjectCombo, m_dialogs, [this] { return m_bIdle != 0; },
        [this] { m_wndScripts->RefreshList(); });
    // QComboBox::activated fires only when the user picks an item, so Fill's and SelectPending's
    // setCurrentIndex calls never start a switch.
    connect(m_wndProjectCombo, &QComboBox::activated, this,
            [this](int index) { m_projects->Switch(index); });
    // Needs the toolbars to exist already, and uses the same section that SavePlacement writes.
    LoadBarState(*this, g_settings.File(), BarStateSection());
    // The value taken is thrown away, so only status text posted from now on reaches the log.
    g_szStatusMailbox.Take();
    setAcceptDrops(true);
    FillProjectCombo();
    UpdateCommands();
    UpdatePanes();
    // Installed last, once everything DrainQueue and OnFrameNotify touch exists.
    m_queue.SetWakeUp([this] { WakeUp(); });
    m_pView->setFocus();
}

CMainFrame::~CMainFrame() {
    m_tray.Hide();
    // Cleared so that the queue stops calling into a window that is being destroyed.
    m_queue.SetWakeUp({});
}

std::string CMainFrame::BarStateSection() {
    return std::string(kGlobalSection) + "\\toolbar";
}

// Looks among direct children only, by the id written in decimal. The result is null for an id
// without an action, such as kProjectCombo, whose placeholder CreateBars deletes.
QAction* CMainFrame::Command(int id) const {
    return findChild<QAction*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

CProgressDlg* CMainFrame::ProgressDlg() const {
    return m_pProgressDlg;
}

CSplashDlg* CMainFrame::Splash() const {
    return m_pSplash;
}

void CMainFrame::CreateCommands() {
    for (const FrameCommand& command : FrameCommands()) {
        // The selector is a combo box that CreateBars inserts, not an action.
        if (command.id == kProjectCombo) continue;
        auto* action =
            new QAction(FrameCommandIcon(*style(), command.id), FromBytes(command.text), this);
        action->setObjectName(QString::number(command.id));
        action->setStatusTip(FromBytes(command.prompt));
        action->setToolTip(FromBytes(command.tip));
        if (!command.shortcut.empty())
            action->setShortcut(QKeySequence(FromBytes(command.shortcut)));
        // kIdle commands start enabled here; UpdateCommands then ties them to m_bIdle.
        action->setEnabled(command.enable != CommandEnable::kNever);
    }
    const auto on = [this](int id, auto slot) {
        connect(Command(id), &QAction::triggered, this, slot);
    };
    on(kOpenRunScript, [this] { OnOpenRunScript(); });
    on(kPublish, [this] { PostJob(TASK_PUBLISH); });
    on(kUploadChanged, [this] { PostJob(TASK_UPLOAD, UPLOAD_CHANGED_ONLY); });
    on(kUploadAllOutput, [this] { PostJob(TASK_UPLOAD, UPLOAD_ALL_OUTPUT); });
    on(kUploadDirectory, [this] { PostJob(TASK_UPLOAD, UPLOAD_ALL_IN_DIRECTORY); });
    // Uses the active project's uploadchg setting as the upload mode, read at the moment of the
    // click.
    on(kFtp, [this] {
        PostJob(TASK_UPLOAD, g_settings.Get(g_strProject.Get(), project_key::uploadchg));
    });
    on(kOpenEditScript, [this] { m_launches.EditScript(); });
    on(kNewProject, [this] { m_projects->New(); });
    on(kDeleteProject, [this] { m_projects->Delete(); });
    on(kSelectProject, [this] { OnSelectProject(); });
    on(kResetUpload, [this] { m_projects->ResetUpload(); });
    on(kPreview, [this] { m_launches.Preview(); });
    on(kProjectSettings, [this] { OnProjectSettings(); });
    on(kEventLog, [this] { OnEventLog(); });
    on(kEditOutputFiles, [this] { OnEditOutputFiles(); });
    on(kShowScripts, [this] {
        // Any state other than hidden counts as showing, so the click hides it; a hidden window is
        // shown.
        m_wndScripts->SetShowState(m_wndScripts->ShowState() != CProjectScriptsDlg::kHidden
                                       ? CProjectScriptsDlg::kHidden
                                       : CProjectScriptsDlg::kShown);
    });
    on(kOpenDatabase, [this] { m_launches.OpenDatabase(); });
    on(kListOutput, [this] { m_launches.ListOutput(); });
    on(kWizard, [this] { m_launches.RunUtility("kestrel"); });
    on(kTolvane, [this] { m_launches.RunUtility("tolvane"); });
    // A new logen enables the event log at once.
    on(kProgramSettings, [this] {
        if (CProgramSettingsEditor(m_dialogs, SetProcessPriorityClass).Edit(this)) UpdateCommands();
    });
    // Only raises the flag; the running job has to notice it.
    on(kCancel, [] { g_bCancelRequested = true; });
    on(kExit, [this] { ExitProgram(); });
    on(kClearError, [this] {
        // Three spaces is the cleared state and the width the error pane is sized for in
        // CreateBars; FRAME_ERROR writes " ! " instead.
        g_settings.Set(kGlobalSection, global_key::erstat, "   ");
        UpdatePanes();
    });
    for (int id : {kShowMainBar, kShowProjectBar, kShowStatusBar, kShowScripts})
        Command(id)->setCheckable(true);
}

void CMainFrame::CreateMenus() {
    AddFrameMenus(*menuBar(), [this](int id) { return Command(id); });
}

void CMainFrame::CreateBars() {
    m_wndProjectBar = new CToolBarEx(CFrameMessages::Caption() + " Project Toolbar",
                                     QString::number(kProjectBarId), this);
    m_wndProjectBar->setIconSize(QSize(22, 22));
    for (int id : {kPublish, kOpenRunScript, kFtp, kCancel, kOpenEditScript, kPreview, kListOutput})
        m_wndProjectBar->AddButton(Command(id));
    addToolBar(Qt::LeftToolBarArea, m_wndProjectBar);

    m_wndMainBar =
        new CToolBarEx(CFrameMessages::Caption() + " Toolbar", QString::number(kMainBarId), this);
    m_wndMainBar->setIconSize(QSize(16, 16));
    // A placeholder action holds the selector's slot on the bar with the selector's id. It is
    // deleted once InsertControl has placed the combo.
    auto* selectorButton = new QAction(this);
    selectorButton->setObjectName(QString::number(kProjectCombo));
    m_wndMainBar->AddButton(selectorButton);
    m_wndMainBar->addSeparator();
    for (int id : {kNewProject, kDeleteProject, kEventLog, kContextHelp})
        m_wndMainBar->AddButton(Command(id));
    m_wndProjectCombo = new CProjectCombo;
    m_wndProjectCombo->setToolTip(FromBytes(FindFrameCommand(kProjectCombo)->tip));
    m_wndProjectCombo->setStatusTip(FromBytes(FindFrameCommand(kProjectCombo)->prompt));
    m_wndMainBar->InsertControl(m_wndProjectCombo, kProjectCombo, 145, 200);
    delete selectorButton;
    addToolBar(Qt::TopToolBarArea, m_wndMainBar);

    m_busyPane = new QLabel(this);
    m_busyPane->setObjectName(QString::number(kBusyPaneId));
    // Wide enough for the pane's longest text plus a margin; the error pane below is sized the
    // same way from its three-space cleared value.
    m_busyPane->setMinimumWidth(fontMetrics().horizontalAdvance("IDLE  ") + 8);
    m_errorPane = new QLabel(this);
    m_errorPane->setObjectName(QString::number(kErrorPaneId));
    m_errorPane->setMinimumWidth(fontMetrics().horizontalAdvance("   ") + 8);
    statusBar()->addPermanentWidget(m_busyPane);
    statusBar()->addPermanentWidget(m_errorPane);

    // Wired both ways: the menu action shows or hides the bar, and a bar hidden by other means
    // unticks the action.
    connect(Command(kShowMainBar), &QAction::toggled, m_wndMainBar, &QWidget::setVisible);
    connect(Command(kShowProjectBar), &QAction::toggled, m_wndProjectBar, &QWidget::setVisible);
    connect(Command(kShowStatusBar), &QAction::toggled, statusBar(), &QWidget::setVisible);
    connect(m_wndMainBar, &QToolBar::visibilityChanged, Command(kShowMainBar),
            &QAction::setChecked);
    connect(m_wndProjectBar, &QToolBar::visibilityChanged, Command(kShowProjectBar),
            &QAction::setChecked);
    // Ticking the actions emits toggled, which makes each bar and the status bar visible from the
    // start.
    Command(kShowMainBar)->setChecked(true);
    Command(kShowProjectBar)->setChecked(true);
    Command(kShowStatusBar)->setChecked(true);
}

void CMainFrame::CreateTray() {
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName("trayMenu");
    QAction* restore = m_trayMenu->addAction("R&estore " + CFrameMessages::Caption());
    connect(restore, &QAction::triggered, this, [this] { BringToFront(); });
    // The Restore entry is the menu's default action and comes first, ahead of the job commands
    // and Exit.
    m_trayMenu->setDefaultAction(restore);
    m_trayMenu->addSeparator();
    for (int id : {kPublish, kOpenRunScript, kCancel})
        m_trayMenu->addAction(Command(id));
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(Command(kExit));
    // The callback brings back a hidden window and leaves a shown one as it is.
    m_tray.Show(CFrameMessages::Caption().left(63), m_trayMenu, [this] {
        if (isHidden()) ShowFromTray();
    });
}

void CMainFrame::PlaceWindow() {
    PlaceOnScreen(this, SavedMainWindowPlace());
    // Sets the starting point for moveEvent, so the first move shifts the scripts window only by
    // how far the frame moved from its placed position.
    m_framePos = pos();
}

void CMainFrame::SavePlacement() {
    // Nothing is saved while minimised, so the stored placement keeps its earlier values.
    if (isMinimized()) return;
    SaveMainWindowPlace(*this);
    m_wndScripts->SavePlacement();
    SaveBarState(*this, g_settings.File(), BarStateSection());
}

void CMainFrame::ShowSplash(int ms) {
    m_pSplash = new CSplashDlg(this);
    const QRect frame = geometry();
    // Centres the splash on the frame: a frame centred at (500, 400) and a 400×273 splash give a
    // top-left of (300, 264), because 273/2 truncates to 136.
    m_pSplash->move(frame.center() - QPoint(m_pSplash->width() / 2, m_pSplash->height() / 2));
    m_pSplash->show();
    // m_pSplash is a QPointer, so after this delete Splash() returns null. If the splash is
    // already gone, the delete acts on null and does nothing.
    QTimer::singleShot(ms, this, [this] { delete m_pSplash; });
}

void CMainFrame::WakeUp() {
    // One queued drain at a time: it empties the queue, so further wake-ups need none of their
    // own until it has started.
    if (m_drainPosted.exchange(true)) return;
    // A queued call runs DrainQueue on the window's own thread, later in the event loop.
    QMetaObject::invokeMethod(
        this, [this] { DrainQueue(); }, Qt::QueuedConnection);
}

void CMainFrame::DrainQueue() {
    // Cleared before the loop: a message posted during the drain is either taken by this loop or
    // queues a fresh drain, so none is left waiting.
    m_drainPosted = false;
    platform::PostedMessage message;
    while (m_queue.TryTake(message)) {
        // Messages of any other kind are taken and dropped.
        if (message.message == WM_FRAMENOTIFY) OnFrameNotify(static_cast<unsigned>(message.wParam));
    }
    // Enabling and panes are recomputed once per drain rather than once per message.
    UpdateCommands();
    UpdatePanes();
}

void CMainFrame::OnFrameNotify(unsigned code) {
    switch (code) {
        case FRAME_STATUS_TEXT:
            m_pView->AddLine(FromBytes(g_szStatusMailbox.Take()));
            break;
        case FRAME_ERROR:
            // The error pane shows this at the UpdatePanes that follows the drain.
            g_settings.Set(kGlobalSection, global_key::erstat, " ! ");
            // With swonerror set, an error brings a hidden window back from the tray.
            if (g_settings.GetGlobal(global_key::swonerror) != 0 && !isVisible()) ShowFromTray();
            break;
        case FRAME_BUSY:
            // While busy, drops are refused, and m_bIdle disables every kIdle command at the end
            // of the drain.
            setAcceptDrops(false);
            m_bIdle = 0;
            break;
        case FRAME_IDLE:
            setAcceptDrops(true);
            m_bIdle = 1;
            break;
        case FRAME_CLEAR_VIEW:
            m_pView->Clear();
            break;
        case FRAME_HIDE_TO_TRAY:
            HideToTray();
            break;
        case FRAME_PROGRESS_OPEN:
            // A second open keeps the existing dialog. A window that is hidden or minimised does
            // not show it; ShowFromTray shows it later.
            if (m_pProgressDlg == nullptr) {
                m_pProgressDlg = new CProgressDlg(this);
                if (isVisible() && !isMinimized()) m_pProgressDlg->show();
            }
            break;
        case FRAME_PROGRESS_CLOSE:
            // Deleting through a QPointer that is already null does nothing, and the deletion sets
            // it back to null.
            delete m_pProgressDlg;
            break;
        case FRAME_PROGRESS_UPDATE:
            // An update that arrives with no progress dialog open is ignored.
            if (m_pProgressDlg != nullptr)
                m_pProgressDlg->SetProgress(g_nProgressPos, FromBytes(g_szProgressText.Get()));
            break;
        case FRAME_SELECT_PROJECT:
            SelectPendingProject();
            break;
        default:
            // Unknown codes change nothing.
            break;
    }
}

void CMainFrame::UpdateCommands() {
    for (const FrameCommand& command : FrameCommands()) {
        // Only kIdle commands change here; kNever commands stay disabled and the rest stay
        // enabled.
        if (command.enable != CommandEnable::kIdle) continue;
        if (command.id == kProjectCombo) {
            m_wndProjectCombo->setEnabled(m_bIdle != 0);
        } else if (command.id == kListOutput) {
            // Listing output also needs the active project's listen setting to be exactly 1.
            Command(command.id)
                ->setEnabled(m_bIdle != 0 &&
                             g_settings.Get(g_strProject.Get(), project_key::listen) == 1);
        } else if (command.id == kEventLog) {
            Command(command.id)
                ->setEnabled(m_bIdle != 0 && g_settings.GetGlobal(global_key::logen) == 1);
        } else {
            Command(command.id)->setEnabled(m_bIdle != 0);
        }
    }
    // The scripts window's list follows the same idle state.
    m_wndScripts->SetListEnabled(m_bIdle != 0);
}

void CMainFrame::UpdatePanes() {
    m_busyPane->setText(m_bIdle != 0 ? "IDLE" : "BUSY");
    m_errorPane->setText(FromBytes(g_settings.GetGlobal(global_key::erstat)));
}

void CMainFrame::PostJob(unsigned code, int param, std::string path) {
    m_tasks.PostJob(TaskJob{code, param, std::move(path), kNoRequester});
}

// Holds the lock only while reading the script directory, and lets it go before the modal file
// dialog opens.
void CMainFrame::OnOpenRunScript() {
    QString directory;
    {
        std::unique_lock project(g_csProject, std::try_to_lock);
        if (!project.owns_lock()) return;  // a job runs: busy
        directory = FromBytes(ProjectScriptDirectory());
    }
    const std::optional<QString> file = m_dialogs.OpenFile(
        this, "Open script file", "Script Files (*.scp *.sce);;All Files (*)", directory);
    // A cancelled dialog posts nothing.
    if (file) PostJob(TASK_RUN_SCRIPT, 0, ToBytes(*file));
}

void CMainFrame::OnProjectSettings() {
    std::unique_lock project(g_csProject, std::try_to_lock);
    if (!project.owns_lock()) return;  // a job runs: busy
    // The scripts window follows a new pscriptdir.
    if (CProjectSettingsEditor(m_dialogs).Edit(this)) m_wndScripts->RefreshList();
}

void CMainFrame::OnEventLog() {
    std::unique_lock project(g_csProject, std::try_to_lock);
    if (!project.owns_lock()) return;  // a job runs: busy
    CEventLogDlg dialog(this, m_dialogs);
    dialog.exec();
}

void CMainFrame::OnEditOutputFiles() {
    std::unique_lock project(g_csProject, std::try_to_lock);
    if (!project.owns_lock()) return;  // a job runs: busy
    COutputFilesDlg dialog(this, m_dialogs, m_launcher);
    dialog.exec();
}

void CMainFrame::OnSelectProject() {
    // Ticking the action shows the main bar, so the selector's popup has somewhere to open.
    Command(kShowMainBar)->setChecked(true);
    m_wndProjectCombo->setFocus(Qt::ShortcutFocusReason);
    m_wndProjectCombo->showPopup();
}

void CMainFrame::RunDroppedFile(const std::string& path) {
    // Paths longer than kMaxPath, counted in bytes of the converted string, are refused with a
    // message and no job is posted.
    if (path.size() > kMaxPath) {
        m_messages.Show("ERROR 66- the script file " + path + " could not be opened.", 16);
        return;
    }
    PostJob(TASK_RUN_SCRIPT, 0, path);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts any drag that carries URLs; dropEvent does the filtering. While busy,
    // setAcceptDrops(false) keeps drags out.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL counts, and only when it names a local file; anything else is ignored.
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    RunDroppedFile(ToBytes(urls.front().toLocalFile()));
}

void CMainFrame::FillProjectCombo() {
    m_projects->Fill();
}

void CMainFrame::SelectPendingProject() {
    m_projects->SelectPending();
}

void CMainFrame::HideToTray() {
    // The toolbar layout is saved before hiding so that ShowFromTray can put it back.
    m_dockState = saveState();
    if (m_pProgressDlg != nullptr) m_pProgressDlg->hide();
    // Without a tray icon the window could not be brought back: it is minimised instead.
    if (!m_tray.Available()) {
        // The progress dialog stays hidden here too; ShowFromTray brings it back.
        showMinimized();
        return;
    }
    hide();
}

void CMainFrame::ShowFromTray() {
    showNormal();
    // Skipped when HideToTray never ran and nothing is saved.
    if (!m_dockState.isEmpty()) restoreState(m_dockState);
    if (m_pProgressDlg != nullptr) m_pProgressDlg->show();
}

void CMainFrame::BringToFront() {
    // Raised and activated in every case, even when the window was already shown.
    if (isHidden() || isMinimized()) ShowFromTray();
    raise();
    activateWindow();
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_shown = true;
    // The scripts window, hidden by hideEvent, comes back in the state it had.
    m_wndScripts->ApplyShowState();
}

void CMainFrame::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // A minimised window still counts as shown; hide() has cleared the flag by now.
    m_shown = isVisible();
    // The Project Scripts window goes and comes back with the main window, its state unchanged.
    m_wndScripts->hide();
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The Project Scripts window travels with the main window, its size kept.
    const QPoint framePos = pos();
    // Adds the frame's displacement: a frame moving from (100, 100) to (130, 90) shifts the
    // scripts window by (30, -10).
    m_wndScripts->move(m_wndScripts->pos() + framePos - m_framePos);
    m_framePos = framePos;
}

bool CMainFrame::ExitProgram() {
    // An idle window exits without asking.
    if (m_bIdle == 0) {
        // Yes No, No the default: Enter keeps the job running.
        if (m_messages.Show(WithProgramTitle("Quarn is busy. Are you sure you want to quit?"),
                            4 | 256) != prompt_answer::kYes)
            return false;
    }
    PrepareExit();
    // Because PrepareExit has set m_bExiting, this close reaches closeEvent and is accepted.
    close();
    return true;
}

void CMainFrame::PrepareExit() {
    m_tray.Hide();
    // Saves while the window still has its normal geometry, before close, and sets the flag last.
    SavePlacement();
    m_bExiting = true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_bExiting) {
        event->accept();
        return;
    }
    // Any close that does not come from ExitProgram or PrepareExit, such as the title bar's, is
    // refused. The closewin setting then chooses between exiting, which may still ask, and hiding
    // to the tray.
    event->ignore();
    if (g_settings.GetGlobal(global_key::closewin) != 0) {
        ExitProgram();
    } else {
        HideToTray();
    }
}
