/*
 * Estimates the outer width a window needs to show its caption, and widens a window to it, capped
 * by its screen's free area.
 */
#include "shared/widgets/caption_width.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "shared/widgets/screen_place.h"

int CaptionWidth(const QWidget& window, const QString& caption) {
    QFont font = window.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The icon, three buttons and the frame's edges, each about a line high.
    return metrics.horizontalAdvance(caption) + 8 * metrics.height() + 24;
}

void FitCaption(QWidget& window) {
    const QRect area = AvailableAreaAt(window.geometry().center());
    // E.g. a caption 200 pixels wide with a 16-pixel line wants 200 + 128 + 24 = 352, cut to the
    // area's width where that is narrower.
    const int wanted = std::min(CaptionWidth(window, window.windowTitle()), area.width());
    window.setMinimumWidth(std::max(window.minimumWidth(), wanted));
    if (window.width() < wanted) window.resize(wanted, window.height());
}
