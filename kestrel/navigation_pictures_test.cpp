// The navigation pictures as an image reader decodes them: arrows on a transparent ground, the
// back arrow the mirror image of the forward one.

#include "kestrel/navigation_pictures.h"

#include <QImage>
#include <QTest>

#include "tests/fixtures/qt_test_registry.h"

namespace {

QImage Decoded(bool forward) {
    const std::string gif = NavigationPicture(forward);
    return QImage::fromData(reinterpret_cast<const uchar*>(gif.data()),
                            static_cast<int>(gif.size()), "GIF")
        .convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class NavigationPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void ArrowsPointTheirWay() {
        const QImage forward = Decoded(true);
        const QImage back = Decoded(false);
        QCOMPARE(forward.size(), QSize(24, 24));
        QCOMPARE(back, forward.mirrored(true, false));
        // The arrow is opaque dark blue, the ground transparent; the point is on the right.
        QCOMPARE(forward.pixel(6, 11), qRgb(0x1F, 0x4E, 0x9A));
        QCOMPARE(forward.pixel(14, 11), qRgb(0x1F, 0x4E, 0x9A));
        QCOMPARE(qAlpha(forward.pixel(15, 11)), 0);
        QCOMPARE(qAlpha(forward.pixel(5, 11)), 0);
        QCOMPARE(forward.pixel(6, 3), qRgb(0x1F, 0x4E, 0x9A));
        QCOMPARE(qAlpha(forward.pixel(7, 3)), 0);
        QCOMPARE(qAlpha(forward.pixel(6, 2)), 0);
        QCOMPARE(qAlpha(forward.pixel(6, 21)), 0);
        QVERIFY(NavigationPicture(true).size() < 1024);
    }
};

QUARN_QT_TEST(NavigationPicturesTest)
#include "navigation_pictures_test.moc"
