// The editor frame's documents: new, opened, saved, read again after another program changed the
// file, asked about before they close, dropped on the frame, and the recent-file list.
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QUrl>

#include "tolvane/child_frame.h"
#include "tolvane/ed_prompts.h"
#include "tolvane/edit_view.h"
#include "tolvane/editor_frame.h"
#include "tolvane/save_name.h"

namespace {

// What Open and Save As offer; an untitled document is proposed under the first.
constexpr QLatin1StringView kScriptFilter("Script Files (*.scp)");
constexpr QLatin1StringView kScriptFileFilter("Script Files (*.scp);;All Files (*)");

// Converts the typed name and the filter to std::string so that SaveFileName decides the final
// name from the two of them. Both the name proposed for an untitled document and the name chosen
// in the dialog pass through it.
QString ChosenSaveName(const QString& typed, const QString& filter) {
    return QString::fromStdString(SaveFileName(typed.toStdString(), filter.toStdString()));
}

}  // namespace

// Every new or opened document passes through here, so each one gets the same wiring. The view
// becomes the widget of a new child window, and WA_DeleteOnClose means closing that child deletes
// the child and the view with it.
CEdView* CMainFrame::AddView(CEdView* view) {
    auto* child = new CChildFrame;
    child->setWidget(view);
    m_mdi->addSubWindow(child);
    connect(child, &CChildFrame::PrintPreviewChanged, this, [this] {
        UpdateCommands();
        UpdateToolWindows();
    });
    child->setAttribute(Qt::WA_DeleteOnClose);
    // Qt shows the unsaved mark in place of "[*]" only while windowModified is set, and the
    // connection below drives that flag from the document's modification state.
    child->setWindowTitle(view->Title() + QStringLiteral("[*]"));
    connect(child, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::UpdateCaption);
    connect(view->document(), &QTextDocument::modificationChanged, child,
            &QWidget::setWindowModified);
    // Qt takes the frame's unsaved mark with a maximised child as it goes, after the next child
    // is active: the caption is set again once the child is gone.
    connect(child, &QObject::destroyed, this, &CMainFrame::UpdateCaption, Qt::QueuedConnection);
    connect(view, &CEdView::LineTextChanged, m_linePane, &QLabel::setText);
    connect(view, &CEdView::StatusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    // The frame filters the child's events so that eventFilter sees each Close and can ask to save
    // before the child goes.
    child->installEventFilter(this);
    // "maximizeclient" defaults to 1, so children open maximised unless the setting is 0.
    if (EdSetting(m_settings, "maximizeclient", 1) != 0)
        child->showMaximized();
    else
        child->show();
    m_mdi->setActiveSubWindow(child);
    view->setFocus();
    // The view is now active and focused, so the line pane shows its caret line at once.
    // UpdateCommands then enables what needs an active view.
    view->UpdateLineIndicator();
    UpdateCommands();
    UpdateToolWindows();
    return view;
}

CEdView* CMainFrame::NewDocument() {
    auto* view = new CEdView(m_settings, m_prompts);
    // The counter only grows here: the third New gives Script3 even if Script1 and Script2 were
    // closed.
    view->SetUntitledName(QStringLiteral("Script%1").arg(++m_nUntitled));
    return AddView(view);
}

CEdView* CMainFrame::OpenDocument(const QString& path) {
    // The absolute path is compared as an exact string, so a relative and an absolute name for the
    // same file find the same window.
    const QString full = QFileInfo(path).absoluteFilePath();
    for (QMdiSubWindow* child : m_mdi->subWindowList()) {
        auto* view = qobject_cast<CEdView*>(child->widget());
        if (view != nullptr && QString::fromStdString(view->Doc().Path()) == full) {
            m_mdi->setActiveSubWindow(child);
            return view;
        }
    }
    // A unique_ptr deletes the view when the open fails. It is released only once AddView has put
    // the view into a child window.
    auto view = std::make_unique<CEdView>(m_settings, m_prompts);
    // Open returns 0 on failure and leaves the reason in m_strMessage.
    if (view->Doc().Open(full.toStdString()) == 0) {
        m_prompts.MessageBox(this, QString::fromStdString(view->Doc().m_strMessage),
                             IEdPrompts::Icon::kStop);
        return nullptr;
    }
    view->ShowDocument();
    // The file enters the recent list only after it has opened.
    AddRecentFile(full);
    return AddView(view.release());
}

void CMainFrame::OnFileOpen() {
    if (const std::optional<QString> path = m_prompts.ChooseFile(this, kScriptFileFilter, false))
        OpenDocument(*path);
}

bool CMainFrame::SaveDocument(CEdView* view, bool saveAs) {
    if (view == nullptr) return false;
    const QString own = QString::fromStdString(view->Doc().Path());
    QString path = own;
    // The dialog is shown for Save As or when the document has no path yet. An untitled document
    // is proposed under its title; a named one under its own path.
    if (saveAs || path.isEmpty()) {
        const QString proposed =
            path.isEmpty() ? ChosenSaveName(view->Title(), kScriptFilter) : path;
        const std::optional<IEdPrompts::SaveChoice> chosen =
            m_prompts.ChooseSaveFile(this, kScriptFileFilter, proposed);
        if (!chosen) return false;
        // The result is made absolute so that the comparison with `own` below matches the
        // document's stored path.
        path = QFileInfo(ChosenSaveName(chosen->path, chosen->filter)).absoluteFilePath();
    }
    // Another program's version of the file is not written over unasked, nor a file it deleted
    // written anew.
    if (path == own && view->Doc().DeletedOnDisk()) {
        if (!m_prompts.AskSaveDeleted(this, view->Title())) return false;
    } else if (path == own && view->Doc().ChangedOnDisk()) {
        switch (m_prompts.AskChangedOnDisk(this, view->Title())) {
            case IEdPrompts::DiskChangeAnswer::kReload:
                // Reloading drops the edits and saves nothing, so false is returned. A caller such
                // as eventFilter therefore keeps the window open.
                ReloadDocument(view);
                return false;
            case IEdPrompts::DiskChangeAnswer::kCancel:
                return false;
            case IEdPrompts::DiskChangeAnswer::kOverwrite:
                break;
        }
    }
    return WriteDocument(view, path);
}

bool CMainFrame::WriteDocument(CEdView* view, const QString& path) {
    // Save returns 0 on failure. On success the modified flag is cleared, which removes the
    // unsaved mark through the connection made in AddView. The title is set again because Save As
    // may have changed the name.
    if (view->Doc().Save(path.toStdString(), view->WholeText()) == 0) {
        m_prompts.MessageBox(this, QString::fromStdString(view->Doc().m_strMessage),
                             IEdPrompts::Icon::kStop);
        return false;
    }
    view->document()->setModified(false);
    if (auto* child = qobject_cast<QMdiSubWindow*>(view->parentWidget()))
        child->setWindowTitle(view->Title() + QStringLiteral("[*]"));
    UpdateCaption();
    AddRecentFile(path);
    return true;
}

void CMainFrame::ReloadDocument(CEdView* view) {
    // ShowDocument runs only after Open succeeds.
    if (view->Doc().Open(view->Doc().Path()) == 0) {
        m_prompts.MessageBox(this, QString::fromStdString(view->Doc().m_strMessage),
                             IEdPrompts::Icon::kStop);
        return;
    }
    view->ShowDocument();
}

// Each change is asked about once; the document's save asks again while the file differs.
void CMainFrame::CheckFilesOnDisk() {
    if (m_bCheckingDisk) return;
    m_bCheckingDisk = true;
    for (QMdiSubWindow* child : m_mdi->subWindowList()) {
        // A QPointer is used because the child can close while the question is open, deleting the
        // view. It is checked again after the answer.
        const QPointer<CEdView> view = qobject_cast<CEdView*>(child->widget());
        if (view.isNull() || !view->Doc().NewChangeOnDisk()) continue;
        const IEdPrompts::DiskChangeAnswer answer = m_prompts.AskChangedOnDisk(this, view->Title());
        if (view.isNull()) continue;
        if (answer == IEdPrompts::DiskChangeAnswer::kReload)
            ReloadDocument(view);
        else if (answer == IEdPrompts::DiskChangeAnswer::kOverwrite)
            WriteDocument(view, QString::fromStdString(view->Doc().Path()));
    }
    m_bCheckingDisk = false;
}

void CMainFrame::AddRecentFile(const QString& path) {
    m_recent.Add(path.toStdString());
    FillRecentFiles();
}

void CMainFrame::FillRecentFiles() {
    // Later: the list changes while one of its entries is being triggered.
    for (QAction* entry : m_recentMenu->actions()) {
        m_recentMenu->removeAction(entry);
        entry->deleteLater();
    }
    const std::vector<std::string> files = m_recent.Files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString file = QString::fromStdString(files[i]);
        // Entries are numbered from 1 by position, for example "&3 name" for the third file.
        QAction* action = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(file));
        action->setObjectName(QString::number(57616 + i));
        // The lambda captures the path itself, not its index, so an entry opens the same file even
        // after the list has been reordered.
        connect(action, &QAction::triggered, this, [this, file] {
            // A file gone from the disk will not open again; one that failed otherwise may.
            if (OpenDocument(file) == nullptr && !QFileInfo::exists(file)) {
                m_recent.Remove(file.toStdString());
                FillRecentFiles();
            }
        });
    }
    // An empty list leaves the submenu disabled.
    m_recentMenu->setEnabled(!m_recentMenu->isEmpty());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    auto* child = qobject_cast<QMdiSubWindow*>(watched);
    if (event->type() != QEvent::Close || child == nullptr) return false;
    auto* view = qobject_cast<CEdView*>(child->widget());
    if (view == nullptr || !view->document()->isModified()) return false;
    switch (m_prompts.AskSaveChanges(this, view->Title())) {
        case IEdPrompts::SaveAnswer::kSave:
            // Closing goes ahead only after a save that succeeds. A failed or refused save, or
            // Cancel, ignores the Close and keeps the child open.
            if (SaveDocument(view, false)) return false;
            break;
        case IEdPrompts::SaveAnswer::kDiscard:
            return false;
        case IEdPrompts::SaveAnswer::kCancel:
            break;
    }
    event->ignore();
    return true;
}

// Stops at the first Cancel or failed save; documents saved before that point stay saved. Discard
// clears the modified flag so that the later Close of that child, filtered by eventFilter, asks
// nothing.
bool CMainFrame::SaveAllModified() {
    for (QMdiSubWindow* child : m_mdi->subWindowList()) {
        auto* view = qobject_cast<CEdView*>(child->widget());
        if (view == nullptr || !view->document()->isModified()) continue;
        switch (m_prompts.AskSaveChanges(this, view->Title())) {
            case IEdPrompts::SaveAnswer::kCancel:
                return false;
            case IEdPrompts::SaveAnswer::kSave:
                if (!SaveDocument(view, false)) return false;
                break;
            case IEdPrompts::SaveAnswer::kDiscard:
                view->document()->setModified(false);
                break;
        }
    }
    return true;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted; the drop decides which ones open.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        // Only local files are opened. Each goes through OpenDocument, so a file already open is
        // activated and each failure shows its own message.
        if (url.isLocalFile()) OpenDocument(url.toLocalFile());
    }
}
