#pragma once
// How wide a window must be for the window manager to show its whole caption beside its icon and
// buttons, so that no title is cut to "Abou...mote".

class QString;
class QWidget;

// The outer width `window` needs for `caption`: a caption font is bold, and a window manager may
// keep its minimise and maximise buttons even where the window asks for a close box alone.
int CaptionWidth(const QWidget& window, const QString& caption);

// Widens `window` (never narrows it) to CaptionWidth for its current title, at most to the free
// area of the screen it is on, and makes that its minimum width.
void FitCaption(QWidget& window);
