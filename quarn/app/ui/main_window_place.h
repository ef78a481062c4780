#pragma once
// Where quarn's main window stands between runs.

#include <QRect>

class QWidget;

// The place saved at the last exit (the top left corner of the frame and the inner size); the
// saved size centred on the primary screen where no corner is saved.
QRect SavedMainWindowPlace();
// Saves the place of `window`, the main window.
void SaveMainWindowPlace(const QWidget& window);
