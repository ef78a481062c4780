// The preview controller alone: a plain window as its owner and a script text instead of a frame.
#include "tolvane/preview_controller.h"

#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <filesystem>

#include "tests/fixtures/qt_test_registry.h"
#include "tests/fixtures/temp_dir.h"
#include "tolvane/tolvane_test_support.h"

class UiPreviewControllerTest : public QObject {
    Q_OBJECT
private slots:
    void PreviewsTheSelectedPageOfTheActiveText() {
        fixtures::TempDir dir("preview_controller");
        platform::ProfileFile settings(dir.File("Quarn.ini"));
        QVERIFY(settings.WriteString("default", "roothtml", dir.Path()));
        QVERIFY(settings.WriteInt("tolvane", "autrefresh", 2));
        CRecordingEdPrompts prompts;
        CRecordingLauncher launcher;
        QWidget owner;
        std::optional<std::string> text;
        QStringList status;
        CPreviewController preview(
            {&owner, [&] { return text; }, [&](const QString& message) { status << message; }},
            settings, prompts, launcher, dir.Path());
        const std::unique_ptr<QComboBox> selector(preview.Selector());
        const std::string file = dir.File("quarntmp.html");

        // No editor view active: no pages, nothing written.
        preview.FillSelector();
        QCOMPARE(selector->count(), 0);
        QVERIFY(preview.Build(true) == CPreviewController::Result::kDone);

        text = "&html(\"a.html\"){<p>a</p>}\n&html(\"b.html\"){&nosuch()}\n";
        preview.FillSelector();
        QCOMPARE(selector->count(), 2);
        selector->setCurrentIndex(-1);
        QVERIFY(preview.Build(true) == CPreviewController::Result::kNoPageSelected);
        selector->setCurrentIndex(1);
        QVERIFY(preview.Build(true) == CPreviewController::Result::kPageNotFound);
        QCOMPARE(selector->count(), 0);

        preview.FillSelector();
        selector->setCurrentIndex(0);
        preview.RunCommand(true);
        QCOMPARE(fixtures::ReadTextFile(file), std::string("<p>a</p>"));
        QCOMPARE(launcher.launched, (std::vector<LaunchCommand>{{"xdg-open", {file}, ""}}));
        QVERIFY(prompts.messages.empty());

        // The browser's own window takes the focus first: that refreshes nothing; the next
        // focus loss does, and a page gone from the text is told in the status bar.
        text = "&html(\"a.html\"){<p>A</p>}\n";
        preview.FrameDeactivated();
        QCOMPARE(fixtures::ReadTextFile(file), std::string("<p>a</p>"));
        preview.FrameDeactivated();
        QCOMPARE(fixtures::ReadTextFile(file), std::string("<p>A</p>"));
        text = "nothing";
        preview.FrameDeactivated();
        QCOMPARE(status,
                 QStringList{"Error- &html page or subroutine could not be found in script."});
        QVERIFY(prompts.messages.empty());
    }
};

QUARN_QT_TEST(UiPreviewControllerTest)
#include "preview_controller_test.moc"
