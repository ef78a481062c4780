// The editor frame's core: construction, the active view and caption, start-up, the focus after an
// insert, and the frame's activation and close. Its other jobs have files of their own:
// editor_frame_menus.cpp, editor_frame_toolbars.cpp, editor_frame_tool_windows.cpp,
// editor_frame_documents.cpp, editor_frame_preview.cpp and editor_frame_tools.cpp.
#include "tolvane/editor_frame.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "shared/widgets/bar_state.h"
#include "tolvane/child_frame.h"
#include "tolvane/ed_prompts.h"
#include "tolvane/edit_view.h"
#include "tolvane/editor_frame_ids.h"
#include "tolvane/find_command.h"
#include "tolvane/lock_panes.h"
#include "tolvane/tool_windows.h"

using namespace editor_frame;

CMainFrame::CMainFrame(const CEdApp& app, platform::ProfileFile& settings, IEdPrompts& prompts,
                       ILauncher& launcher, std::string programDir)
    : m_app(app),
      m_settings(settings),
      m_prompts(prompts),
      m_launcher(launcher),
      m_programDir(std::move(programDir)),
      m_recent(settings),
      m_placement(settings),
      m_mdi(new QMdiArea(this)),
      m_linePane(new QLabel(this)),
      m_find(new CFindCommand([this] { return ActiveView(); }, prompts, this)),
      m_print(prompts),
      m_preview({this,
                 [this]() -> std::optional<std::string> {
                     if (!IsEditorViewActive()) return std::nullopt;
                     return ActiveView()->WholeText();
                 },
                 [this](const QString& text) { statusBar()->showMessage(text); }},
                settings, prompts, launcher, m_programDir) {
    setWindowTitle(QStringLiteral("Tolvane"));
    setAcceptDrops(true);
    setCentralWidget(m_mdi);
    m_mdi->setObjectName(QStringLiteral("mdi"));

    CreateMenus();
    CreateToolBars();
    statusBar()->setObjectName(QString::number(kStatusBar));
    m_lockPanes = new CLockPanes(statusBar());
    m_linePane->setObjectName(QStringLiteral("101"));
    m_linePane->setMinimumWidth(
        m_linePane->fontMetrics().horizontalAdvance(QStringLiteral("Ln 0          ")));
    statusBar()->addPermanentWidget(m_linePane);
    LoadBarState(*this, m_settings, kToolbarSection);
    CreateToolWindows();

    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        UpdateCaption();
        UpdateCommands();
        UpdateToolWindows();
        if (CEdView* view = ActiveView()) view->UpdateLineIndicator();
    });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &CMainFrame::UpdatePasteCommand);
    UpdateCommands();
}

// QWidget's destructor hides and deletes the child windows after this part of the frame is gone:
// neither the area's activation signal nor a child's state change may reach it any more.
CMainFrame::~CMainFrame() {
    m_mdi->disconnect(this);
    for (QMdiSubWindow* child : m_mdi->subWindowList())
        child->disconnect(this);
}

QAction* CMainFrame::Command(int id) const {
    const auto found = m_commands.find(id);
    return found == m_commands.end() ? nullptr : found->second;
}

CToolBarEx* CMainFrame::ToolBar(int id) const {
    const auto found = m_toolBars.find(id);
    return found == m_toolBars.end() ? nullptr : found->second;
}

// A tool window is a window of its own: the view's focus counts only once the frame is the
// active window again, or what is typed next goes to the tool window.
void CMainFrame::FocusView(CEdView* view) {
    activateWindow();
    view->setFocus();
}

void CMainFrame::InsertIntoActiveView(const std::function<void(CEdView&)>& insert) {
    if (CEdView* view = ActiveView()) {
        insert(*view);
        FocusView(view);
    }
}

void CMainFrame::SetStarted() {
    m_bStarted = true;
    UpdateToolWindows();
}

bool CMainFrame::IsEditorViewActive() const {
    const auto* child = qobject_cast<const CChildFrame*>(m_mdi->activeSubWindow());
    return ActiveView() != nullptr && child != nullptr && !child->IsPrintPreview();
}

CEdView* CMainFrame::ActiveView() const {
    QMdiSubWindow* child = m_mdi->activeSubWindow();
    return child == nullptr ? nullptr : qobject_cast<CEdView*>(child->widget());
}

// The active document's name follows the program's; a maximised child window shows it in the
// caption itself (as "[name]"), so the frame then shows the program's name alone. Qt marks the
// frame unsaved only when a maximised child's mark changes, and clears the mark when a maximised
// child goes: the frame takes the active document's own state each time instead.
void CMainFrame::UpdateCaption() {
    const QMdiSubWindow* child = m_mdi->activeSubWindow();
    const CEdView* view = ActiveView();
    if (child != nullptr && view != nullptr && !child->isMaximized())
        setWindowTitle(QStringLiteral("Tolvane - ") + view->Title());
    else
        setWindowTitle(QStringLiteral("Tolvane"));
    setWindowModified(child != nullptr && view != nullptr && child->isMaximized() &&
                      view->document()->isModified());
}

bool CMainFrame::OpenCommandLine(const QStringList& files) {
    if (files.isEmpty()) return NewDocument() != nullptr;
    bool ok = true;
    for (const QString& file : files)
        ok = OpenDocument(file) != nullptr && ok;
    return ok;
}

bool CMainFrame::Start(const QStringList& files) {
    // Shown first: a child window maximised in a frame not yet shown draws its own title bar and
    // leaves the frame's caption without the document's name.
    show();
    const bool opened = OpenCommandLine(files);
    SetStarted();
    return opened || files.size() != 1;
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        // Asked once the activation is done, not from inside it.
        QMetaObject::invokeMethod(this, &CMainFrame::CheckFilesOnDisk, Qt::QueuedConnection);
        return;
    }
    m_preview.FrameDeactivated();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!SaveAllModified()) {
        event->ignore();
        return;
    }
    m_preview.Selector()->clear();
    if (!isMinimized()) {
        m_placement.Save();
        SaveBarState(*this, m_settings, kToolbarSection);
    }
    m_mdi->closeAllSubWindows();
    m_scriptFunc->hide();
    m_htmlTags->hide();
    event->accept();
}
