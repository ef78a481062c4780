// A publish failed at every step in turn. The real quarn program publishes a site of pages from a
// SQLite database, in two folders, to a real FTP server with "Delete old files from web server"
// on, after pages were changed, added and removed since the last publish: from the command line
// with each upload type, and asked by a remote client; a remote client also asks for the upload
// alone of what a run made (the task thread's job behind the window's Upload menu and FTP
// button). One step of that job fails: the Nth file operation below the program directory that
// writes, renames, removes or creates (ENOSPC, EIO, ENOSPC from then on as on a full disk, or a
// kill -9 at it), or the Nth FTP command (an error reply, no reply, a dropped connection), for
// N = 1, 2, ... until the job runs through untouched; or the data connection of the Nth upload
// is cut halfway. One more site has its folder "shop" made by a child script whose failure an
// error handler ignores: a fault inside the child cuts the run short, which still completes.
// After each:
//   rule 1: the job failed and its last status line (a remote job's answer) says why: the
//           system's reason, the server's reply; or it succeeded and nothing was lost: html/
//           is what the database says, or, when an ignored error cut the run short, html/
//           and the server still hold every page of the last publish (the removed ones too);
//           and the server equals html/;
//   rule 2: every page that is live before and after is still on the server and in html/;
//   rule 3: once the cause is gone, one publish makes html/ what the database says and the
//           server equal to html/, byte for byte.
// Points that break a rule on today's code are listed in kKnownBroken with what was seen; the
// test fails on any other broken point, and names a listed class that no point shows any more.
// One job and kind, with every broken point printed:
//   ctest --test-dir build -R 'FaultSweep.*/PublishChanged_Enospc' -V

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/fixtures/free_port.h"
#include "tests/fixtures/ftp_server.h"
#include "tests/fixtures/line_client.h"
#include "tests/fixtures/program_process.h"
#include "tests/fixtures/spawn_program.h"
#include "tests/fixtures/sqlite_database.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Tree = std::map<std::string, std::string>;

constexpr std::string_view kComplete = "Publish operation complete.";
// The time-out of the job whose server stops answering, against quarn's 60 s. It bounds every
// wait of that job, not only the unanswered one, so it leaves a loaded machine's slow replies
// seconds to spare: at 1.5 s a reply that came late once failed a job before its fault struck.
constexpr std::string_view kShortTimeoutMs = "4000";
// Points run at once per job and kind, and the most a sweep tries.
constexpr int kWorkers = 4;
constexpr int kMaxPoints = 1000;

// A page of the site: the row of table "page" and the file it becomes.
struct Page {
    int id;
    std::string folder;
    std::string title;
    std::string body;
};

using Pages = std::vector<Page>;

Pages FirstPages() {
    Pages pages;
    for (int id = 1; id <= 20; ++id)
        pages.push_back({id, id % 2 == 0 ? "news" : "shop", "Page " + std::to_string(id),
                         "Body of page " + std::to_string(id)});
    return pages;
}

// Since the last publish: pages 3, 4 and 10 changed, 7, 8 and 15 removed, 21 and 22 added.
Pages SecondPages() {
    Pages pages;
    for (Page page : FirstPages()) {
        if (page.id == 7 || page.id == 8 || page.id == 15) continue;
        if (page.id == 3 || page.id == 4 || page.id == 10) page.body = "Changed " + page.title;
        pages.push_back(page);
    }
    pages.push_back({21, "news", "Page 21", "New page 21"});
    pages.push_back({22, "shop", "Page 22", "New page 22"});
    return pages;
}

std::string Sql(const Pages& pages) {
    std::string sql =
        "CREATE TABLE folder (id INTEGER PRIMARY KEY, name TEXT);"
        "INSERT INTO folder VALUES (1, 'news'), (2, 'shop');"
        "CREATE TABLE page (id INTEGER PRIMARY KEY, folder_id INTEGER, title TEXT, body TEXT);";
    for (const Page& page : pages)
        sql += "INSERT INTO page VALUES (" + std::to_string(page.id) + ", " +
               (page.folder == "news" ? "1" : "2") + ", '" + page.title + "', '" + page.body +
               "');";
    return sql;
}

std::string PagePath(const Page& page) {
    return page.folder + "/p" + std::to_string(page.id) + ".html";
}

// What the script makes of the pages: html/ as the database says.
Tree SiteOf(const Pages& pages) {
    Tree tree{{"news", "<dir>"}, {"shop", "<dir>"}};
    std::string index = "<ul>\n";
    for (const Page& page : pages) {
        index += "<li><a href=\"" + PagePath(page) + "\">" + page.title + "</a></li>\n";
        tree[PagePath(page)] = "<h1>" + page.title + "</h1>\n<p>" + page.body + "</p>\n";
    }
    tree["index.html"] = index + "</ul>\n";
    return tree;
}

constexpr std::string_view kScript = R"(&datasource("@DSN@")
&getdata("SELECT name FROM folder ORDER BY id"){&directory("?name?")
}
&html("index.html", formatnone){<ul>
&getdata("SELECT f.name AS folder, p.id AS pid, p.title FROM page p JOIN folder f ON f.id = p.folder_id ORDER BY p.id"){<li><a href="?folder?/p?pid?.html">?title?</a></li>
}</ul>
}
@PAGES@)";

// The pages of the folders named by @WHERE@.
constexpr std::string_view kPages =
    R"(&getdata("SELECT f.name AS folder, p.id AS pid, p.title, p.body FROM page p JOIN folder f ON f.id = p.folder_id WHERE @WHERE@ ORDER BY p.id"){&html("?folder?\\p?pid?.html", formatnone){<h1>?title?</h1>
<p>?body?</p>
}}
)";

// The same site made by a script whose error handler ignores every error it is given, and whose
// child script makes the pages of "shop": a child that fails is ignored, the run goes on.
constexpr std::string_view kIgnoringParent = R"(&defsub("on_error"){&ignore()}
@PAGES@&runscript("child.scp")
)";
constexpr std::string_view kChild = R"(&datasource("@DSN@")
@PAGES@)";

// The jobs: a publish whose upload takes what changed, all the scripts' output, or all files of
// the HTML root, from the command line; and the first asked for by a remote client of quarn
// running as a service. The jobs that send many files take passive data connections: in active
// mode both ends of each one bind a port of the kernel's ephemeral range, and the one quarn
// closes first then waits out TIME_WAIT for a minute, so a whole sweep (tens of thousands of
// transfers a minute on loopback) used up that range and failed at random points, in other
// tests too. A passive connection's TIME_WAIT sits on quarn's connect() port, which the kernel
// shares between connections to different peers. The job that sends one file keeps PORT swept.
struct Job {
    const char* name;
    int uploadType;
    bool remote;
    bool passive;
    bool childIgnored = false;  // the site whose child's failure is ignored
    // What a remote client asks for: "FTP" uploads what the last run made, with the upload type
    // of the project, as the window's Upload menu and FTP button do.
    const char* command = "PUBLISH";
};

constexpr Job kJobs[] = {
    {"PublishChanged", 0, false, true},
    {"PublishAllOutput", 1, false, true},
    {"PublishAllInDirectory", 2, false, false},
    {"RemotePublishChanged", 0, true, true},
};

// Its faults that matter are those of files, inside the child and out.
constexpr Job kIgnoringJob = {"PublishChildIgnored", 0, false, true, true};

// An upload alone, after a run that completed: the job of the task thread that the window's
// Upload menu and FTP button run too. The transfers and the lists marked after them are what it
// adds to a publish, so its kinds (kUploadKinds) are the FTP ones, with ENOSPC and a kill -9 for
// the lists.
constexpr Job kUploadJob = {"RemoteFtpChanged", 0, true, true, false, "FTP"};

// The scripts of `job`'s site, by file name below the project folder, for the database `dsn`.
std::map<std::string, std::string> Scripts(const Job& job, const std::string& dsn) {
    const auto pages = [](std::string_view where) {
        std::string text(kPages);
        fixtures::ReplaceAll(text, "@WHERE@", std::string(where));
        return text;
    };
    std::map<std::string, std::string> scripts;
    std::string main(kScript);
    if (job.childIgnored) {
        std::string parent(kIgnoringParent);
        fixtures::ReplaceAll(parent, "@PAGES@", pages("f.name <> 'shop'"));
        fixtures::ReplaceAll(main, "@PAGES@", parent);
        std::string child(kChild);
        fixtures::ReplaceAll(child, "@PAGES@", pages("f.name = 'shop'"));
        scripts["child.scp"] = child;
    } else {
        fixtures::ReplaceAll(main, "@PAGES@", pages("1 = 1"));
    }
    scripts["Script1.scp"] = main;
    for (auto& [name, text] : scripts)
        fixtures::ReplaceAll(text, "@DSN@", dsn);
    return scripts;
}

// Names the job in test names and messages.
void PrintTo(const Job& job, std::ostream* out) {
    *out << job.name;
}

// A file operation failing with ENOSPC, with EIO, every one from the Nth on with ENOSPC (a full
// disk), a kill -9 at it; an FTP command refused, unanswered, cut off; an upload's data
// connection cut halfway.
enum class Kind { kEnospc, kEio, kFullDisk, kKill, kFtpError, kFtpNoReply, kFtpDrop, kFtpDataCut };

constexpr Kind kFileKinds[] = {Kind::kEnospc, Kind::kEio, Kind::kFullDisk, Kind::kKill};
constexpr Kind kKinds[] = {Kind::kEnospc,   Kind::kEio,        Kind::kFullDisk, Kind::kKill,
                           Kind::kFtpError, Kind::kFtpNoReply, Kind::kFtpDrop,  Kind::kFtpDataCut};
// The kinds of the upload alone (kUploadJob).
constexpr Kind kUploadKinds[] = {Kind::kEnospc,     Kind::kKill,    Kind::kFtpError,
                                 Kind::kFtpNoReply, Kind::kFtpDrop, Kind::kFtpDataCut};

std::string_view KindName(Kind kind) {
    switch (kind) {
        case Kind::kEnospc:
            return "Enospc";
        case Kind::kEio:
            return "Eio";
        case Kind::kFullDisk:
            return "FullDisk";
        case Kind::kKill:
            return "Kill";
        case Kind::kFtpError:
            return "FtpError";
        case Kind::kFtpNoReply:
            return "FtpNoReply";
        case Kind::kFtpDrop:
            return "FtpDrop";
        case Kind::kFtpDataCut:
            return "FtpDataCut";
    }
    return "";
}

void PrintTo(Kind kind, std::ostream* out) {
    *out << KindName(kind);
}

bool IsFileKind(Kind kind) {
    return kind == Kind::kEnospc || kind == Kind::kEio || kind == Kind::kFullDisk ||
           kind == Kind::kKill;
}

// Points that break a rule on today's code, each class once: the jobs, the kinds and the steps
// that failed (the file operation and its path below the program directory, "#k" for k earlier
// operations of that name, or the FTP command) as regular expressions, the broken rule (a regular
// expression over its text) and what was seen. Remove an entry once its fix has landed: the test
// names every listed point that holds now.
struct Known {
    const char* job;
    const char* kind;
    const char* step;
    const char* rule;
    const char* seen;
};

// None is listed now; an entry takes the form {job, kind, step, rule, seen}.
constexpr std::array<Known, 0> kKnownBroken{};

bool Matches(const char* pattern, std::string_view text) {
    return std::regex_match(text.begin(), text.end(), std::regex(pattern));
}

// The entry of kKnownBroken that lists this broken rule, or null.
const Known* FindKnown(std::string_view job, Kind kind, std::string_view step,
                       std::string_view rule) {
    for (const Known& known : kKnownBroken)
        if (Matches(known.job, job) && Matches(known.kind, KindName(kind)) &&
            Matches(known.step, step) && Matches(known.rule, rule))
            return &known;
    return nullptr;
}

// What one run of quarn did.
struct Outcome {
    int status = -1;
    std::vector<std::string> lines;
    std::string err;
    // A remote job's answer without its line end; "" when none came.
    std::string reply;
    std::string LastLine() const { return lines.empty() ? "" : lines.back(); }
};

bool CopyTree(const std::string& from, const std::string& to, std::string* error) {
    std::error_code code;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, code);
    if (code) *error = "copy " + from + " to " + to + ": " + code.message();
    return !code;
}

// Makes the directory `root` hold exactly `tree`.
bool PutTree(const std::string& root, const Tree& tree, std::string* error) {
    std::error_code code;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, code))
        fs::remove_all(entry.path(), code);
    for (const auto& [name, content] : tree) {
        const std::string path = root + "/" + name;
        if (content == "<dir>")
            fs::create_directories(path, code);
        else if (!fixtures::WriteTextFile(path, content, error))
            return false;
    }
    if (code) *error = code.message();
    return !code;
}

// The files of `tree` that are not in `other` or differ, for a message.
std::string Differences(const Tree& tree, const Tree& other) {
    std::string text;
    for (const auto& [name, content] : tree) {
        const auto found = other.find(name);
        if (found == other.end())
            text += " +" + name;
        else if (found->second != content)
            text += " ~" + name;
    }
    for (const auto& [name, content] : other)
        if (tree.count(name) == 0) text += " -" + name;
    return text;
}

// A point that ran: the step that failed ("" when the fault never struck: the job ran through
// untouched), the broken rules, each "rule N: what was seen", and whether the job completed
// though an ignored error cut its run short.
struct PointResult {
    std::string step;
    std::vector<std::string> broken;
    bool cutShort = false;
};

PointResult SetupFailed(const std::string& error) {
    PointResult result;
    result.broken.push_back("setup: " + error);
    return result;
}

class FaultSweep : public testing::TestWithParam<std::tuple<Job, Kind>> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_first.Ok()) << m_first.Error();
        ASSERT_TRUE(m_second.Ok()) << m_second.Error();
        ASSERT_TRUE(m_dataDir.Ok() && m_snapshot.Ok()) << m_dataDir.Error() << m_snapshot.Error();
        if (!m_server.IsRunning()) GTEST_SKIP() << m_server.FailureReason();
        std::string error;
        // The published site of the first pages, and the database changed since.
        ASSERT_TRUE(UseDatabase(m_first, &error)) << error;
        ASSERT_TRUE(fs::create_directories(m_snapshot.File("projects/default/html")));
        for (const auto& [name, script] :
             Scripts(std::get<0>(GetParam()), "Driver=SQLite3;Database=" + Database()))
            ASSERT_TRUE(fixtures::WriteTextFile(m_snapshot.File("projects/default/" + name), script,
                                                &error))
                << error;
        ASSERT_TRUE(
            fixtures::WriteTextFile(m_snapshot.File("Quarn.ini"), Settings(m_server), &error))
            << error;
        fixtures::TempDir runtime("sweep_runtime");
        ASSERT_TRUE(fixtures::InstallProgram(QUARN_BINARY, m_snapshot.File("quarn"), &error))
            << error;
        const Outcome first = Run(m_snapshot.Path(), runtime.Path(), {});
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_EQ(fixtures::FileTree(m_snapshot.File("projects/default/html")),
                  SiteOf(FirstPages()));
        m_serverSnapshot = fixtures::FileTree(m_server.RootDir());
        ASSERT_EQ(m_serverSnapshot, Sent(SiteOf(FirstPages()))) << m_server.LogText();
        ASSERT_TRUE(UseDatabase(m_second, &error)) << error;
        // An upload alone follows a run of the changed database that sent nothing.
        if (UploadOnly()) {
            ASSERT_TRUE(fixtures::WriteTextFile(m_snapshot.File("Quarn.ini"),
                                                Settings(m_server, 0, false), &error))
                << error;
            const Outcome run = Run(m_snapshot.Path(), runtime.Path(), {});
            ASSERT_EQ(run.status, 0) << run.err;
            ASSERT_EQ(fixtures::FileTree(m_snapshot.File("projects/default/html")),
                      SiteOf(SecondPages()));
            ASSERT_EQ(fixtures::FileTree(m_server.RootDir()), m_serverSnapshot);
        }
        fs::remove(m_snapshot.File("quarn"));
    }

    // What the job puts on the server of `html`: all of it, or for "all files in the HTML root"
    // the files at its top.
    Tree Sent(const Tree& html) const {
        if (std::get<0>(GetParam()).uploadType != 2) return html;
        Tree top;
        for (const auto& [name, content] : html)
            if (name.find('/') == std::string::npos && content != "<dir>") top[name] = content;
        return top;
    }

    std::string Database() const { return m_dataDir.File("site.db"); }
    bool UseDatabase(const fixtures::SqliteDatabase& database, std::string* error) const {
        std::error_code code;
        fs::copy_file(database.Path(), Database(), fs::copy_options::overwrite_existing, code);
        if (code) *error = code.message();
        return !code;
    }
    bool UploadOnly() const { return std::string_view(std::get<0>(GetParam()).command) == "FTP"; }

    // Quarn.ini: the project uploading to `server` (a publish without its upload when not
    // `upload`), and with `servicePort` the remote control server on.
    std::string Settings(const fixtures::FtpServer& server, int servicePort = 0,
                         bool upload = true) const {
        const Job job = std::get<0>(GetParam());
        const std::string service =
            servicePort == 0 ? "" : "ncen=1\r\nncport=" + std::to_string(servicePort) + "\r\n";
        return "[global]\r\nprofile0=default\r\n" + service +
               "[default]\r\nftpcheck=" + (upload ? "1" : "0") +
               "\r\nwsclean=1\r\n"
               "uploadchg=" +
               std::to_string(job.uploadType) + "\r\nftppasv=" + (job.passive ? "1" : "0") +
               "\r\nwsname=" + server.Host() + "\r\nftpport=" + std::to_string(server.Port()) +
               "\r\nwslogon=" + server.User() + "\r\nwspasswd=" + server.Password() + "\r\n";
    }

    // `quarn /p default` in the program directory `dir`, with `extra` in its environment.
    Outcome Run(const std::string& dir, const std::string& runtime,
                const std::vector<std::string>& extra) const {
        std::vector<std::string> settings = {"TZ=UTC", "LC_ALL=C", "HOME=" + dir,
                                             "XDG_RUNTIME_DIR=" + runtime};
        settings.insert(settings.end(), extra.begin(), extra.end());
        fixtures::ProgramProcess run;
        Outcome outcome;
        const std::string errPath = runtime + "/stderr";
        const std::string started = run.Start(dir + "/quarn", {"/p", "default"}, dir,
                                              fixtures::QuarnRunEnvironment(settings), errPath);
        if (!started.empty()) {
            outcome.err = started;
            return outcome;
        }
        outcome.status = run.Finish(outcome.lines, Clock::now() + std::chrono::seconds(120));
        outcome.err = fixtures::ReadTextFile(errPath).value_or("");
        return outcome;
    }

    // quarn started as a service in `dir`, asked by a client for the job's command; `armed` is made
    // once the client has logged on, so that a file fault counts from the job on. The job's status
    // lines, and its exit once the service is stopped.
    Outcome RunRemote(const std::string& dir, const std::string& runtime,
                      const std::vector<std::string>& extra, int port,
                      const std::string& armed) const {
        std::vector<std::string> settings = {"TZ=UTC", "LC_ALL=C", "HOME=" + dir,
                                             "XDG_RUNTIME_DIR=" + runtime};
        settings.insert(settings.end(), extra.begin(), extra.end());
        fixtures::ProgramProcess run;
        Outcome outcome;
        const std::string errPath = runtime + "/stderr";
        outcome.err =
            run.Start(dir + "/quarn", {}, dir, fixtures::QuarnRunEnvironment(settings), errPath);
        if (!outcome.err.empty()) return outcome;
        fixtures::LineClient client(std::chrono::seconds(60));
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!client.Connect(port) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string answers = client.Line();
        for (const char* line : {"USER admin\r\n", "PASS s3cret\r\n"}) {
            client.Send(line);
            answers += client.Line();
        }
        if (answers == "220 Hi from Quarn Pro\r\n331 Password required for admin\r\n230 OK\r\n" &&
            fixtures::WriteTextFile(armed, "", &outcome.err) &&
            client.Send(std::string(std::get<0>(GetParam()).command) + "\r\n")) {
            outcome.reply = client.Line();
            while (!outcome.reply.empty() &&
                   (outcome.reply.back() == '\n' || outcome.reply.back() == '\r'))
                outcome.reply.pop_back();
        } else {
            outcome.err = "the service did not take the client: " + answers;
        }
        run.Signal(SIGTERM);
        outcome.status = run.Finish(outcome.lines, Clock::now() + std::chrono::seconds(60));
        outcome.err += fixtures::ReadTextFile(errPath).value_or("");
        return outcome;
    }

    // One failure point, on `server`.
    PointResult RunPoint(fixtures::FtpServer& server, Kind kind, int number) const {
        fixtures::TempDir dir("sweep_point");
        fixtures::TempDir runtime("sweep_runtime");
        std::string error;
        const bool remote = std::get<0>(GetParam()).remote;
        const int port = remote ? fixtures::FreeLoopbackPort() : 0;
        if (!CopyTree(m_snapshot.Path(), dir.Path(), &error) ||
            !fixtures::InstallProgram(QUARN_BINARY, dir.File("quarn"), &error) ||
            !fixtures::WriteTextFile(dir.File("Quarn.ini"), Settings(server, port), &error) ||
            !fixtures::WriteTextFile(dir.File("passwords.txt"), "admin s3cret\r\n", &error) ||
            !PutTree(server.RootDir(), m_serverSnapshot, &error))
            return SetupFailed(error);
        const std::string canonical = fs::canonical(dir.Path()).string();
        const std::string trace = runtime.File("trace");
        std::vector<std::string> env;
        if (IsFileKind(kind)) {
            env = {"LD_PRELOAD=" FAULT_FS_LIBRARY,
                   "FAULT_FS_DIR=" + canonical,
                   "FAULT_FS_AT=" + std::to_string(number),
                   "FAULT_FS_TRACE=" + trace,
                   "FAULT_FS_ARMED=" + runtime.File("armed"),
                   std::string("FAULT_FS_ACTION=") + (kind == Kind::kEio    ? "EIO"
                                                      : kind == Kind::kKill ? "kill"
                                                                            : "ENOSPC"),
                   std::string("FAULT_FS_STICKY=") + (kind == Kind::kFullDisk ? "1" : "0")};
        } else {
            const auto fault =
                kind == Kind::kFtpError     ? fixtures::FtpServer::CommandFault::kErrorReply
                : kind == Kind::kFtpNoReply ? fixtures::FtpServer::CommandFault::kNoReply
                : kind == Kind::kFtpDrop    ? fixtures::FtpServer::CommandFault::kDrop
                                            : fixtures::FtpServer::CommandFault::kDataCut;
            if (!server.FailCommand(number, fault)) return SetupFailed("cannot arm the FTP fault");
            // Only a job whose server stops answering waits for a time-out.
            if (kind == Kind::kFtpNoReply)
                env = {"QUARN_NET_TIMEOUT_MS=" + std::string(kShortTimeoutMs)};
        }
        // A command-line job is counted from quarn's start.
        if (!remote && !fixtures::WriteTextFile(runtime.File("armed"), "", &error))
            return SetupFailed(error);
        const size_t logStart = server.LogText().size();
        const Outcome job =
            remote ? RunRemote(dir.Path(), runtime.Path(), env, port, runtime.File("armed"))
                   : Run(dir.Path(), runtime.Path(), env);

        PointResult result;
        std::string& step = result.step;
        std::vector<std::string>& broken = result.broken;
        if (IsFileKind(kind)) {
            step = FailedFileStep(trace, canonical);
        } else {
            const int counted = server.CommandsCounted();
            server.ClearFault();
            const std::string log = server.LogText().substr(logStart);
            step = counted >= number ? FailedCommand(log) : "";
            // A cut that the server did not make would pass for a point that holds.
            if (kind == Kind::kFtpDataCut && !step.empty() &&
                log.find("-> 426 Data connection cut by test") == std::string::npos)
                return SetupFailed("the data connection of " + step + " was not cut");
        }
        const std::string html = dir.File("projects/default/html");
        const Tree expected = SiteOf(SecondPages());
        const Tree htmlAfterJob = fixtures::FileTree(html);
        const Tree serverAfterJob = fixtures::FileTree(server.RootDir());
        const std::string said =
            remote ? " (answer \"" + job.reply + "\")"
                   : " (exit " + std::to_string(job.status) + ", \"" + job.LastLine() + "\")";
        if (kind != Kind::kKill || step.empty()) {
            const std::string rule = remote ? RemoteAnswerBreaks(job, kind) : ExitBreaks(job, kind);
            const bool succeeded = remote ? job.reply == "200 OK" : job.status == 0;
            if (!rule.empty()) broken.push_back(rule);
            // A job that failed where no fault struck would end the sweep short unnoticed.
            else if (step.empty() && !succeeded)
                broken.push_back("rule 1: the job failed, yet no fault struck" + said);
            else if (succeeded)
                if (const std::string lost =
                        LostBySuccess(htmlAfterJob, serverAfterJob, result.cutShort);
                    !lost.empty())
                    broken.push_back("rule 1: reported complete, yet " + lost);
        }
        std::string lost;
        const Tree sentBefore = Sent(SiteOf(FirstPages()));
        for (const Page& page : FirstPages())
            for (const Page& live : SecondPages())
                if (live.id == page.id) {
                    if (sentBefore.count(PagePath(page)) != 0 &&
                        serverAfterJob.count(PagePath(page)) == 0)
                        lost += " server:" + PagePath(page);
                    if (htmlAfterJob.count(PagePath(page)) == 0) lost += " html:" + PagePath(page);
                }
        if (!lost.empty()) broken.push_back("rule 2: live pages deleted:" + lost + said);

        const Outcome again = Run(dir.Path(), runtime.Path(), {});
        const Tree htmlAfter = fixtures::FileTree(html);
        const Tree serverAfter = fixtures::FileTree(server.RootDir());
        if (again.status != 0 || again.LastLine() != kComplete)
            broken.push_back("rule 3: the next publish failed (exit " +
                             std::to_string(again.status) + ", \"" + again.LastLine() + "\")");
        else if (htmlAfter != expected || serverAfter != Sent(htmlAfter))
            broken.push_back("rule 3: after the next publish html/ differs from the database by" +
                             Differences(htmlAfter, expected) + ", the server from html/ by" +
                             Differences(serverAfter, Sent(htmlAfter)) + said);
        return result;
    }

    // What a job that succeeded lost, or "". It made html/ what the database says and the
    // server equal to it; or, on the site that ignores its child's failure, the run was cut short
    // (its own temporaries aside, html/ is not what the database says): then it deleted nothing
    // that the last publish made, since work left undone deletes nothing as stale, and the
    // server still equals html/. `cutShort` tells which.
    std::string LostBySuccess(const Tree& html, const Tree& server, bool& cutShort) const {
        const Tree expected = SiteOf(SecondPages());
        const bool cutShortAllowed = std::get<0>(GetParam()).childIgnored;
        const Tree made = cutShortAllowed ? WithoutTemporaries(html) : html;
        if (made != expected && !cutShortAllowed)
            return "html/ differs from the database by" + Differences(html, expected) +
                   " and the server from html/ by" + Differences(server, Sent(html));
        cutShort = made != expected;
        std::string deleted;
        if (cutShort)
            for (const auto& [name, content] : SiteOf(FirstPages()))
                if (made.count(name) == 0 || server.count(name) == 0) deleted += " " + name;
        if (!deleted.empty()) return "cut short, yet deleted" + deleted;
        if (server != Sent(made))
            return "the server differs from html/ by" + Differences(server, Sent(made));
        return "";
    }

    // `tree` without the temporary files that a run of quarn leaves when it cannot remove them.
    static Tree WithoutTemporaries(Tree tree) {
        std::erase_if(tree, [](const auto& entry) {
            return std::regex_search(entry.first, std::regex(R"((^|/)\.quarn-\d+-\d+\.tmp$)"));
        });
        return tree;
    }

    // Whether a command-line job's exit status and last status line disagree, or its message
    // does not say why it failed: the broken rule, or "".
    static std::string ExitBreaks(const Outcome& job, Kind kind) {
        const std::string said =
            " (exit " + std::to_string(job.status) + ", \"" + job.LastLine() + "\")";
        if (job.status == 0)
            return job.LastLine() == kComplete ? ""
                                               : "rule 1: exit 0 with another last line" + said;
        if (job.status != 1 || job.LastLine().rfind("ERROR", 0) != 0)
            return "rule 1: exit status and status line disagree" + said;
        if (!NamesCause(kind, job.LastLine()))
            return "rule 1: the message does not name the cause" + said;
        return "";
    }

    // The same for a remote job's answer: "200 OK", or "550 " and the job's own message.
    static std::string RemoteAnswerBreaks(const Outcome& job, Kind kind) {
        const std::string said = " (\"" + job.reply + "\")";
        if (job.reply == "200 OK") return "";
        if (job.reply.rfind("550 ", 0) != 0) return "rule 1: no answer" + said;
        const std::string message = job.reply.substr(4);
        if (std::find(job.lines.begin(), job.lines.end(), message) == job.lines.end())
            return "rule 1: the answer is not the job's own message" + said;
        if (!NamesCause(kind, message)) return "rule 1: the answer does not name the cause" + said;
        return "";
    }

    // The system's reason may stand within a sentence, with a small first letter.
    static bool NamesCause(Kind kind, const std::string& line) {
        switch (kind) {
            case Kind::kEnospc:
            case Kind::kFullDisk:
                return HoldsReason(line, "No space left on device");
            case Kind::kEio:
                return HoldsReason(line, "Input/output error");
            case Kind::kFtpError:
                return line.find("451 Fault injected") != std::string::npos;
            case Kind::kFtpDataCut:
                return line.find("426 Data connection cut") != std::string::npos ||
                       line.find("Network error") != std::string::npos;
            default:
                return true;
        }
    }

    static bool HoldsReason(const std::string& line, std::string reason) {
        if (line.find(reason) != std::string::npos) return true;
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
        return line.find(reason) != std::string::npos;
    }

    // The failed operation of the trace, with its path below the program directory, its
    // process ids and random names made stable, and "#k" for k earlier operations of the same
    // name; "" when none failed.
    static std::string FailedFileStep(const std::string& trace, const std::string& dir) {
        std::istringstream lines(fixtures::ReadTextFile(trace).value_or(""));
        std::map<std::string, int> seen;
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string number, call, path, failed;
            fields >> number >> call >> path >> failed;
            if (path.rfind(dir, 0) == 0) path.erase(0, dir.size());
            path = std::regex_replace(path, std::regex(R"(\.quarn-\d+-)"), ".quarn-PID-");
            path = std::regex_replace(path, std::regex(R"(\.tmp\.\w+$)"), ".tmp.X");
            path = std::regex_replace(path, std::regex(R"(/\./|^\./)"), "/");
            if (!path.empty() && path[0] == '/') path.erase(0, 1);
            if (path.empty()) path = ".";
            std::string name = call + " " + path;
            const int count = seen[name]++;
            if (count > 0) name += " #" + std::to_string(count);
            if (failed == "FAILED") return name;
        }
        return "";
    }

    // The command that met the fault, from the server's log of this point.
    static std::string FailedCommand(const std::string& log) {
        const size_t mark = log.find(" (fault: ");
        if (mark == std::string::npos) return "?";
        const size_t start = log.rfind("<- ", mark);
        std::string command = log.substr(start + 3, mark - start - 3);
        return command;
    }

    fixtures::SqliteDatabase m_first{Sql(FirstPages())};
    fixtures::SqliteDatabase m_second{Sql(SecondPages())};
    fixtures::TempDir m_dataDir{"sweep_data"};
    // The program directory after the first publish, without the program file.
    fixtures::TempDir m_snapshot{"sweep_snapshot"};
    fixtures::FtpServer m_server;
    Tree m_serverSnapshot;
};

TEST_P(FaultSweep, EveryFailurePointHoldsTheRules) {
    const auto [job, kind] = GetParam();
    // The points run on workers of their own, each with its own server, since most of a point
    // is waiting: for quarn to start, for the server, for a time-out.
    std::vector<std::unique_ptr<fixtures::FtpServer>> servers;
    for (int i = 0; i < kWorkers; ++i) {
        servers.push_back(std::make_unique<fixtures::FtpServer>());
        ASSERT_TRUE(servers.back()->IsRunning()) << servers.back()->FailureReason();
    }
    std::atomic<int> next{1};
    // The first point at which the fault never struck: the points end there.
    std::atomic<int> untouched{kMaxPoints};
    std::mutex mutex;
    std::map<int, PointResult> results;
    std::vector<std::thread> workers;
    for (const auto& server : servers)
        workers.emplace_back([&, &server = *server] {
            for (int number = next++; number < untouched; number = next++) {
                PointResult result = RunPoint(server, kind, number);
                if (result.step.empty()) {
                    int first = untouched;
                    while (number < first && !untouched.compare_exchange_weak(first, number)) {
                    }
                }
                const std::lock_guard lock(mutex);
                results[number] = std::move(result);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    ASSERT_LT(untouched, kMaxPoints) << "the job never ran through untouched";

    int broke = 0;
    int cutShort = 0;
    std::set<const Known*> seen;
    for (const auto& [number, result] : results) {
        if (number > untouched) break;
        if (number == untouched) {
            // Untouched: the job ran as without a fault, and must have held every rule.
            for (const std::string& rule : result.broken)
                ADD_FAILURE() << job.name << " without a fault: " << rule;
            break;
        }
        if (!result.broken.empty()) ++broke;
        if (result.cutShort) ++cutShort;
        for (const std::string& rule : result.broken) {
            if (const Known* entry = FindKnown(job.name, kind, result.step, rule)) {
                seen.insert(entry);
                std::printf("known: %s %s point %d (%s): %s\n", job.name, KindName(kind).data(),
                            number, result.step.c_str(), rule.c_str());
            } else {
                ADD_FAILURE() << job.name << " " << KindName(kind) << " point " << number << " ("
                              << result.step << "): " << rule;
            }
        }
    }
    for (const Known& entry : kKnownBroken)
        if (Matches(entry.job, job.name) && Matches(entry.kind, KindName(kind)) &&
            seen.count(&entry) == 0)
            std::printf("holds now, remove from kKnownBroken: %s / %s / %s / %s / %s\n", entry.job,
                        entry.kind, entry.step, entry.rule, entry.seen);
    std::printf("%s %s: %d failure points tried, %d of them break a rule", job.name,
                KindName(kind).data(), untouched.load() - 1, broke);
    if (job.childIgnored) std::printf(", %d completed cut short", cutShort);
    std::printf("\n");
    // The site whose child's failure is ignored is there to sweep runs cut short: a single fault
    // inside the child must make some.
    if (job.childIgnored && (kind == Kind::kEnospc || kind == Kind::kEio)) {
        EXPECT_GT(cutShort, 0) << "no fault cut a run short";
    }
}

std::string SweepName(const testing::TestParamInfo<std::tuple<Job, Kind>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" +
           std::string(KindName(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(Jobs, FaultSweep,
                         testing::Combine(testing::ValuesIn(kJobs), testing::ValuesIn(kKinds)),
                         SweepName);
INSTANTIATE_TEST_SUITE_P(UploadJob, FaultSweep,
                         testing::Combine(testing::Values(kUploadJob),
                                          testing::ValuesIn(kUploadKinds)),
                         SweepName);
INSTANTIATE_TEST_SUITE_P(IgnoringJob, FaultSweep,
                         testing::Combine(testing::Values(kIgnoringJob),
                                          testing::ValuesIn(kFileKinds)),
                         SweepName);

}  // namespace
