// The wizard carries kestrel's own picture once the identity main() applies is in place.

#include <QApplication>
#include <QTest>
#include <memory>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_icon.h"
#include "kestrel/kestrel_sheet.h"
#include "shared/widgets/wizard_fakes.h"
#include "tests/fixtures/qt_test_registry.h"

// Shows the sheet after ApplyKestrelIdentity and expects the wizard's window icon to draw exactly
// like KestrelPicture.
class UiKestrelIconTest : public QObject {
    Q_OBJECT

private slots:
    // The identity is applied first, as main() does; the sheet sets no icon of its own in its
    // constructor.
    void TheWizardShowsKestrelsPicture() {
        ApplyKestrelIdentity();
        QCOMPARE(QApplication::applicationName(), QString("Kestrel"));
        QCOMPARE(QApplication::desktopFileName(), QString("kestrel"));
        CKestrelApp app;
        RecordingPrompts prompts;
        CKestrelSheet sheet(app, prompts, [] { return std::make_unique<FakeCatalog>(); });
        sheet.show();
        // QIcon has no equality operator, so the test renders both at 32 pixels in one common
        // format and compares the images pixel by pixel.
        QCOMPARE(sheet.windowIcon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32),
                 KestrelPicture(32).toImage().convertToFormat(QImage::Format_ARGB32));
    }
};

QUARN_QT_TEST(UiKestrelIconTest)
#include "kestrel_icon_test.moc"
