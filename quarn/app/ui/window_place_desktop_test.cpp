// The saved places of the main window and the Project Scripts window under a real window manager,
// which frames a window after it is placed: start, close and re-open the Project Scripts window,
// exit, again and again, and every saved key stays what the first start read.

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <map>

#include "quarn/app/ui/frame_commands.h"
#include "quarn/app/ui/main_frame.h"
#include "quarn/app/ui/project_scripts_dlg.h"
#include "quarn/app/ui/ui_test_support.h"
#include "quarn/services/settings.h"
#include "tests/fixtures/qt_test_registry.h"

namespace {

using Keys = std::map<std::string, int>;

// The four saved place values of the main window and the four of the Project Scripts window.
const IntKey kPlaceKeys[] = {global_key::windowx,    global_key::windowy,    global_key::windowx2,
                             global_key::windowy2,   global_key::pswindowx1, global_key::pswindowy1,
                             global_key::pswindowx2, global_key::pswindowy2};

// Keyed by setting name, so the result can be compared entry by entry with a map of expected
// values.
Keys SavedPlaces() {
    Keys keys;
    for (const IntKey& key : kPlaceKeys)
        keys[std::string(key.name)] = g_settings.GetGlobal(key);
    return keys;
}

// Before the window manager adds its decorations, the frame and client heights are equal; after,
// the frame is taller by the title bar and borders.
bool Framed(const QWidget& window) {
    return window.frameGeometry().height() > window.geometry().height();
}

// Formats a rectangle as "x,y wxh"; for example, QRect(10, 20, 300, 200) gives "10,20 300x200".
QString Place(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every place a window's frame takes once the window manager has framed the window.
class FramedPlaces : public QObject {
public:
    // Parented to the window, so it is deleted with it.
    explicit FramedPlaces(QWidget& window) : QObject(&window) { window.installEventFilter(this); }
    QList<QRect> places;

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* window = static_cast<QWidget*>(watched);
        // Moves and resizes before framing are ignored; only places taken while decorated are
        // kept.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && Framed(*window))
            places.append(window->frameGeometry());
        // Returns false so the window still receives every event.
        return false;
    }
};

}  // namespace

class UiWindowPlaceDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void SavedPlacesStayTheSameOverRestarts() {
        // Needs a real X11 window manager; the offscreen platform never frames a window.
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        WindowFixture quarn;
        QVERIFY(quarn.Ok());
        // The fixture's window exits first, so whatever it saves lands before the start values are
        // written, and those values overwrite it.
        QVERIFY(quarn.frame->ExitProgram());
        const Keys start{{"windowx", 640},    {"windowy", 420},    {"windowx2", 300},
                         {"windowy2", 200},   {"pswindowx1", 330}, {"pswindowy1", 320},
                         {"pswindowx2", 297}, {"pswindowy2", 352}};
        for (const IntKey& key : kPlaceKeys)
            g_settings.Set(kGlobalSection, key, start.at(std::string(key.name)));
        g_settings.Set(kGlobalSection, global_key::pswindowvis, 1);

        for (int run = 1; run <= 3; ++run) {
            // Assigning destroys the previous run's frame; the new one reads its place from the
            // settings.
            quarn.frame = std::make_unique<CMainFrame>(quarn.queue, quarn.tasks, quarn.dialogs,
                                                       quarn.launcher, quarn.tray);
            CMainFrame& frame = *quarn.frame;
            CProjectScriptsDlg& scripts = *frame.ScriptsWindow();
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            // Waits until both windows are framed, so that the close and re-show happen under
            // decoration.
            QTRY_VERIFY(Framed(frame) && Framed(scripts));
            // Closed with its close box and shown again from the View menu.
            scripts.reject();
            QVERIFY(!scripts.isVisible());
            // Triggers the View menu command, the same path a user would take.
            frame.Command(frame_command::kShowScripts)->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(&scripts));
            QTRY_VERIFY(Framed(scripts));
            if (run == 3) SaveScreenshot(scripts, "project_scripts_desktop");
            QVERIFY(frame.ExitProgram());
            // A failure reads, for example, "run 2: windowx = 641, not 640".
            for (const auto& [key, value] : SavedPlaces())
                QVERIFY2(value == start.at(key), qPrintable(QString("run %1: %2 = %3, not %4")
                                                                .arg(run)
                                                                .arg(QString::fromStdString(key))
                                                                .arg(value)
                                                                .arg(start.at(key))));
        }
    }

    // Places saved on a larger screen, or beyond this one's edges, open whole on this screen,
    // frames included: moved, and shrunk where they are larger, from the moment they are framed.
    void PlacesOffTheScreenOpenOnIt() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        // The available geometry excludes panels, so a window "on the screen" must fit inside what
        // is left.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        struct Case {
            const char* what;
            Keys keys;
        } const cases[] = {
            // Wider than the screen and below it, but not as tall: the frame's title bar and
            // bottom edge count when it is moved up.
            {"wider than the screen and below it",
             {{"windowx", screen.width() + 420},
              {"windowy", 300},
              {"windowx2", screen.right() + 1220},
              {"windowy2", screen.bottom() - 124},
              {"pswindowx1", 297},
              {"pswindowy1", 352},
              {"pswindowx2", 40},
              {"pswindowy2", screen.bottom() - 340}}},
            {"right part off the screen",
             {{"windowx", 440},
              {"windowy", 360},
              {"windowx2", screen.right() - 280},
              {"windowy2", 100},
              {"pswindowx1", 120},
              {"pswindowy1", 222},
              {"pswindowx2", screen.right() - 60},
              {"pswindowy2", screen.bottom() - 100}}},
            {"larger than the screen and outside it",
             {{"windowx", screen.width() + 900},
              {"windowy", screen.height() + 700},
              {"windowx2", -3000},
              {"windowy2", screen.bottom() + 500},
              {"pswindowx1", screen.width() * 2},
              {"pswindowy1", screen.height() * 3},
              {"pswindowx2", screen.right() + 4000},
              {"pswindowy2", -900}}},
        };
        // Each case starts from a fresh fixture, whose settings file holds the case's keys before
        // the frame is created.
        for (const Case& c : cases) {
            WindowFixture quarn;
            QVERIFY(quarn.Ok());
            QVERIFY(quarn.frame->ExitProgram());
            for (const IntKey& key : kPlaceKeys)
                g_settings.Set(kGlobalSection, key, c.keys.at(std::string(key.name)));
            g_settings.Set(kGlobalSection, global_key::pswindowvis, 4);
            quarn.frame = std::make_unique<CMainFrame>(quarn.queue, quarn.tasks, quarn.dialogs,
                                                       quarn.launcher, quarn.tray);
            CMainFrame& frame = *quarn.frame;
            CProjectScriptsDlg& scripts = *frame.ScriptsWindow();
            // Created before show() so that every framed place is recorded; each is a child of its
            // window and is freed with it.
            const auto* framePlaces = new FramedPlaces(frame);
            const auto* scriptsPlaces = new FramedPlaces(scripts);
            frame.show();
            scripts.ApplyShowState();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            QVERIFY(QTest::qWaitForWindowExposed(&scripts));
            QTRY_VERIFY(Framed(frame) && Framed(scripts));
            // QTRY keeps polling, because the window manager may still move a window after it is
            // framed.
            for (const QWidget* window : std::initializer_list<const QWidget*>{&frame, &scripts})
                QTRY_VERIFY2(screen.contains(window->frameGeometry()),
                             qPrintable(QString("%1: %2 at %3 on %4")
                                            .arg(c.what, window->objectName(),
                                                 Place(window->frameGeometry()), Place(screen))));
            // Every recorded framed place must also be on the screen, so a window never sat off
            // the screen, not even briefly, once it was framed.
            for (const FramedPlaces* seen : {framePlaces, scriptsPlaces})
                for (const QRect& place : seen->places)
                    QVERIFY2(screen.contains(place),
                             qPrintable(QString("%1: %2 was at %3 on %4")
                                            .arg(c.what, seen->parent()->objectName(), Place(place),
                                                 Place(screen))));
            SaveScreenshot(frame, "main_frame_kept_on_screen");
            // Exits at the end of each case, before the next fixture is built.
            QVERIFY(frame.ExitProgram());
        }
    }
};

QUARN_QT_TEST(UiWindowPlaceDesktopTest)
#include "window_place_desktop_test.moc"
