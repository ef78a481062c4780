// What a failed or cancelled publish leaves for the uploads after it, with "Delete old files from
// web server" on: every kind of failure against every path that uploads, to a real FTP server.
// The window's commands and the timetable drive the real task thread in this process; remote
// PUBLISH and FTP go to the real quarn program running as a service. In every cell the site was
// published whole before the failure, and after it the path uploads the way its user would next,
// so that the upload sends and cleans by the lists the failure left: no page or folder of that
// site may go from the server, and the next publish that succeeds leaves the server equal to
// html/.

#include <signal.h>

#include <QAction>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quarn/app/publish_scheduler.h"
#include "quarn/app/ui/frame_commands.h"
#include "quarn/app/ui/ui_test_support.h"
#include "quarn/app/upload.h"
#include "quarn/services/event_log.h"
#include "quarn/services/settings.h"
#include "tests/fixtures/ftp_server.h"
#include "tests/fixtures/line_client.h"
#include "tests/fixtures/quarn_service.h"
#include "tests/fixtures/sqlite_database.h"
#include "tests/fixtures/temp_dir.h"

namespace {

using namespace frame_command;
using Clock = std::chrono::steady_clock;
using Tree = std::map<std::string, std::string>;

constexpr auto kLimit = std::chrono::seconds(60);
constexpr int kWaitMs = 60000;
// A script prints this and then waits for the cancel, so the cancel comes at a known place.
constexpr std::string_view kCancelHere = "cancel now";
constexpr std::string_view kTerminated = "Script execution terminated by user.";
constexpr std::string_view kTransferred = "Files successfully transferred to web server.";
constexpr std::string_view kNothingToUpload = "Upload cancelled- no files require update.";
constexpr std::string_view kBadStatement = "&sql(\"SELECT nothing FROM nowhere\"){}\r\n";
constexpr const char* kPages[] = {"index.html", "news\\\\a.html", "news\\\\b.html", "c.html"};

// The publish script: a first statement on the database, the folder "news", then the pages,
// each with `version` in it; `interruption` stands before the page numbered `at`.
std::string SiteScript(const std::string& connect, int version, int at = 0,
                       std::string_view interruption = {}) {
    std::string text =
        "&datasource(\"" + connect + "\")&sql(\"SELECT n FROM t\"){}\r\n&directory(\"news\")\r\n";
    for (int i = 0; i < static_cast<int>(std::size(kPages)); ++i) {
        if (i == at) text += interruption;
        text += "&html(\"" + std::string(kPages[i]) + "\"){page " + std::to_string(i) + " v" +
                std::to_string(version) + "}\r\n";
    }
    return text;
}

std::string WaitForCancel() {
    return "&print(\"" + std::string(kCancelHere) + "\")&loop(1){&sleep(1)}\r\n";
}

enum Failure { kDatabaseMissing, kHalfWay, kCancelEarly, kCancelLate, kChildFails };

// How a failure is made: the publish script (and the child it runs), whether the database is
// gone, whether the run waits for a cancel; and a part of the failed job's result.
struct FailureSetup {
    std::string script;
    std::string child;
    bool databaseGone = false;
    bool cancel = false;
    std::string_view result;
};

FailureSetup MakeFailure(Failure failure, const std::string& connect) {
    switch (failure) {
        case kDatabaseMissing:
            return {SiteScript(connect, 2), "", true, false, "ERROR 1- "};
        case kHalfWay:
            return {SiteScript(connect, 2, 2, kBadStatement), "", false, false, "ERROR 1- "};
        case kCancelEarly:
            return {SiteScript(connect, 2, 0, WaitForCancel()), "", false, true, kTerminated};
        case kCancelLate:
            return {SiteScript(connect, 2, 3, WaitForCancel()), "", false, true, kTerminated};
        case kChildFails:
            return {SiteScript(connect, 2, 2, "&runscript(\"child.scp\")\r\n"),
                    "&html(\"news\\\\b.html\"){child v2}\r\n" + std::string(kBadStatement), false,
                    false, "ERROR 99- child script terminated with errors."};
    }
    return {};
}

// One way of publishing and uploading the project "default" of a quarn.
class Site {
public:
    virtual ~Site() = default;
    // Points the project at `ftp` with wsclean, ftpcheck and `uploadchg`, and starts quarn.
    virtual void Start(const fixtures::FtpServer& ftp, int uploadchg) = 0;
    virtual std::string ProjectFile(const std::string& name) const = 0;
    // Publishes; with `cancel`, cancels once the script asks for it. The job's result line.
    virtual std::string Publish(bool cancel) = 0;
    // The upload of this path after a failed publish; its result line.
    virtual std::string Upload() = 0;
};

// The main window and the real task thread: Ctrl+P or the timetable publishes, and one command
// uploads afterwards.
class WindowSite : public Site {
public:
    WindowSite(int uploadCommand, bool timetable)
        : m_uploadCommand(uploadCommand), m_timetable(timetable) {}

    void Start(const fixtures::FtpServer& ftp, int uploadchg) override {
        QVERIFY(m_quarn.Ok());
        UploadTo(ftp, "default");
        g_settings.Set("default", project_key::wsclean, 1);
        g_settings.Set("default", project_key::ftpcheck, 1);
        g_settings.Set("default", project_key::uploadchg, uploadchg);
        if (!m_timetable) return;
        g_settings.Set(kGlobalSection, global_key::autopub, 1);
        g_settings.Set(kGlobalSection, global_key::autopubproj, "default");
        for (const IntKey& day : global_key::kWeekdayTimers)
            g_settings.Set(kGlobalSection, day, 1);
        g_settings.Set(kGlobalSection, global_key::numberoftimes, 1);
        g_settings.Set(kGlobalSection, {ScheduleTimeKey(0), ""}, "0:00");
    }
    std::string ProjectFile(const std::string& name) const override {
        return m_quarn.ProjectDir("default") + "/" + name;
    }
    std::string Publish(bool cancel) override {
        return Job(
            [this] {
                if (m_timetable) {
                    // A scheduler that has not run today publishes once for the times past.
                    CPublishScheduler scheduler(m_quarn.tasks);
                    scheduler.Check();
                } else {
                    m_quarn.frame->Command(kPublish)->trigger();
                }
            },
            cancel);
    }
    std::string Upload() override {
        return Job([this] { m_quarn.frame->Command(m_uploadCommand)->trigger(); }, false);
    }

private:
    // The event log, where each job leaves its result line as the last thing it does: "date
    // time  <project> result". A line without "> " (a result that went on over a line end) is
    // not one.
    static std::vector<std::string> JobsLogged() {
        const std::string text = fixtures::ReadTextFile(EventLogPath()).value_or("");
        std::vector<std::string> results;
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            const std::string_view line(text.data() + start, end - start);
            const std::size_t result = line.find("> ");
            if (result != std::string_view::npos) results.emplace_back(line.substr(result + 2));
        }
        return results;
    }
    template <typename Start>
    std::string Job(Start start, bool cancel) {
        const std::size_t before = JobsLogged().size();
        start();
        if (cancel) {
            if (!QTest::qWaitFor([&] { return m_quarn.LastLine() == kCancelHere.data(); }, kWaitMs))
                return "never asked for the cancel";
            m_quarn.frame->Command(kCancel)->trigger();
        }
        if (!QTest::qWaitFor([&] { return JobsLogged().size() > before; }, kWaitMs) ||
            !m_quarn.WaitUntilIdle())
            return "the job never ended";
        return JobsLogged().back();
    }

    WindowFixture m_quarn;
    int m_uploadCommand;
    bool m_timetable;
};

// The real quarn program as a service, driven by a remote client: PUBLISH, and FTP afterwards.
// A cancel is quarn's stop signal; quarn is started again after it.
class RemoteSite : public Site {
public:
    void Start(const fixtures::FtpServer& ftp, int uploadchg) override {
        m_ftp = &ftp;
        m_keys = "wsclean=1\r\nuploadchg=" + std::to_string(uploadchg) + "\r\n";
        QCOMPARE(m_quarn.SetupError(), std::string());
        Launch();
    }
    std::string ProjectFile(const std::string& name) const override {
        return m_quarn.ProjectFile("default", name);
    }
    std::string Publish(bool cancel) override {
        if (!cancel) return Ask("PUBLISH");
        m_client.Send("PUBLISH\r\n");
        fixtures::ProgramProcess& quarn = m_quarn.Process();
        std::string line;
        while (quarn.ReadLine(line, Clock::now() + kLimit) && line != kCancelHere) {
        }
        if (line != kCancelHere) return "never asked for the cancel: " + m_quarn.ErrorOutput();
        quarn.Signal(SIGTERM);
        std::vector<std::string> lines;
        const int status = quarn.Finish(lines, Clock::now() + kLimit);
        const std::string last = lines.empty() ? "" : lines.back();
        Launch();
        return "exit " + std::to_string(status) + ": " + last;
    }
    std::string Upload() override { return Ask("FTP"); }

private:
    void Launch() {
        QCOMPARE(m_quarn.Start(*m_ftp, m_keys), std::string());
        QVERIFY(m_client.Connect(m_quarn.Port()));
        m_client.Line();
        QCOMPARE(Ask("USER admin"), std::string("331 Password required for admin"));
        QCOMPARE(Ask("PASS s3cret"), std::string("230 OK"));
    }
    // The reply to `command`, without its line end.
    std::string Ask(const std::string& command) {
        m_client.Send(command + "\r\n");
        std::string reply = m_client.Line();
        while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
            reply.pop_back();
        return reply;
    }

    const fixtures::FtpServer* m_ftp = nullptr;
    std::string m_keys;
    fixtures::QuarnService m_quarn{QUARN_BINARY};
    fixtures::LineClient m_client{kLimit};
};

enum Path {
    kAllOutputCommand,
    kChangedCommand,
    kFtpButton,
    kTimetable,
    kRemoteChanged,
    kRemoteAllOutput
};

struct PathSetup {
    std::unique_ptr<Site> site;
    // The project's upload type, which publishing, the FTP button and remote FTP use.
    int uploadchg;
};

PathSetup MakePath(Path path) {
    switch (path) {
        case kAllOutputCommand:
            return {std::make_unique<WindowSite>(kUploadAllOutput, false), UPLOAD_CHANGED_ONLY};
        case kChangedCommand:
            return {std::make_unique<WindowSite>(kUploadChanged, false), UPLOAD_CHANGED_ONLY};
        case kFtpButton:
            return {std::make_unique<WindowSite>(kFtp, false), UPLOAD_ALL_OUTPUT};
        case kTimetable:
            // A timetabled publish that failed is followed up from the window: the FTP button
            // sends what the timetable's publish would have sent.
            return {std::make_unique<WindowSite>(kFtp, true), UPLOAD_CHANGED_ONLY};
        case kRemoteChanged:
            return {std::make_unique<RemoteSite>(), UPLOAD_CHANGED_ONLY};
        case kRemoteAllOutput:
            return {std::make_unique<RemoteSite>(), UPLOAD_ALL_OUTPUT};
    }
    return {};
}

QString Listing(const Tree& tree, bool withContent) {
    QString text;
    for (const auto& [name, content] : tree)
        text += QString::fromStdString(name + (withContent ? " = " + content : "")) + "\n";
    return text;
}

// The FTP commands of the server's log that delete a file or a folder.
int Deletions(const std::string& log) {
    int count = 0;
    for (const char* command : {"DELE ", "RMD "}) {
        for (std::size_t at = log.find(command); at != std::string::npos;
             at = log.find(command, at + 1))
            ++count;
    }
    return count;
}

bool PutFile(const std::string& path, const std::string& text) {
    return fixtures::WriteTextFile(path, text, nullptr);
}

}  // namespace

class UiPublishFailureTableTest : public QObject {
    Q_OBJECT

private slots:
    void NoFailureTakesALivePageFromTheServer_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("path");
        const char* failures[] = {"database missing", "fails half-way", "cancel early",
                                  "cancel late", "runscript child fails"};
        const char* paths[] = {
            "Upload All Output Files", "Upload Changed",   "FTP button", "timetable",
            "remote changed only",     "remote all output"};
        for (int failure = kDatabaseMissing; failure <= kChildFails; ++failure) {
            for (int path = kAllOutputCommand; path <= kRemoteAllOutput; ++path) {
                QTest::newRow(qPrintable(QString("%1, %2").arg(failures[failure], paths[path])))
                    << failure << path;
            }
        }
    }

    void NoFailureTakesALivePageFromTheServer() {
        QFETCH(int, failure);
        QFETCH(int, path);
        fixtures::FtpServer ftp;
        if (!ftp.IsRunning()) QSKIP(ftp.FailureReason().c_str());
        fixtures::SqliteDatabase database("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1);");
        QVERIFY2(database.Ok(), database.Error().c_str());
        const std::string connect = database.ConnectionString();
        const std::string away = database.Path() + ".away";
        // Declared after the servers it uses, so that quarn ends first.
        PathSetup setup = MakePath(static_cast<Path>(path));
        Site& site = *setup.site;
        site.Start(ftp, setup.uploadchg);
        if (QTest::currentTestFailed()) return;
        const std::string html = site.ProjectFile("html");

        QVERIFY(PutFile(site.ProjectFile("Script1.scp"), SiteScript(connect, 1)));
        QCOMPARE(QString::fromStdString(site.Publish(false)), PublishedReply(path));
        const Tree published = fixtures::FileTree(ftp.RootDir());
        QCOMPARE(Listing(published, true), Listing(fixtures::FileTree(html), true));
        QVERIFY(published.count("news/a.html") == 1);

        const FailureSetup made = MakeFailure(static_cast<Failure>(failure), connect);
        QVERIFY(PutFile(site.ProjectFile("Script1.scp"), made.script));
        QVERIFY(PutFile(site.ProjectFile("child.scp"), made.child));
        if (made.databaseGone) std::filesystem::rename(database.Path(), away);
        const std::string failed = site.Publish(made.cancel);
        QVERIFY2(failed.find(made.result) != std::string::npos, failed.c_str());
        // An upload that never reached the server would delete nothing either.
        const std::string uploaded = site.Upload();
        QVERIFY2(uploaded == "200 OK" || uploaded == kTransferred || uploaded == kNothingToUpload,
                 uploaded.c_str());
        const std::string log = ftp.LogText();
        QVERIFY2(Deletions(log) == 0,
                 qPrintable(QString::fromStdString(failed + "\n" + uploaded + "\n" + log)));
        QCOMPARE(Listing(fixtures::FileTree(ftp.RootDir()), false), Listing(published, false));

        if (made.databaseGone) std::filesystem::rename(away, database.Path());
        QVERIFY(PutFile(site.ProjectFile("Script1.scp"), SiteScript(connect, 1)));
        QCOMPARE(QString::fromStdString(site.Publish(false)), PublishedReply(path));
        QCOMPARE(Listing(fixtures::FileTree(ftp.RootDir()), true),
                 Listing(fixtures::FileTree(html), true));
    }

private:
    static QString PublishedReply(int path) {
        return path >= kRemoteChanged ? "200 OK" : "Publish operation complete.";
    }
};

QUARN_QT_TEST(UiPublishFailureTableTest)
#include "publish_failure_table_test.moc"
