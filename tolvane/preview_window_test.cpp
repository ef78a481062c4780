/*
 * Window tests of the HTML preview. Each test builds a frame over a three-page script and picks a
 * page in the frame's preview selector. It then drives a command, the preview timer or a focus
 * loss, and checks the written preview file, the recorded launches and the messages shown.
 * PreviewFrame writes the settings and sets the launcher before the frame exists, because the
 * fixture makes the frame only on first use.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <optional>

#include "tests/fixtures/qt_test_registry.h"
#include "tolvane/edit_view.h"
#include "tolvane/tolvane_test_support.h"

namespace {

constexpr const char* kScript =
    "&defsub(\"head\"){<h1>Shop</h1>}\n"
    "&html(\"a.html\"){\n  &head()\n  &if(?x?=1){<p>yes</p>}&else{<p>no</p>}\n}\n"
    "&html(\"b.html\"){&nosuch()}\n";

// A frame showing kScript, whose project's HTML root is a directory of the fixture.
struct PreviewFrame {
    TolvaneFixture q;
    std::string root = q.File("root");
    // Members initialize in declaration order, so q and root exist before frame's initializer runs
    // its comma-separated setup. That setup makes the root directory, sets the launcher and writes
    // the settings. Only its last step, q.Frame(), builds the frame that reads them. The
    // `!autrefresh ||` skips the write when no key is wanted.
    CMainFrame& frame;
    CEdView* view;

    // `autrefresh` nullopt: the settings file has no such key. `launcher`: a real one for the
    // frame instead of the fixture's recording one.
    explicit PreviewFrame(std::optional<int> autrefresh, ILauncher* launcher = nullptr)
        : frame((std::filesystem::create_directory(root),
                 q.frameLauncher = launcher ? launcher : q.frameLauncher,
                 q.settings.WriteString("default", "roothtml", root),
                 !autrefresh || q.settings.WriteInt("tolvane", "autrefresh", *autrefresh),
                 q.Frame())),
          view(frame.NewDocument()) {
        view->setPlainText(kScript);
    }
    // Opens the selector's list and picks `page`.
    void Select(const QString& page) {
        // Showing and hiding the popup comes before findText. The first test relies on this
        // sequence to find both pages of the script listed.
        frame.PreviewSelector()->showPopup();
        frame.PreviewSelector()->hidePopup();
        frame.PreviewSelector()->setCurrentIndex(frame.PreviewSelector()->findText(page));
    }
    std::string File() const { return root + "/quarntmp.html"; }
    QStringList Messages() const {
        QStringList texts;
        for (const auto& message : q.prompts.messages)
            texts << message.text;
        return texts;
    }
};

}  // namespace

class UiPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void PreviewWritesThePageAndStartsTheBrowserOnce() {
        PreviewFrame p(0);
        p.frame.PreviewSelector()->showPopup();
        p.frame.PreviewSelector()->hidePopup();
        QCOMPARE(p.frame.PreviewSelector()->count(), 2);
        QCOMPARE(p.frame.PreviewSelector()->itemText(1), QString("b.html"));
        p.Select("a.html");
        // The command triggered here writes the head subroutine's output and the &if's yes branch
        // to the preview file. It also records exactly one launch: xdg-open with that file.
        p.frame.Command(32857)->trigger();
        QCOMPARE(fixtures::ReadTextFile(p.File()), std::string("<h1>Shop</h1>\n<p>yes</p>\n"));
        QCOMPARE(p.q.launcher.launched.size(), std::size_t(1));
        QCOMPARE(p.q.launcher.launched[0], (LaunchCommand{"xdg-open", {p.File()}, ""}));

        // Refresh rewrites it and starts nothing.
        p.view->setPlainText(QString(kScript).replace("yes", "oui"));
        // The second command rewrites the file from the edited script and leaves the launch count
        // at one.
        p.frame.Command(32858)->trigger();
        QCOMPARE(fixtures::ReadTextFile(p.File()), std::string("<h1>Shop</h1>\n<p>oui</p>\n"));
        QCOMPARE(p.q.launcher.launched.size(), std::size_t(1));
        QVERIFY(p.Messages().isEmpty());
    }

    void MissingPagesAndBrowsersAreReported() {
        PreviewFrame p(0);
        // With nothing selected, the command only reports. Selecting b.html then fails on its
        // unknown subroutine, which also empties the selector and writes no file.
        p.frame.Command(32857)->trigger();
        QCOMPARE(p.Messages(), QStringList{"Error- no HTML page selected in preview list box."});
        p.Select("b.html");
        p.frame.Command(32857)->trigger();
        QCOMPARE(p.Messages().last(),
                 QString("Error- &html page or subroutine could not be found in script."));
        QCOMPARE(p.frame.PreviewSelector()->count(), 0);
        QVERIFY(!std::filesystem::exists(p.File()));

        p.q.launcher.fail = true;
        p.Select("a.html");
        p.frame.Command(32857)->trigger();
        QCOMPARE(p.Messages().last(),
                 QString("Error- web browser could not be run. Check Quarn program settings."));
        QCOMPARE(p.q.prompts.messages.back().icon, IEdPrompts::Icon::kStop);
    }

    // A browser command that starts but fails at once is reported with its name once it has
    // ended; the frame is not kept waiting for it.
    void ABrowserThatFailsAtOnceIsReported() {
        CProcessLauncher processes;
        PreviewFrame p(0, &processes);
        // A real process launcher runs /bin/false as the browser. Its exit status 1 is known only
        // after the process ends, so the message is polled for up to 20 seconds rather than
        // checked right after the trigger.
        QVERIFY(p.q.settings.WriteString("global", "webb", "/bin/false"));
        p.Select("a.html");
        p.frame.Command(32857)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!p.Messages().isEmpty(), 20000);
        QCOMPARE(p.Messages(), QStringList{"Error- web browser /bin/false ended with exit status "
                                           "1. Check Quarn program settings."});
        QCOMPARE(p.q.prompts.messages.back().icon, IEdPrompts::Icon::kStop);
    }

    void TheTimerRefreshesWithTheReloadLine() {
        PreviewFrame p(1);
        p.Select("a.html");
        // In timer mode (1) the tick is called directly instead of waited for. Its output begins
        // with a meta refresh line of 4 seconds ending in CRLF, which the command-driven previews
        // do not write.
        QMetaObject::invokeMethod(&p.frame, [&] { p.frame.Preview().OnTimer(); });
        QApplication::processEvents();
        QCOMPARE(fixtures::ReadTextFile(p.File()),
                 std::string("<META HTTP-EQUIV=\"Refresh\" CONTENT=\"4\">\r\n<h1>Shop</h1>\n"
                             "<p>yes</p>\n"));
    }

    void LosingTheFocusRefreshesButNotForTheBrowsersOwnWindow() {
        PreviewFrame p(2);
        p.Select("a.html");
        p.frame.Command(32857)->trigger();
        p.view->setPlainText(QString(kScript).replace("yes", "oui"));
        // In focus mode (2), the first deactivation after launching is taken as the browser's own
        // window and leaves the file unchanged. The second deactivation rewrites the file with the
        // edit.
        QEvent deactivated(QEvent::ActivationChange);
        QApplication::sendEvent(&p.frame, &deactivated);  // the browser's window came up
        QCOMPARE(fixtures::ReadTextFile(p.File()), std::string("<h1>Shop</h1>\n<p>yes</p>\n"));
        QApplication::sendEvent(&p.frame, &deactivated);
        QCOMPARE(fixtures::ReadTextFile(p.File()), std::string("<h1>Shop</h1>\n<p>oui</p>\n"));
    }

    // Without the key nothing previews by itself, as the Settings dialog shows.
    void NoAutomaticPreviewUnlessChosen() {
        PreviewFrame p(std::nullopt);
        // A settings file without the key reads as 0. So neither a focus loss nor a timer tick
        // writes the file.
        QCOMPARE(ReadEdOptions(p.q.settings).autrefresh, 0);
        p.Select("a.html");
        QEvent deactivated(QEvent::ActivationChange);
        QApplication::sendEvent(&p.frame, &deactivated);
        p.frame.Preview().OnTimer();
        QVERIFY(!std::filesystem::exists(p.File()));
    }

    // A refresh nobody asked for, in a document without the selected page (a new one, whose
    // insert dialog took the focus, or a timer tick): no box, the fault in the status bar.
    void AnAutomaticRefreshReportsAMissingPageInTheStatusBar() {
        for (const int mode : {1, 2}) {
            PreviewFrame p(mode);
            p.Select("a.html");
            // The new document becomes current and lacks a.html, so the automatic refresh in
            // either mode finds no page. No message box appears, the error goes to the status bar,
            // and the selector is emptied.
            p.frame.NewDocument();
            if (mode == 1) {
                p.frame.Preview().OnTimer();
            } else {
                QEvent deactivated(QEvent::ActivationChange);
                QApplication::sendEvent(&p.frame, &deactivated);
            }
            QVERIFY(p.Messages().isEmpty());
            QCOMPARE(p.frame.statusBar()->currentMessage(),
                     QString("Error- &html page or subroutine could not be found in script."));
            QCOMPARE(p.frame.PreviewSelector()->count(), 0);
            QVERIFY(!std::filesystem::exists(p.File()));
        }
    }

    void TheLastPreviewGoesWithTheFrame() {
        std::string file;
        {
            PreviewFrame p(0);
            p.Select("a.html");
            // Leaving the block destroys the fixture and the frame with it. The preview file
            // written inside must be gone afterwards.
            p.frame.Command(32858)->trigger();
            file = p.File();
            QVERIFY(std::filesystem::exists(file));
        }
        QVERIFY(!std::filesystem::exists(file));
    }
};

QUARN_QT_TEST(UiPreviewTest)
#include "preview_window_test.moc"
