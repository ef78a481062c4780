/*
 * Reads the places of the frame and both tool windows from the settings. Each place is passed
 * through KeptInside with the primary screen's available area before the window is put there, and
 * each tool window's show code is kept per window pointer. After Place has been called, FrameMoved
 * drags both tool windows along with the frame. Save writes the outer geometry and show codes
 * back, so it needs Place to have set the three window pointers first.
 */
#include "tolvane/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "shared/window_place.h"
#include "tolvane/ed_settings.h"
#include "tolvane/outer_size.h"
#include "tolvane/tool_windows.h"

void CWindowPlacement::Place(QWidget* frame, CToolListWnd* scriptFunc, CToolListWnd* htmlTags) {
    m_frame = frame;
    m_scriptFunc = scriptFunc;
    m_htmlTags = htmlTags;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const CWindowPlace area{screen.x(), screen.y(), screen.width(), screen.height()};
    // Both tool windows get one width: the largest of 120 and the two windows' outer minimum
    // widths. Minimums of 150 and 90 give 150. The frame's read gets this width plus 4.
    const int toolWidth =
        std::max({120, scriptFunc->OuterMinimumWidth(), htmlTags->OuterMinimumWidth()});
    const CWindowPlace place = KeptInside(ReadFramePlace(m_settings, area, toolWidth + 4), area);
    PlaceOuter(frame, {place.left, place.top, place.width, place.height});
    // One width for both, so the two stand as one column.
    PlaceTool(scriptFunc, "sf", toolWidth, place, area);
    PlaceTool(htmlTags, "ht", toolWidth, place, area);
}

void CWindowPlacement::PlaceTool(CToolListWnd* window, const char* prefix, int minWidth,
                                 const CWindowPlace& frame, const CWindowPlace& area) {
    const CToolPlace tool = ReadToolPlace(m_settings, prefix, frame, minWidth);
    const CWindowPlace place = KeptInside(tool.place, area);
    PlaceOuter(window, {place.left, place.top, place.width, place.height});
    // Showing a tool window later does not take the focus away from the frame.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // Placing the same window again overwrites its stored code.
    m_showCodes[window] = tool.showCode;
}

int CWindowPlacement::ShowCode(const CToolListWnd* window) const {
    const auto found = m_showCodes.find(window);
    // A window that was never placed reports itself hidden.
    return found == m_showCodes.end() ? kShowHidden : found->second;
}

void CWindowPlacement::SetShowCode(const CToolListWnd* window, int showCode) {
    m_showCodes[window] = showCode;
}

void CWindowPlacement::FrameMoved(QPoint now) {
    // The first call after construction only records the position, because m_lastPos starts at
    // (-1, -1). Before Place sets the pointers, nothing moves. Going from (100, 50) to (107, 47)
    // moves both tool windows by (7, -3).
    if (m_lastPos != QPoint(-1, -1) && m_scriptFunc != nullptr) {
        const QPoint offset = now - m_lastPos;
        for (QWidget* window :
             {static_cast<QWidget*>(m_scriptFunc), static_cast<QWidget*>(m_htmlTags)})
            window->move(window->pos() + offset);
    }
    m_lastPos = now;
}

void CWindowPlacement::Save() const {
    // x() and y() of a top-level window include its frame, as frameGeometry's size does. Together
    // they describe the outer rectangle that PlaceOuter takes when placing.
    const QSize outer = m_frame->frameGeometry().size();
    WriteFramePlace(m_settings, {m_frame->x(), m_frame->y(), outer.width(), outer.height()},
                    nullptr);
    const std::pair<const char*, CToolListWnd*> tools[] = {{"sf", m_scriptFunc},
                                                           {"ht", m_htmlTags}};
    for (const auto& [prefix, window] : tools) {
        const QSize size = window->frameGeometry().size();
        WriteToolPlace(m_settings, prefix,
                       {{window->x(), window->y(), size.width(), size.height()}, ShowCode(window)},
                       nullptr);
    }
}
