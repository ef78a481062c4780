#pragma once
// The frame the window manager will put around a window that it has not framed yet.

#include <QMargins>

// Asks the window manager which frame it puts around a new window of the program (EWMH's
// _NET_REQUEST_FRAME_EXTENTS) and waits for its answer: none where the platform is not X11 or the
// window manager does not answer such requests.
QMargins AskFrameExtents();
