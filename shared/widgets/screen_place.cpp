#include "shared/widgets/screen_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "shared/widgets/frame_extents.h"
#include "shared/window_place.h"

namespace {

QRect Kept(const QRect& place, const QRect& area) {
    const CWindowPlace kept = KeptInside({place.x(), place.y(), place.width(), place.height()},
                                         {area.x(), area.y(), area.width(), area.height()});
    return {kept.left, kept.top, kept.width, kept.height};
}

// Waits for the window's first event after which its frame is known, and brings the frame onto
// the area where it sticks out.
class CScreenKeeper : public QObject {
    Q_OBJECT
public:
    CScreenKeeper(QWidget* window, const QRect& area) : QObject(window), m_area(area) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show) return false;
        auto* window = static_cast<QWidget*>(watched);
        const QMargins frame = KnownFrameMargins(*window);
        if (frame.isNull()) return false;
        window->removeEventFilter(this);
        const QRect outer = window->frameGeometry();
        if (!m_area.contains(outer)) {
            const QRect kept = Kept(outer, m_area);
            window->resize(kept.size().shrunkBy(frame));
            window->move(kept.topLeft());
        }
        deleteLater();
        return false;
    }

private:
    QRect m_area;
};

}  // namespace

QMargins KnownFrameMargins(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    const bool building =
        frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0;
    return building ? QMargins() : frame;
}

QRect PrimaryAvailableArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect AvailableAreaAt(QPoint point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    return screen != nullptr ? screen->availableGeometry() : PrimaryAvailableArea();
}

void PlaceOnScreen(QWidget* window, const QRect& place) {
    const QRect area = AvailableAreaAt(place.center());
    // The frame goes where the place's corner is and adds its title bar and edges to the inner
    // size: counted from the start where it is known or the window manager tells it in advance.
    QMargins frame = KnownFrameMargins(*window);
    if (frame.isNull() && !window->isVisible()) frame = AskFrameExtents();
    const QRect kept = Kept({place.topLeft(), place.size().grownBy(frame)}, area);
    window->resize(kept.size().shrunkBy(frame));
    window->move(kept.topLeft());
    // A place given again replaces the one that waits.
    delete window->findChild<CScreenKeeper*>(QString(), Qt::FindDirectChildrenOnly);
    new CScreenKeeper(window, area);
}

#include "screen_place.moc"
