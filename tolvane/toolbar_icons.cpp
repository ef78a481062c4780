/*
 * Gives each known toolbar command id an icon. The theme's named icon is preferred. Otherwise the
 * id falls back to a standard icon from the application style, or to a picture drawn at 16 pixels.
 * The drawings use a 16-unit grid that OnToolBarGrid scales four times onto the drawing canvas. An
 * id missing from the table gets an empty icon.
 */
#include "tolvane/toolbar_icons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <array>
#include <optional>

#include "shared/drawn_icon.h"

namespace {

constexpr int kSize = 16;

// The drawings below are laid out on a 16 × 16 grid; DrawnPicture's canvas is 64 × 64.
void OnToolBarGrid(QPainter& painter) {
    // At four times scale a 1-unit pen is 4 canvas pixels wide. Coordinates ending in .5 centre
    // such lines on a grid cell.
    painter.scale(4, 4);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
}

void Page(QPainter& painter, const QRectF& rect) {
    painter.setBrush(Qt::white);
    painter.drawRect(rect);
    // Ruled lines start 3 units below the top, every 2 units, and stop short of the last unit. For
    // the rect 1.5 to 11.5 they fall at 4.5, 6.5 and 8.5. The line at 10.5 fails the test y <
    // 10.5.
    for (qreal y = rect.top() + 3; y < rect.bottom() - 1; y += 2)
        painter.drawLine(QPointF(rect.left() + 2, y), QPointF(rect.right() - 2, y));
}

void Scissors(QPainter& painter) {
    OnToolBarGrid(painter);
    // Without a brush the two ellipses are drawn as rings, not discs.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(40, 40, 40), 1.4));
    painter.drawLine(QPointF(4.5, 1.5), QPointF(10.5, 10.5));
    painter.drawLine(QPointF(11.5, 1.5), QPointF(5.5, 10.5));
    painter.setPen(QPen(QColor(180, 30, 30), 1.4));
    painter.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
    painter.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
}

void TwoPages(QPainter& painter) {
    OnToolBarGrid(painter);
    Page(painter, QRectF(1.5, 1.5, 8, 10));
    // The second page is drawn last, so its white fill covers the lower right of the first page.
    Page(painter, QRectF(6.5, 4.5, 8, 10));
}

void Clipboard(QPainter& painter) {
    OnToolBarGrid(painter);
    painter.setBrush(QColor(190, 140, 70));
    painter.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
    painter.setBrush(QColor(120, 120, 120));
    painter.drawRect(QRectF(4.5, 1.5, 4, 2));
    // The page is drawn over the board and clip, so it hides part of both.
    Page(painter, QRectF(6.5, 6.5, 8, 8));
}

// A button's picture: the theme's, else the style's standard one or the drawing.
struct ToolBarPicture {
    int command;
    const char* themeName;
    std::optional<QStyle::StandardPixmap> standard;
    PictureDrawing drawing;
};

// Each entry sets either a standard pixmap or a drawing. ToolBarIcon reads the drawing only when
// the standard pixmap is empty.
constexpr std::array<ToolBarPicture, 9> kPictures{{
    {57600, "document-new", QStyle::SP_FileIcon, nullptr},
    {57601, "document-open", QStyle::SP_DialogOpenButton, nullptr},
    {57603, "document-save", QStyle::SP_DialogSaveButton, nullptr},
    {57635, "edit-cut", std::nullopt, Scissors},
    {57634, "edit-copy", std::nullopt, TwoPages},
    {57637, "edit-paste", std::nullopt, Clipboard},
    {32857, "document-print-preview", QStyle::SP_FileDialogContentsView, nullptr},
    {32858, "view-refresh", QStyle::SP_BrowserReload, nullptr},
    {57664, "help-about", QStyle::SP_MessageBoxInformation, nullptr},
}};

}  // namespace

QIcon ToolBarIcon(int id) {
    for (const ToolBarPicture& picture : kPictures) {
        if (picture.command != id) continue;
        // The fallback is built before the theme lookup. QIcon::fromTheme returns it when the
        // theme has no icon of that name.
        const QIcon fallback = picture.standard
                                   ? QApplication::style()->standardIcon(*picture.standard)
                                   : QIcon(DrawnPicture(picture.drawing, kSize));
        return QIcon::fromTheme(QString::fromLatin1(picture.themeName), fallback);
    }
    return {};
}
