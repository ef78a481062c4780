#include "quarn/app/ui/main_window_place.h"

#include <QTest>

#include "quarn/services/settings.h"
#include "shared/widgets/screen_place.h"
#include "tests/fixtures/qt_test_registry.h"
#include "tests/fixtures/temp_dir.h"

class UiMainWindowPlaceTest : public QObject {
    Q_OBJECT
private slots:
    // The first start has no saved corner: the saved size opens centred on the primary screen's
    // free area. A saved corner stands as saved, also off the screen: placing the window brings
    // it onto the screen.
    void TheSavedPlaceElseTheSizeCentred() {
        fixtures::TempDir dir("main_window_place");
        QVERIFY2(dir.Ok(), dir.Error().c_str());
        g_settings.SetPath(dir.File("Quarn.ini"));
        g_settings.Set(kGlobalSection, global_key::windowx, 400);
        g_settings.Set(kGlobalSection, global_key::windowy, 300);
        const QRect screen = PrimaryAvailableArea();
        QCOMPARE(SavedMainWindowPlace(), QRect(screen.x() + (screen.width() - 400) / 2,
                                               screen.y() + (screen.height() - 300) / 2, 400, 300));

        g_settings.Set(kGlobalSection, global_key::windowx2, 2500);
        g_settings.Set(kGlobalSection, global_key::windowy2, -40);
        QCOMPARE(SavedMainWindowPlace(), QRect(2500, -40, 400, 300));
    }
};

QUARN_QT_TEST(UiMainWindowPlaceTest)
#include "main_window_place_test.moc"
