// The browser watch on real processes: which ends are reported, and none once the watch is gone.
#include "tolvane/browser_watch.h"

#include <QCoreApplication>
#include <QTest>
#include <future>
#include <memory>

#include "tests/fixtures/qt_test_registry.h"

namespace {

// Starts real processes and tells the test, after the watch, that one has ended.
class CEndSignallingLauncher : public ILauncher {
public:
    int Launch(const LaunchCommand& command) override { return m_processes.Launch(command); }
    int LaunchWatched(const LaunchCommand& command, LaunchEnded ended) override {
        m_ended = std::make_shared<std::promise<void>>();
        return m_processes.LaunchWatched(command, [ended, signal = m_ended](int status) {
            ended(status);
            signal->set_value();
        });
    }
    // Waits until the last program started has ended and its end was handed to the watch.
    bool WaitForEnd() {
        return m_ended->get_future().wait_for(std::chrono::seconds(60)) ==
               std::future_status::ready;
    }

private:
    CProcessLauncher m_processes;
    std::shared_ptr<std::promise<void>> m_ended;
};

}  // namespace

class UiBrowserWatchTest : public QObject {
    Q_OBJECT
private slots:
    void ReportsAFailureAtTheStartOnlyWhileItLives() {
        CEndSignallingLauncher launcher;
        QStringList reports;
        auto watch =
            std::make_unique<CBrowserWatch>([&](const QString& message) { reports << message; });

        // A browser that hands the page on and ends well is no failure.
        QCOMPARE(watch->Launch(launcher, {"/bin/true", {}, ""}), 1);
        QVERIFY(launcher.WaitForEnd());
        QCoreApplication::processEvents();
        QVERIFY(reports.isEmpty());

        QCOMPARE(watch->Launch(launcher, {"/bin/sh", {"-c", "exit 3"}, ""}), 1);
        QVERIFY(launcher.WaitForEnd());
        QTRY_COMPARE(reports, QStringList{"Error- web browser /bin/sh ended with exit status 3. "
                                          "Check Quarn program settings."});

        // A report posted for a watch that is gone never arrives.
        QCOMPARE(watch->Launch(launcher, {"/bin/false", {}, ""}), 1);
        QVERIFY(launcher.WaitForEnd());
        watch.reset();
        QCoreApplication::processEvents();
        QCOMPARE(reports.size(), 1);
    }
};

QUARN_QT_TEST(UiBrowserWatchTest)
#include "browser_watch_test.moc"
