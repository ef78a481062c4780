// The editor frame's two tool windows (script functions, HTML tags): made, shown or hidden with
// the active view, and placed beside the frame, following it when it moves; and the places of the
// frame and the tool windows written back at close.
#include <QAction>
#include <QApplication>
#include <QMoveEvent>
#include <QScreen>
#include <algorithm>

#include "shared/widgets/bar_state.h"
#include "tolvane/ed_app.h"
#include "tolvane/edit_view.h"
#include "tolvane/editor_frame.h"
#include "tolvane/outer_size.h"
#include "tolvane/tool_windows.h"

void CMainFrame::CreateToolWindows() {
    m_scriptFunc = new CScriptFuncWnd(m_app.ScriptFunctions(), m_app.MathFunctions(), this);
    m_htmlTags = new CHtmlTagsDlg(this);
    PlaceWindows();
    connect(m_scriptFunc, &CToolListWnd::Chosen, this, [this](const QString& name) {
        InsertIntoActiveView([&](CEdView& view) { view.InsertFunctionName(name); });
    });
    connect(m_htmlTags, &CToolListWnd::Chosen, this, [this](const QString& tag) {
        InsertIntoActiveView([&](CEdView& view) {
            view.InsertHtmlTag(tag, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        });
    });
    const std::pair<int, CToolListWnd*> toggles[] = {{32853, m_scriptFunc}, {32854, m_htmlTags}};
    for (const auto& [id, window] : toggles) {
        CToolListWnd* tool = window;
        connect(Command(id), &QAction::triggered, this, [this, tool] { ToggleToolWindow(tool); });
        connect(tool, &CToolListWnd::Closed, this, [this, tool, id = id] {
            m_showCodes[tool] = kShowHidden;
            Command(id)->setChecked(false);
        });
        Command(id)->setChecked(m_showCodes[tool] != kShowHidden);
    }
}

// The frame and the tool windows beside it, each whole on the screen.
void CMainFrame::PlaceWindows() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const CWindowPlace area{screen.x(), screen.y(), screen.width(), screen.height()};
    const int toolWidth =
        std::max({120, m_scriptFunc->OuterMinimumWidth(), m_htmlTags->OuterMinimumWidth()});
    const CWindowPlace frame = KeptInside(ReadFramePlace(m_settings, area, toolWidth + 4), area);
    PlaceOuter(this, {frame.left, frame.top, frame.width, frame.height});
    // One width for both, so the two stand as one column.
    PlaceToolWindow(m_scriptFunc, "sf", toolWidth, frame, area);
    PlaceToolWindow(m_htmlTags, "ht", toolWidth, frame, area);
}

void CMainFrame::PlaceToolWindow(CToolListWnd* window, const char* prefix, int minWidth,
                                 const CWindowPlace& frame, const CWindowPlace& area) {
    const CToolPlace tool = ReadToolPlace(m_settings, prefix, frame, minWidth);
    const CWindowPlace place = KeptInside(tool.place, area);
    PlaceOuter(window, {place.left, place.top, place.width, place.height});
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_showCodes[window] = tool.showCode;
}

int CMainFrame::ShowCode(const CToolListWnd* window) const {
    const auto found = m_showCodes.find(window);
    return found == m_showCodes.end() ? kShowHidden : found->second;
}

void CMainFrame::ToggleToolWindow(CToolListWnd* window) {
    m_showCodes[window] = ShowCode(window) == kShowHidden ? kShowNoActivate : kShowHidden;
    Command(window == m_scriptFunc ? 32853 : 32854)->setChecked(ShowCode(window) != kShowHidden);
    if (IsEditorViewActive()) window->setVisible(ShowCode(window) != kShowHidden);
}

void CMainFrame::UpdateToolWindows() {
    if (!m_bStarted) return;
    const bool active = IsEditorViewActive();
    for (CToolListWnd* window :
         {static_cast<CToolListWnd*>(m_scriptFunc), static_cast<CToolListWnd*>(m_htmlTags)})
        window->setVisible(active && ShowCode(window) != kShowHidden);
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    const QPoint now = pos();
    if (m_lastPos != QPoint(-1, -1) && m_scriptFunc != nullptr) {
        const QPoint offset = now - m_lastPos;
        for (QWidget* window :
             {static_cast<QWidget*>(m_scriptFunc), static_cast<QWidget*>(m_htmlTags)})
            window->move(window->pos() + offset);
    }
    m_lastPos = now;
}

void CMainFrame::SavePlacement() {
    const QSize outer = frameGeometry().size();
    WriteFramePlace(m_settings, {x(), y(), outer.width(), outer.height()}, nullptr);
    const std::pair<const char*, CToolListWnd*> tools[] = {{"sf", m_scriptFunc},
                                                           {"ht", m_htmlTags}};
    for (const auto& [prefix, window] : tools) {
        const QSize size = window->frameGeometry().size();
        WriteToolPlace(m_settings, prefix,
                       {{window->x(), window->y(), size.width(), size.height()}, ShowCode(window)},
                       nullptr);
    }
    SaveBarState(*this, m_settings, kToolbarSection);
}
