#pragma once
// Opening a window at a saved place that may lie partly or wholly off today's screen.

#include <QMargins>
#include <QRect>

class QWidget;

// The window manager's frame around `window`, or none while it is not known: before the window
// is framed, and while the window manager is still building the frame (its frame window not yet
// sized, which shows as negative margins).
QMargins KnownFrameMargins(const QWidget& window);

// The free area of the primary screen (the desktop without its panels).
QRect PrimaryAvailableArea();
// The free area of the screen that holds `point`, else of the primary screen.
QRect AvailableAreaAt(QPoint point);

// Places the top-level `window` at `place` (the top left corner of its frame and its inner size),
// moved and if need be shrunk onto the screen it opens on, its frame included: the frame it has,
// else the one the window manager says it will put around it. Where neither is known the whole
// frame is brought onto that screen once the window manager has framed the window.
void PlaceOnScreen(QWidget* window, const QRect& place);
