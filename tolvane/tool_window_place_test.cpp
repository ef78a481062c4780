// Where the frame and the tool windows open. Offscreen windows have no frames; under a window
// manager the frames count in the sizes, so windows placed side by side do not overlap.

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "tolvane/tolvane_test_support.h"
#include "tolvane/tool_windows.h"

namespace {

struct Places {
    QRect frame, functions, tags;
};

Places PlacesOf(const CMainFrame& frame) {
    return {frame.frameGeometry(), frame.ScriptFuncWnd()->frameGeometry(),
            frame.HtmlTagsWnd()->frameGeometry()};
}

// Shows the three windows and waits until the window manager has framed them; sizes are corrected
// by events of their own, which the callers wait for.
void ShowFramed(CMainFrame& frame) {
    frame.show();
    frame.NewDocument();
    QWidget* windows[] = {&frame, frame.ScriptFuncWnd(), frame.HtmlTagsWnd()};
    [&] {
        for (QWidget* window : windows) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            if (QGuiApplication::platformName() == QStringLiteral("xcb"))
                QTRY_VERIFY(window->frameGeometry().height() > window->height());
        }
    }();
    QTest::qWait(0);
}

QRect Screen() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

}  // namespace

class UiToolWindowPlaceTest : public QObject {
    Q_OBJECT
private slots:
    // 540 x 450 centred, or further right where the tool windows need the room; 222 high each,
    // one width, 4 pixels left of the frame, one 226 pixels below the other; all whole on the
    // screen.
    void FirstStartShowsEveryWindowWholeBesideTheFrame() {
        TolvaneFixture f;
        ShowFramed(f.Frame());
        QTRY_COMPARE(f.Frame().frameGeometry().size(), QSize(540, 450));
        QTRY_COMPARE(f.Frame().ScriptFuncWnd()->frameGeometry().height(), 222);
        QTRY_COMPARE(f.Frame().HtmlTagsWnd()->frameGeometry().height(), 222);
        // The places once the sizes have settled: a frame's correction can move a window.
        const Places p = PlacesOf(f.Frame());
        const QRect screen = Screen();
        QCOMPARE(p.frame.top(), screen.top() + (screen.height() - 450) / 2);
        QVERIFY(p.frame.left() >= screen.left() + (screen.width() - 540) / 2);
        for (const QRect& window : {p.frame, p.functions, p.tags})
            QVERIFY2(screen.contains(window), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(window.x())
                                                             .arg(window.y())
                                                             .arg(window.width())
                                                             .arg(window.height())));
        QCOMPARE(p.functions.right() + 1 + 4, p.frame.left());
        QCOMPARE(p.tags.left(), p.functions.left());
        QCOMPARE(p.tags.width(), p.functions.width());
        QCOMPARE(p.functions.top(), p.frame.top());
        QCOMPARE(p.tags.top(), p.frame.top() + 226);
        QVERIFY(!p.functions.intersects(p.tags));
        QVERIFY(!p.functions.intersects(p.frame));
        fixtures::SaveScreenScreenshot(QStringLiteral("tolvane_first_start"));
    }

    // Places written at close come back whole at the next start; a place off the screen (a
    // smaller screen since) comes back on it.
    void StoredPlacesComeBackAndOffScreenOnesOnTheScreen() {
        TolvaneFixture first;
        Places before;
        {
            CMainFrame& frame = first.Frame();
            ShowFramed(frame);
            frame.ScriptFuncWnd()->move(Screen().topLeft() + QPoint(10, 30));
            QTRY_COMPARE(frame.ScriptFuncWnd()->pos(), Screen().topLeft() + QPoint(10, 30));
            before = PlacesOf(frame);
            QVERIFY(frame.close());
        }
        QCOMPARE(first.settings.GetInt("tolvane", "sfwindowy1", -1), before.functions.height());
        TolvaneFixture second(first.File("Quarn.ini"));
        ShowFramed(second.Frame());
        QTRY_COMPARE(second.Frame().frameGeometry(), before.frame);
        QTRY_COMPARE(second.Frame().ScriptFuncWnd()->frameGeometry(), before.functions);
        QTRY_COMPARE(second.Frame().HtmlTagsWnd()->frameGeometry(), before.tags);

        TolvaneFixture moved;
        for (const auto& [key, value] :
             {std::pair{"sfwindowx2", -500}, {"sfwindowy2", 40}, {"htwindowy2", 50000}})
            QVERIFY(moved.settings.WriteInt("tolvane", key, value));
        ShowFramed(moved.Frame());
        const QRect screen = Screen();
        QTRY_COMPARE(moved.Frame().ScriptFuncWnd()->frameGeometry().left(), screen.left());
        QCOMPARE(moved.Frame().ScriptFuncWnd()->frameGeometry().top(), 40);
        QTRY_COMPARE(moved.Frame().HtmlTagsWnd()->frameGeometry().bottom(), screen.bottom());

        // Saved on a larger screen: each window larger than this one, and beyond its edges.
        TolvaneFixture larger;
        for (const auto& [key, value] : {std::pair{"windowx1", screen.width() + 600},
                                         {"windowy1", screen.height() + 400},
                                         {"windowx2", screen.right() + 100},
                                         {"windowy2", -300},
                                         {"sfwindowx1", screen.width() * 2},
                                         {"sfwindowy1", screen.height() + 500},
                                         {"sfwindowx2", -4000},
                                         {"sfwindowy2", screen.bottom() + 900},
                                         {"htwindowx1", screen.width() + 1},
                                         {"htwindowy1", screen.height() * 2},
                                         {"htwindowx2", screen.right() + 50},
                                         {"htwindowy2", -700}})
            QVERIFY(larger.settings.WriteInt("tolvane", key, value));
        ShowFramed(larger.Frame());
        QTRY_COMPARE(larger.Frame().frameGeometry(), screen);
        QTRY_COMPARE(larger.Frame().ScriptFuncWnd()->frameGeometry(), screen);
        QTRY_COMPARE(larger.Frame().HtmlTagsWnd()->frameGeometry(), screen);
    }
};

QUARN_QT_TEST(UiToolWindowPlaceTest)
#include "tool_window_place_test.moc"
