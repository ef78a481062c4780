// The editor frame's menus: the commands made for them, which of them are enabled while a view is
// active or not, and the Window menu's list of the open documents.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>

#include "tolvane/child_frame.h"
#include "tolvane/ed_prompts.h"
#include "tolvane/edit_view.h"
#include "tolvane/editor_frame.h"
#include "tolvane/editor_frame_ids.h"
#include "tolvane/find_command.h"
#include "tolvane/insert_commands.h"

using namespace editor_frame;

// The action's object name is its id, and it is stored in m_commands under that id so that
// Command(id) finds it. A second AddCommand with the same id replaces the stored entry. With a
// null menu the action belongs to no menu, and the caller must add it to a widget for its shortcut
// to work.
QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text,
                                const QKeySequence& keys) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::number(id));
    if (!keys.isEmpty()) action->setShortcut(keys);
    if (menu != nullptr) menu->addAction(action);
    m_commands[id] = action;
    return action;
}

// m_mdi and m_find must already exist, because the connections below are made to them as
// receivers.
void CMainFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(AddCommand(file, 57600, QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, &CMainFrame::NewDocument);
    connect(AddCommand(file, 57601, QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &CMainFrame::OnFileOpen);
    connect(AddCommand(file, 57602, QStringLiteral("&Close")), &QAction::triggered, this, [this] {
        // The child's close passes through eventFilter, which may ask to save the document and
        // keep the window open.
        if (QMdiSubWindow* child = m_mdi->activeSubWindow()) child->close();
    });
    connect(AddCommand(file, 57603, QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this] { SaveDocument(ActiveView(), false); });
    connect(AddCommand(file, 57604, QStringLiteral("Save &As...")), &QAction::triggered, this,
            [this] { SaveDocument(ActiveView(), true); });
    file->addSeparator();
    connect(
        AddCommand(file, 57607, QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P)),
        &QAction::triggered, this, [this] {
            if (CEdView* view = ActiveView()) m_print.OnFilePrint(*view, this);
        });
    connect(AddCommand(file, 57609, QStringLiteral("Print Pre&view")), &QAction::triggered, this,
            [this] {
                // Print preview needs the child window itself as a CChildFrame. When the active
                // child is not one, nothing happens.
                auto* child = qobject_cast<CChildFrame*>(m_mdi->activeSubWindow());
                if (CEdView* view = ActiveView(); view != nullptr && child != nullptr)
                    m_print.OnFilePrintPreview(*view, *child, this);
            });
    connect(AddCommand(file, 57606, QStringLiteral("P&rint Setup...")), &QAction::triggered, this,
            [this] { m_print.OnFilePrintSetup(this); });
    file->addSeparator();
    // The submenu must exist before FillRecentFiles, which works on m_recentMenu.
    m_recentMenu = file->addMenu(QStringLiteral("Recent &Files"));
    FillRecentFiles();
    file->addSeparator();
    // Exit calls close, so quitting goes through closeEvent.
    connect(AddCommand(file, 57665, QStringLiteral("E&xit")), &QAction::triggered, this,
            &QWidget::close);

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    // The returned handler looks up the active view each time it is triggered, not when it is
    // connected, so an Edit command always acts on the view that is active then. With no view
    // active it does nothing.
    const auto viewSlot = [this](void (CEdView::*slot)()) {
        return [this, slot] {
            if (CEdView* view = ActiveView()) (view->*slot)();
        };
    };
    connect(AddCommand(m_editMenu, 57643, QStringLiteral("&Undo"), QKeySequence::Undo),
            &QAction::triggered, this, viewSlot(&QPlainTextEdit::undo));
    m_editMenu->addSeparator();
    connect(AddCommand(m_editMenu, 57635, QStringLiteral("Cu&t"), QKeySequence::Cut),
            &QAction::triggered, this, viewSlot(&QPlainTextEdit::cut));
    connect(AddCommand(m_editMenu, 57634, QStringLiteral("&Copy"), QKeySequence::Copy),
            &QAction::triggered, this, viewSlot(&QPlainTextEdit::copy));
    connect(AddCommand(m_editMenu, 57637, QStringLiteral("&Paste"), QKeySequence::Paste),
            &QAction::triggered, this, viewSlot(&QPlainTextEdit::paste));
    connect(AddCommand(m_editMenu, 57642, QStringLiteral("Select &All"), QKeySequence::SelectAll),
            &QAction::triggered, this, viewSlot(&QPlainTextEdit::selectAll));
    m_editMenu->addSeparator();
    connect(AddCommand(m_editMenu, 57636, QStringLiteral("&Find..."),
                       QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, m_find, &CFindCommand::OnFind);
    connect(AddCommand(m_editMenu, 57639, QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3)),
            &QAction::triggered, m_find, &CFindCommand::OnFindNext);
    connect(AddCommand(m_editMenu, 57638, QStringLiteral("R&eplace..."),
                       QKeySequence(Qt::CTRL | Qt::Key_H)),
            &QAction::triggered, m_find, &CFindCommand::OnReplace);
    m_editMenu->addSeparator();
    connect(AddCommand(m_editMenu, 32783, QStringLiteral("&Goto Line"),
                       QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, viewSlot(&CEdView::OnGotoLine));
    connect(AddCommand(m_editMenu, 32788, QStringLiteral("Goto E&rror"),
                       QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, viewSlot(&CEdView::OnGotoError));
    connect(AddCommand(m_editMenu, 32790, QStringLiteral("&Bookmark Line"),
                       QKeySequence(Qt::CTRL | Qt::Key_B)),
            &QAction::triggered, this, viewSlot(&CEdView::OnBookmarkLine));
    connect(AddCommand(m_editMenu, 32791, QStringLiteral("Goto Book&mark"),
                       QKeySequence(Qt::CTRL | Qt::Key_G)),
            &QAction::triggered, this, viewSlot(&CEdView::OnGotoBookmark));
    connect(AddCommand(m_editMenu, 32793, QStringLiteral("Go Bac&k"),
                       QKeySequence(Qt::CTRL | Qt::Key_R)),
            &QAction::triggered, this, viewSlot(&CEdView::OnGoBack));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    AddCommand(view, kMainToolBar, QStringLiteral("Main &Toolbar"));
    connect(AddCommand(view, kStatusBar, QStringLiteral("&Status Bar")), &QAction::toggled, this,
            [this](bool on) { statusBar()->setVisible(on); });
    AddCommand(view, 32809, QStringLiteral("&HTML Toolbar"));
    AddCommand(view, 32810, QStringLiteral("Script &Function Toolbar"));
    view->addSeparator();
    AddCommand(view, 32853, QStringLiteral("Script Functions &Window"));
    AddCommand(view, 32854, QStringLiteral("HTML T&ags Window"));
    // setChecked(true) changes each action from unchecked to checked and so emits toggled. For the
    // status bar this runs the handler above and shows the bar.
    for (int id : {kStatusBar, 32853, 32854}) {
        Command(id)->setCheckable(true);
        Command(id)->setChecked(true);
    }

    m_insertMenu = menuBar()->addMenu(QStringLiteral("&Insert"));
    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    connect(AddCommand(tools, 32813, QStringLiteral("&Script Wizard")), &QAction::triggered, this,
            &CMainFrame::OnToolsWizard);
    connect(AddCommand(tools, 32815, QStringLiteral("&Options...")), &QAction::triggered, this,
            &CMainFrame::OnOptions);
    connect(AddCommand(tools, 32800, QStringLiteral("Runtime &Encode Script")), &QAction::triggered,
            this, &CMainFrame::EncodeRuntimeScript);
    tools->addSeparator();
    connect(AddCommand(tools, 32857, QStringLiteral("&Preview HTML")), &QAction::triggered, this,
            [this] { m_preview.RunCommand(true); });
    connect(AddCommand(tools, 32858, QStringLiteral("&Refresh")), &QAction::triggered, this,
            [this] { m_preview.RunCommand(false); });
    // Insert commands are made through AddCommand, so their ids land in m_commands and
    // UpdateCommands can enable them by id. When the command has no keys, the empty key sequence
    // sets no shortcut.
    AddInsertCommands(m_insertMenu, tools, [this](QMenu* menu, const InsertCommand& command) {
        QAction* action = AddCommand(menu, command.id, QString::fromUtf8(command.text),
                                     QKeySequence(QString::fromLatin1(command.keys)));
        connect(action, &QAction::triggered, this, [this, id = command.id] {
            // Each command's id is captured by value, so every menu entry runs its own insert on
            // whichever view is active when it is triggered.
            InsertIntoActiveView([&](CEdView& view) { RunInsertCommand(id, view, m_prompts); });
        });
        return action;
    });

    m_windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    connect(AddCommand(m_windowMenu, 57650, QStringLiteral("&Cascade")), &QAction::triggered, m_mdi,
            &QMdiArea::cascadeSubWindows);
    connect(AddCommand(m_windowMenu, 57651, QStringLiteral("&Tile")), &QAction::triggered, m_mdi,
            &QMdiArea::tileSubWindows);
    // The document list is rebuilt each time the Window menu is about to open, so it follows
    // documents opened, closed or activated since the last time.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &CMainFrame::FillWindowMenu);

    // No help file is installed: the help commands and keys show, disabled.
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    AddCommand(help, 57667, QStringLiteral("&Help Topics"))->setEnabled(false);
    help->addSeparator();
    // F1 and Shift+F1 belong to no menu, so they are added to the frame itself for their keys to
    // be bound.
    addAction(AddCommand(nullptr, 57670, QStringLiteral("Help"), QKeySequence(Qt::Key_F1)));
    addAction(
        AddCommand(nullptr, 57669, QStringLiteral("Help"), QKeySequence(Qt::SHIFT | Qt::Key_F1)));
    Command(57670)->setEnabled(false);
    Command(57669)->setEnabled(false);
    connect(AddCommand(help, 57664, QStringLiteral("&About Tolvane...")), &QAction::triggered, this,
            &CMainFrame::OnAbout);
}

// The open documents after Cascade and Tile, in the order they were opened: "&1 name" to "&9 name",
// then numbers without a mnemonic. The active one is checked.
void CMainFrame::FillWindowMenu() {
    // The old entries, their separator included, are deleted at once, which also removes them from
    // the menu. None of them can be running, because the menu has not opened yet.
    for (QAction* entry : m_windowEntries)
        delete entry;
    m_windowEntries.clear();
    const QList<QMdiSubWindow*> children = m_mdi->subWindowList();
    // The separator goes in only when there are children, keeping the list apart from Cascade and
    // Tile.
    if (!children.isEmpty()) m_windowEntries.append(m_windowMenu->addSeparator());
    // `i` counts every child, including ones skipped for having no view. The tenth document is
    // shown as "10 name", with no mnemonic.
    for (qsizetype i = 0; i < children.size(); ++i) {
        QMdiSubWindow* child = children[i];
        auto* view = qobject_cast<CEdView*>(child->widget());
        if (view == nullptr) continue;
        // Ampersands are doubled so that a title such as "A&B" shows as written, not with B as a
        // mnemonic.
        const QString name = view->Title().replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = m_windowMenu->addAction(
            (i < 9 ? QStringLiteral("&%1 %2") : QStringLiteral("%1 %2")).arg(i + 1).arg(name));
        entry->setCheckable(true);
        entry->setChecked(child == m_mdi->activeSubWindow());
        connect(entry, &QAction::triggered, this,
                [this, child = QPointer<QMdiSubWindow>(child), view = QPointer<CEdView>(view)] {
                    if (child.isNull() || view.isNull()) return;
                    m_mdi->setActiveSubWindow(child);
                    FocusView(view);
                });
        m_windowEntries.append(entry);
    }
}

void CMainFrame::UpdateCommands() {
    // Every command listed here and every insert command follows whether an editor view is active.
    // The Insert, Edit and Window menus are hidden while none is.
    const bool active = IsEditorViewActive();
    for (int id : {kPreviewSelector,
                   32857,
                   32858,
                   57602,
                   57603,
                   57604,
                   57643,
                   57635,
                   57634,
                   57642,
                   32783,
                   32788,
                   32790,
                   32791,
                   32793,
                   57650,
                   57651,
                   57607,
                   57609,
                   57636,
                   57638,
                   57639})
        Command(id)->setEnabled(active);
    for (const InsertCommand& command : InsertCommands())
        Command(command.id)->setEnabled(active);
    UpdatePasteCommand();
    m_preview.Selector()->setEnabled(active);
    m_insertMenu->menuAction()->setVisible(active);
    m_editMenu->menuAction()->setVisible(active);
    m_windowMenu->menuAction()->setVisible(active);
    // The encode command stays enabled either way; only its text changes with whether an editor
    // view is active.
    Command(32800)->setText(active ? QStringLiteral("Runtime &Encode Script")
                                   : QStringLiteral("Run-time &encode"));
    // With no view active, the caret line of a view no longer shown is cleared from the line pane.
    if (!active) m_linePane->clear();
}

void CMainFrame::UpdatePasteCommand() {
    // The clipboard can hold no data at all; the pointer is checked before hasText is asked.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    Command(57637)->setEnabled(IsEditorViewActive() && data != nullptr && data->hasText());
}
