// The frame's and tool windows' placement alone, on plain windows.
#include "tolvane/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "tests/fixtures/qt_test_registry.h"
#include "tests/fixtures/temp_dir.h"
#include "tolvane/ed_settings.h"
#include "tolvane/tool_windows.h"

namespace {

// Both members are HTML tag dialogs, because the placement only needs CToolListWnd. They are
// declared after the frame, so they are destroyed before it even though the frame owns them.
struct Windows {
    QWidget frame;
    CHtmlTagsDlg scriptFunc{&frame};
    CHtmlTagsDlg htmlTags{&frame};
};

}  // namespace

class UiWindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    // First placed from the defaults: the tool windows in one column left of the frame, all on
    // the screen; they follow the frame; what is saved comes back, show codes included.
    void PlacesFollowsAndComesBack() {
        fixtures::TempDir dir("window_placement");
        // Both placements share this file, so what Save writes is what the second Place reads.
        platform::ProfileFile settings(dir.File("Quarn.ini"));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        Windows first;
        CWindowPlacement placement(settings);
        placement.Place(&first.frame, &first.scriptFunc, &first.htmlTags);
        for (QWidget* window :
             {static_cast<QWidget*>(&first.frame), static_cast<QWidget*>(&first.scriptFunc),
              static_cast<QWidget*>(&first.htmlTags)})
            QVERIFY(screen.contains(window->geometry()));
        QCOMPARE(first.scriptFunc.x(), first.htmlTags.x());
        QCOMPARE(first.scriptFunc.width(), first.htmlTags.width());
        // QRect::right() is left plus width minus 1, so this means the tool column ends before the
        // frame begins, with no overlap.
        QVERIFY(first.scriptFunc.geometry().right() < first.frame.x());
        QCOMPARE(placement.ShowCode(&first.scriptFunc), kShowNoActivate);

        const QPoint tool = first.htmlTags.pos();
        // The first call only records the starting point; the second moves the tool windows by (7,
        // -3).
        placement.FrameMoved(first.frame.pos());
        placement.FrameMoved(first.frame.pos() + QPoint(7, -3));
        QCOMPARE(first.htmlTags.pos(), tool + QPoint(7, -3));

        // Only htmlTags changes before Save, so scriptFunc keeps the code it was placed with.
        placement.SetShowCode(&first.htmlTags, kShowHidden);
        placement.Save();
        Windows second;
        // New windows and a new placement object mean only the settings file carries state across.
        CWindowPlacement again(settings);
        again.Place(&second.frame, &second.scriptFunc, &second.htmlTags);
        QCOMPARE(second.frame.geometry(), first.frame.geometry());
        // htmlTags comes back at the place it was moved to, not the one first read.
        QCOMPARE(second.htmlTags.geometry(), first.htmlTags.geometry());
        QCOMPARE(again.ShowCode(&second.htmlTags), kShowHidden);
        QCOMPARE(again.ShowCode(&second.scriptFunc), kShowNoActivate);
    }
};

QUARN_QT_TEST(UiWindowPlacementTest)
#include "window_placement_test.moc"
