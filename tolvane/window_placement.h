#pragma once
// Where the editor frame and its two tool windows (Script Functions "sf", HTML Tags "ht") stand:
// read from the settings when placed, each kept whole on the screen, the tool windows in one
// column left of the frame and following it when it moves, and the places and the tool windows'
// show codes written back at close. GUI thread only; the settings and windows outlive it.

#include <QPoint>
#include <map>

#include "platform/profile_file.h"

class CToolListWnd;
class QWidget;
struct CWindowPlace;

class CWindowPlacement {
public:
    explicit CWindowPlacement(platform::ProfileFile& settings) : m_settings(settings) {}

    // Places `frame` and the two tool windows on the primary screen, from the settings.
    void Place(QWidget* frame, CToolListWnd* scriptFunc, CToolListWnd* htmlTags);
    // A tool window's show code: hidden, or shown without taking the focus.
    int ShowCode(const CToolListWnd* window) const;
    void SetShowCode(const CToolListWnd* window, int showCode);
    // The frame is now at `now`: the tool windows move as far as it did.
    void FrameMoved(QPoint now);
    // Writes the places of the three windows and the tool windows' show codes.
    void Save() const;

private:
    void PlaceTool(CToolListWnd* window, const char* prefix, int minWidth,
                   const CWindowPlace& frame, const CWindowPlace& area);

    platform::ProfileFile& m_settings;
    QWidget* m_frame = nullptr;
    CToolListWnd* m_scriptFunc = nullptr;
    CToolListWnd* m_htmlTags = nullptr;
    std::map<const CToolListWnd*, int> m_showCodes;
    QPoint m_lastPos{-1, -1};
};
