// The editor frame's two tool windows (script functions, HTML tags): made, placed, and shown or
// hidden with the active view and their commands.
#include <QAction>
#include <QApplication>
#include <QMoveEvent>

#include "tolvane/ed_app.h"
#include "tolvane/ed_settings.h"
#include "tolvane/edit_view.h"
#include "tolvane/editor_frame.h"
#include "tolvane/tool_windows.h"

void CMainFrame::CreateToolWindows() {
    m_scriptFunc = new CScriptFuncWnd(m_app.ScriptFunctions(), m_app.MathFunctions(), this);
    m_htmlTags = new CHtmlTagsDlg(this);
    // Place positions both windows relative to the frame before any of their signals is connected.
    m_placement.Place(this, m_scriptFunc, m_htmlTags);
    connect(m_scriptFunc, &CToolListWnd::Chosen, this, [this](const QString& name) {
        InsertIntoActiveView([&](CEdView& view) { view.InsertFunctionName(name); });
    });
    connect(m_htmlTags, &CToolListWnd::Chosen, this, [this](const QString& tag) {
        InsertIntoActiveView([&](CEdView& view) {
            // Whether Shift is held is read when the choice arrives and passed to InsertHtmlTag.
            view.InsertHtmlTag(tag, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        });
    });
    const std::pair<int, CToolListWnd*> toggles[] = {{32853, m_scriptFunc}, {32854, m_htmlTags}};
    for (const auto& [id, window] : toggles) {
        // Copies of the loop's bindings: before C++20 structured bindings cannot be captured by a
        // lambda, hence `tool` and `id = id`.
        CToolListWnd* tool = window;
        connect(Command(id), &QAction::triggered, this, [this, tool] { ToggleToolWindow(tool); });
        // A window closed on its own is recorded as hidden and its command unchecked, so the next
        // toggle shows it again.
        connect(tool, &CToolListWnd::Closed, this, [this, tool, id = id] {
            m_placement.SetShowCode(tool, kShowHidden);
            Command(id)->setChecked(false);
        });
        // The command starts checked when the stored code is anything but hidden.
        Command(id)->setChecked(ShowCode(tool) != kShowHidden);
    }
}

int CMainFrame::ShowCode(const CToolListWnd* window) const {
    return m_placement.ShowCode(window);
}

void CMainFrame::ToggleToolWindow(CToolListWnd* window) {
    // Flips between hidden and kShowNoActivate. With no editor view active, only the code and the
    // check mark change, and UpdateToolWindows shows the window once a view is active.
    m_placement.SetShowCode(window,
                            ShowCode(window) == kShowHidden ? kShowNoActivate : kShowHidden);
    Command(window == m_scriptFunc ? 32853 : 32854)->setChecked(ShowCode(window) != kShowHidden);
    if (IsEditorViewActive()) window->setVisible(ShowCode(window) != kShowHidden);
}

void CMainFrame::UpdateToolWindows() {
    // Before the frame has started, nothing is shown or hidden.
    if (!m_bStarted) return;
    const bool active = IsEditorViewActive();
    for (CToolListWnd* window :
         {static_cast<CToolListWnd*>(m_scriptFunc), static_cast<CToolListWnd*>(m_htmlTags)})
        window->setVisible(active && ShowCode(window) != kShowHidden);
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The placement gets the new position so the tool windows keep their offset from the frame.
    m_placement.FrameMoved(pos());
}
