/*
 * Tests RunUploadAttempt against two FTP fixtures: a real local server, and a scripted server that
 * expects each command and sends each reply in a fixed order. Each test builds the project
 * "default" under the program directory and writes the list files the upload reads: htmlgen/dirgen
 * .log for the full lists, .chg for the changes, and .old for what was last uploaded. It then
 * points the project settings at a server. Drive runs the attempt on a thread of its own while the
 * test thread plays the main window and records each status line and progress message in order.
 * The tests then compare the result, the message, those events, the server's tree and the list
 * files left for the next attempt. Hooks let a test act at a chosen status line or update, for
 * example to set g_bCancelRequested.
 */
#include "quarn/app/upload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "quarn/app/app_test_support.h"
#include "quarn/app/project_paths.h"
#include "quarn/services/event_log.h"
#include "quarn/services/ftp_client.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "quarn/services/testing/scoped_ftp_timeout.h"
#include "tests/fixtures/ftp_server.h"
#include "tests/fixtures/scripted_ftp_server.h"

namespace {

namespace fs = std::filesystem;

// The one project every test uses; SetUp makes its directory and names it in g_strProject, and
// every Set call stores settings under it.
constexpr std::string_view kProject = "default";
constexpr std::string_view kSuccess = "Files successfully transferred to web server.";
constexpr std::string_view kCancelled = "ERROR 31- upload cancelled by user.";
// Compared whole against UploadRun values. kMoving already carries the "status " prefix that Drive
// puts on status lines, so it can stand directly in an expected event list.
constexpr std::string_view kMoving = "status Moving HTML files to web server.";

// What one upload left: its result, its final text, and what it posted to the window, in order:
// "status <line>", "open", "update <position> <caption>", "close".
struct UploadRun {
    // Holds -1 until the job's return value is stored, so a result that was never stored differs
    // from both 1 and 0, the values the tests expect.
    int ok = -1;
    std::string message;
    std::vector<std::string> events;
};

// `events` with every progress update but the last cut to "update". The window reads position
// and caption when it handles an update, and the job, which does not wait for it, may have moved
// them on to a later file by then; only the last update is sure to show its own.
// ProgressCountsTheFilesInOrder holds the job until each update was read.
std::vector<std::string> WithOnlyTheLastUpdateShown(std::vector<std::string> events) {
    const auto isUpdate = [](const std::string& event) { return event.starts_with("update "); };
    // Searching from the back finds the last update. Every other update before it in the list is
    // then rewritten to a bare "update". Example: {"open", "update 0 Uploading file 1 of 2  (a)",
    // "update 50 Uploading file 2 of 2  (b)", "close"} becomes {"open", "update", "update 50
    // Uploading file 2 of 2  (b)", "close"}. With no update at all, last is rend, the loop does
    // not run and the events come back unchanged.
    const auto last = std::find_if(events.rbegin(), events.rend(), isUpdate);
    for (auto it = last; it != events.rend(); ++it) {
        if (it != last && isUpdate(*it)) *it = "update";
    }
    return events;
}

// Bytes that differ at every offset, so a block sent twice or left out shows.
std::string Binary(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The seed is mixed into the starting state, so the same seed always gives the same bytes and
    // the test can compare the server's copy with the local file.
    unsigned state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        // Each byte advances the state by one multiply-and-add and keeps bits 16 to 23 of the
        // result as the byte.
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Builds a list file the way the upload reads one: each name followed by CRLF. For example,
// Lines({"a", "b"}) is "a\r\nb\r\n", and an empty list gives an empty string.
std::string Lines(std::initializer_list<std::string_view> names) {
    std::string text;
    for (std::string_view name : names)
        text.append(name).append("\r\n");
    return text;
}

// What the stand-in main window does besides recording: `beforeStatus` runs before the n-th
// status line (from 0) is taken out of the mailbox, so the job cannot post another line until it
// returns; `afterUpdate` runs after the n-th progress update was recorded.
struct WindowHooks {
    // Both hooks are empty by default, and Drive checks each one before calling it, so a test sets
    // only the hook it needs. The int is the index of the status line or update, counted
    // separately from 0.
    std::function<void(int)> beforeStatus;
    std::function<void(int)> afterUpdate;
};

// A project "default" whose directory is g_szProjectDir (not the current directory: the upload
// builds full paths), with its HTML root "html".
class UploadTest : public ProgramDirTest {
protected:
    void SetUp() override {
        // The base setup runs first, since it provides the program directory that MakeProject
        // builds under. Only then are the globals set that the upload reads to find the project by
        // name and by full path.
        ProgramDirTest::SetUp();
        MakeProject(kProject);
        g_strProject.Set(std::string(kProject));
        g_szProjectDir.Set(ProjectDir(kProject));
        // The directory is recorded at the end of SetUp, so TearDown compares against the state
        // just before the test body ran.
        m_startCwd = CurrentDirectory();
    }
    void TearDown() override {
        EXPECT_EQ(CurrentDirectory(), m_startCwd) << "the upload changed the current directory";
        ProgramDirTest::TearDown();
    }

    std::string Project(std::string_view name) const {
        return ProjectDir(kProject) + "/" + std::string(name);
    }
    std::string Html(std::string_view name) const { return Project("html/" + std::string(name)); }
    void PutProject(std::string_view name, std::string_view bytes) const {
        // Parent directories are created first, so nested names such as "new/c.html" or
        // "sub/deeper/x.bin" can be written in one call.
        fs::create_directories(fs::path(Project(name)).parent_path());
        PutFile(Project(name), bytes);
    }
    void PutHtml(std::string_view name, std::string_view bytes) const {
        PutProject("html/" + std::string(name), bytes);
    }
    // For a list the upload removed or never wrote, the tests expect "<missing>" from this.
    std::string ProjectText(std::string_view name) const { return FileText(Project(name)); }
    // A directory where the upload expects a list file, so reading or replacing it fails.
    void MakeDirectoryAt(std::string_view name) const {
        // Removing first replaces a list file that an earlier row wrote with a directory. A nested
        // name makes every missing directory above it, so MakeDirectoryAt("dir.txt/x") leaves
        // dir.txt as a directory.
        fs::remove(Project(name));
        fs::create_directories(Project(name));
    }

    void Set(const IntKey& key, int value) const {
        // A failed ASSERT here ends only this helper, not the test that called it. The failure is
        // still recorded, and the test goes on with the setting unchanged.
        ASSERT_TRUE(g_settings.Set(kProject, key, value));
    }
    void Set(const StringKey& key, std::string_view value) const {
        ASSERT_TRUE(g_settings.Set(kProject, key, value));
    }
    void UseServer(const fixtures::FtpServer& server, int passive = 1) const {
        // All five connection settings are written on each call, so switching a test to a second
        // server, as the refusal test does, replaces every one of them. passive 0 runs the
        // transfers in active mode.
        Set(project_key::wsname, server.Host());
        Set(project_key::ftpport, server.Port());
        Set(project_key::wslogon, server.User());
        Set(project_key::wspasswd, server.Password());
        Set(project_key::ftppasv, passive);
    }
    // The scripted server, as user "u" with password "p" (ScriptLogOn), passive.
    void UseServer(const fixtures::ScriptedFtpServer& server) const {
        // The scripted server listens on the loopback address only and accepts only this user and
        // password, as ScriptLogOn expects them.
        Set(project_key::wsname, "127.0.0.1");
        Set(project_key::ftpport, server.Port());
        Set(project_key::wslogon, "u");
        Set(project_key::wspasswd, "p");
        Set(project_key::ftppasv, 1);
    }

    // Runs `job` on a thread of its own while this thread stands in for the main window.
    UploadRun Drive(const std::function<int(platform::MessageQueue*, std::string&)>& job,
                    const WindowHooks& hooks) const {
        UploadRun run;
        // Counted per Drive call, so each attempt's hooks see indexes from 0 again.
        int statusLines = 0;
        int updates = 0;
        DriveJob([&](platform::MessageQueue& window) { run.ok = job(&window, run.message); },
                 [&](const platform::PostedMessage& message) {
                     // Other messages posted to the queue are not part of what the tests compare.
                     if (message.message != WM_FRAMENOTIFY) return;
                     switch (message.wParam) {
                         case FRAME_STATUS_TEXT:
                             if (hooks.beforeStatus) hooks.beforeStatus(statusLines);
                             ++statusLines;
                             run.events.push_back("status " + g_szStatusMailbox.Take());
                             break;
                         case FRAME_PROGRESS_OPEN:
                             run.events.push_back("open");
                             break;
                         case FRAME_PROGRESS_CLOSE:
                             run.events.push_back("close");
                             break;
                         case FRAME_PROGRESS_UPDATE:
                             // Position and caption are globals read now, when the message is
                             // handled, not when it was posted. A job that has moved on can
                             // therefore show a later file here, which is why most tests pass
                             // their events through WithOnlyTheLastUpdateShown.
                             run.events.push_back("update " + std::to_string(g_nProgressPos) + " " +
                                                  g_szProgressText.Get());
                             if (hooks.afterUpdate) hooks.afterUpdate(updates);
                             ++updates;
                             break;
                         default:
                             // An unexpected notification is recorded by its code instead of being
                             // dropped, so any exact comparison of events fails on it.
                             run.events.push_back("code " + std::to_string(message.wParam));
                     }
                 });
        return run;
    }
    // type is passed through unchecked. It is one of the UPLOAD_ constants, except in the row that
    // passes 3 to reach the type that has no lists.
    UploadRun RunAttempt(int type, const WindowHooks& hooks = {}) const {
        return Drive([type](platform::MessageQueue* window,
                            std::string& result) { return RunUploadAttempt(window, type, result); },
                     hooks);
    }

private:
    std::string m_startCwd;
};

// The test site: binary files around and across the 4,096-byte transfer block, an empty file and
// nested directories.
const std::map<std::string, std::string>& Site() {
    // Built once on first use and shared by every mirror row. 3 * 4096 + 5 is 12,293 bytes: three
    // full blocks and a five-byte tail. Each file gets its own seed, so two files never carry the
    // same bytes.
    static const std::map<std::string, std::string> site = {
        {"block-1.bin", Binary(4095, 1)},
        {"block.bin", Binary(4096, 2)},
        {"block+1.bin", Binary(4097, 3)},
        {"blocks.bin", Binary(3 * 4096 + 5, 4)},
        {"empty.html", ""},
        {"index.html", "<html>home</html>\r\n"},
        {"sub/page.html", Binary(8192, 5)},
        {"sub/empty.txt", ""},
        {"sub/deeper/x.bin", Binary(1, 6)},
        {"sub/deeper/y.bin", Binary(40000, 7)},
    };
    return site;
}

// Parents come before children, in the order a directory list names them.
const std::vector<std::string_view> kSiteDirs = {"sub", "sub/deeper"};

struct MirrorCase {
    const char* name;
    // type is one of the three UPLOAD_ kinds; passive is the ftppasv setting, where 1 means
    // passive and 0 means active.
    int type;
    int passive;
};

// Lets gtest print a row by its name instead of by its bytes.
void PrintTo(const MirrorCase& row, std::ostream* out) {
    *out << row.name;
}

class UploadMirrorTest : public UploadTest, public testing::WithParamInterface<MirrorCase> {};

TEST_P(UploadMirrorTest, ServerHoldsTheHtmlRootByteForByte) {
    const MirrorCase& row = GetParam();
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server, row.passive);
    // Uploads into the server directory "site", which must exist beforehand, so the server's tree
    // is compared below that level.
    Set(project_key::wsfilepath, "site");
    fs::create_directories(server.RootFile("site"));
    // Set to 1 beforehand. The checks below then show that types 0 and 1 clear it on success while
    // the all-in-directory type leaves it alone.
    Set(project_key::resetupload, 1);

    std::string files;
    std::string dirs;
    for (const auto& [name, bytes] : Site()) {
        PutHtml(name, bytes);
        files += name + "\r\n";
    }
    for (std::string_view dir : kSiteDirs)
        dirs.append(dir).append("\r\n");
    const bool changedOnly = row.type == UPLOAD_CHANGED_ONLY;
    PutProject("htmlgen.log", files);
    PutProject("dirgen.log", dirs);
    // The change lists repeat the full lists, so a changed-only upload must send the whole site as
    // the other two types do.
    if (changedOnly) {
        PutProject("htmlgen.chg", files);
        PutProject("dirgen.chg", dirs);
    }

    const UploadRun run = RunAttempt(row.type);
    ASSERT_EQ(run.ok, 1) << run.message << "\n" << server.LogText();
    EXPECT_EQ(run.message, kSuccess);

    std::map<std::string, std::string> expected = FileTree(Project("html"));
    // The all-in-directory type sends only the files at the top of the HTML root. Any entry whose
    // name has a '/', and any directory, is erased. For example, "index.html" stays, while "sub"
    // ("<dir>") and "sub/page.html" go.
    if (row.type == UPLOAD_ALL_IN_DIRECTORY) {
        // Only the files directly in the root.
        std::erase_if(expected, [](const auto& entry) {
            return entry.first.find('/') != std::string::npos || entry.second == "<dir>";
        });
    }
    EXPECT_EQ(FileTree(server.RootFile("site")), expected) << server.LogText();

    if (row.type == UPLOAD_ALL_IN_DIRECTORY) {
        // The all-in-directory type leaves no dir.txt behind and marks nothing: no htmlgen.old is
        // written and resetupload stays 1.
        EXPECT_FALSE(fs::exists(Project("dir.txt")));
        EXPECT_EQ(ProjectText("htmlgen.old"), "<missing>");
        EXPECT_EQ(g_settings.Get(kProject, project_key::resetupload), 1);
    } else {
        // The other types record what they sent as the .old lists, drop the change lists and clear
        // resetupload.
        EXPECT_EQ(ProjectText("htmlgen.old"), files);
        EXPECT_EQ(ProjectText("dirgen.old"), dirs);
        EXPECT_FALSE(fs::exists(Project("htmlgen.chg")));
        EXPECT_FALSE(fs::exists(Project("dirgen.chg")));
        EXPECT_EQ(g_settings.Get(kProject, project_key::resetupload), 0);
    }
}

// Six rows, each of the three kinds in passive and in active mode. The lambda names every instance
// after its row.
INSTANTIATE_TEST_SUITE_P(
    KindsAndModes, UploadMirrorTest,
    testing::Values(MirrorCase{"ChangedOnlyPassive", UPLOAD_CHANGED_ONLY, 1},
                    MirrorCase{"ChangedOnlyActive", UPLOAD_CHANGED_ONLY, 0},
                    MirrorCase{"AllOutputPassive", UPLOAD_ALL_OUTPUT, 1},
                    MirrorCase{"AllOutputActive", UPLOAD_ALL_OUTPUT, 0},
                    MirrorCase{"AllInDirectoryPassive", UPLOAD_ALL_IN_DIRECTORY, 1},
                    MirrorCase{"AllInDirectoryActive", UPLOAD_ALL_IN_DIRECTORY, 0}),
    [](const testing::TestParamInfo<MirrorCase>& info) { return info.param.name; });

TEST_F(UploadTest, ChangedOnlySendsWhatTheChangeListsName) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    PutHtml("a.html", "a");
    PutHtml("b.html", "b");
    PutHtml("new/c.html", "c");
    PutHtml("old/d.html", "d");
    PutProject("htmlgen.log", Lines({"a.html", "b.html", "new/c.html", "old/d.html"}));
    PutProject("dirgen.log", Lines({"new", "old"}));
    // The change list names two of the four files, one with a backslash, and the server ends up
    // with "new/c.html". a.html and old/d.html appear only in htmlgen.log, so they are not sent,
    // and the directory "old" is not created.
    PutProject("htmlgen.chg", Lines({"b.html", "new\\c.html"}));
    PutProject("dirgen.chg", Lines({"new"}));

    const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
    ASSERT_EQ(run.ok, 1) << run.message;
    const std::map<std::string, std::string> expected = {
        {"b.html", "b"}, {"new", "<dir>"}, {"new/c.html", "c"}};
    EXPECT_EQ(FileTree(server.RootDir()), expected);
    // The directory is created before the progress window opens. The position of file i of n is (i
    // - 1) * 100 / n, so file 2 of 2 shows 50. The caption has two spaces before the parenthesis.
    const std::vector<std::string> events = {
        std::string(kMoving),
        "status Creating directory \"new\"",
        "open",
        "update",
        "update 50 Uploading file 2 of 2  (new/c.html)",
        "close",
    };
    EXPECT_EQ(WithOnlyTheLastUpdateShown(run.events), events);
}

TEST_F(UploadTest, ChangedOnlyWithOnlyDirectoriesCreatesThem) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    // No file list at all: a changed-only upload with only directory changes still logs on,
    // creates both levels in order and removes dirgen.chg.
    PutProject("dirgen.chg", Lines({"a", "a/b"}));
    PutProject("dirgen.log", Lines({"a", "a/b"}));

    const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
    ASSERT_EQ(run.ok, 1) << run.message;
    EXPECT_EQ(run.message, kSuccess);
    const std::map<std::string, std::string> expected = {{"a", "<dir>"}, {"a/b", "<dir>"}};
    EXPECT_EQ(FileTree(server.RootDir()), expected);
    EXPECT_FALSE(fs::exists(Project("dirgen.chg")));
}

TEST_F(UploadTest, ChangedOnlyWithoutChangeListsNeedsNoServer) {
    // Port 1 has no server, so success here shows that no connection was tried. Not even a close
    // is posted, unlike a cancelled upload, which posts one.
    Set(project_key::wsname, "127.0.0.1");
    Set(project_key::ftpport, 1);
    const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
    EXPECT_EQ(run.ok, 1);
    EXPECT_EQ(run.message, "Upload cancelled- no files require update.");
    EXPECT_TRUE(run.events.empty());
}

// A run that only removed output (the stale pages a run cut short had kept) leaves no change
// list; with cleaning on, the changed-only upload still deletes them from the server.
struct StaleOnlyCase {
    const char* name;
    const char* staleFile;  // on the server and in htmlgen.old only; "" for none
    const char* staleDir;   // the same for dirgen.old
};

void PrintTo(const StaleOnlyCase& row, std::ostream* out) {
    *out << row.name;
}

class UploadStaleOnlyTest : public UploadTest, public testing::WithParamInterface<StaleOnlyCase> {};

TEST_P(UploadStaleOnlyTest, ChangedOnlyWithoutChangeListsDeletesWhatNoRunMakes) {
    const StaleOnlyCase& c = GetParam();
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    // wsclean is set to 1, so names in the .old lists but not in the .log lists are deleted from
    // the server even though no change list exists.
    Set(project_key::wsclean, 1);
    PutHtml("a.html", "a");
    PutFile(server.RootFile("a.html"), "a");
    if (*c.staleFile != 0) PutFile(server.RootFile(c.staleFile), "old");
    if (*c.staleDir != 0) fs::create_directories(server.RootFile(c.staleDir));
    PutProject("htmlgen.log", Lines({"a.html"}));
    PutProject("dirgen.log", "");
    // htmlgen.old holds a.html plus the stale file, when the row has one, and dirgen.old holds the
    // stale directory. After the upload both .old lists hold only what the .log lists name.
    PutProject("htmlgen.old", Lines({"a.html"}) + (*c.staleFile != 0 ? Lines({c.staleFile}) : ""));
    PutProject("dirgen.old", *c.staleDir != 0 ? Lines({c.staleDir}) : "");

    const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
    ASSERT_EQ(run.ok, 1) << run.message;
    EXPECT_EQ(run.message, kSuccess);
    const std::map<std::string, std::string> expected = {{"a.html", "a"}};
    EXPECT_EQ(FileTree(server.RootDir()), expected) << server.LogText();
    EXPECT_EQ(ProjectText("htmlgen.old"), Lines({"a.html"}));
    EXPECT_EQ(ProjectText("dirgen.old"), "");
}

// One row leaves a stale file on the server and the other a stale directory; the lambda names each
// instance after its row.
INSTANTIATE_TEST_SUITE_P(Lists, UploadStaleOnlyTest,
                         testing::Values(StaleOnlyCase{"StaleFile", "gone.html", ""},
                                         StaleOnlyCase{"StaleDirectory", "", "olddir"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadTest, ListedNamesThatAreMissingOrLeaveTheRoot) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    Set(project_key::wsfilepath, "site");
    fs::create_directories(server.RootFile("site"));
    PutHtml("a.html", "a");
    PutProject("secret.txt", "not for the server");
    // Names leaving the root are skipped silently, even with lfnferror.
    PutProject("htmlgen.log", Lines({"../secret.txt", "/etc/hostname", "c:x", "a.html"}));
    PutProject("dirgen.log", Lines({"..", "../up"}));

    struct Row {
        const char* name;
        int lfnferror;
        std::string extraLine;
        int ok;
        std::string message;
    };
    const Row rows[] = {
        {"no missing file", 1, "", 1, std::string(kSuccess)},
        {"missing file skipped", 0, "gone.html", 1, std::string(kSuccess)},
        {"missing file is an error", 1, "gone.html", 0, "ERROR 30- file does not exist."},
    };
    // Each row rewrites the file list with its extra line and removes a.html from the server, so
    // every row has to send a.html again.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Set(project_key::lfnferror, row.lfnferror);
        PutProject("htmlgen.log", Lines({"../secret.txt", "/etc/hostname", "c:x", "a.html"}) +
                                      row.extraLine + "\r\n");
        fs::remove(server.RootFile("site/a.html"));
        const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT);
        // With lfnferror 1 and a missing file, the upload fails before sending anything, not even
        // a.html, which is listed before it. With lfnferror 0 the missing name is skipped.
        EXPECT_EQ(run.ok, row.ok);
        EXPECT_EQ(run.message, row.message);
        const std::map<std::string, std::string> site =
            row.ok ? std::map<std::string, std::string>{{"a.html", "a"}}
                   : std::map<std::string, std::string>{};
        EXPECT_EQ(FileTree(server.RootFile("site")), site);
        // FileTree lists directories as well as files, so the top holds "site" plus whatever is
        // inside it. Any extra entry would mean a file was written outside "site", such as
        // secret.txt.
        EXPECT_EQ(FileTree(server.RootDir()).size(), site.size() + 1) << "only site/ at the top";
    }
}

TEST_F(UploadTest, FailuresBeforeTheTransfers) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    struct Row {
        const char* name;
        std::function<void()> arrange;
        int type;
        std::string messageStart;
        bool jobRuns;  // false: the attempt fails before CUploadJob::Run
    };
    const std::string error28 = "ERROR 28- upload list file could not be opened.";
    const std::string error94 =
        "ERROR 94- local HTML directory could not be opened. Check program settings.";
    const Row rows[] = {
        {"wrong password", [&] { Set(project_key::wspasswd, "wrong"); }, UPLOAD_ALL_OUTPUT,
         "ERROR 26- 530 ", true},
        {"no server", [&] { Set(project_key::ftpport, 1); }, UPLOAD_ALL_OUTPUT,
         "ERROR 26- Unable to connect to server", true},
        {"upload directory missing", [&] { Set(project_key::wsfilepath, "nowhere"); },
         UPLOAD_ALL_OUTPUT, "ERROR 27- specified web server upload directory could not be opened.",
         true},
        {"file list unreadable", [&] { MakeDirectoryAt("htmlgen.log"); }, UPLOAD_ALL_OUTPUT,
         error28, true},
        {"directory list unreadable", [&] { MakeDirectoryAt("dirgen.log"); }, UPLOAD_ALL_OUTPUT,
         error28, true},
        {"type without lists", [] {}, 3, error28, true},
        {"HTML root missing", [&] { Set(project_key::roothtml, "nohtml"); }, UPLOAD_ALL_OUTPUT,
         error94, true},
        {"HTML root missing, type 2", [&] { Set(project_key::roothtml, "nohtml"); },
         UPLOAD_ALL_IN_DIRECTORY, error94, false},
        {"dir.txt cannot be written", [&] { MakeDirectoryAt("dir.txt/x"); },
         UPLOAD_ALL_IN_DIRECTORY,
         error28 + " The file " + Project("dir.txt") + " could not be written: is a directory.",
         false},
    };
    // Every row starts from the same working project: the right server, upload directory and HTML
    // root, one file and one directory. arrange then breaks exactly one of these.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UseServer(server);
        Set(project_key::wsfilepath, "");
        Set(project_key::roothtml, "html");
        // remove_all, because an earlier row may have left a directory where a list file goes.
        fs::remove_all(Project("htmlgen.log"));
        fs::remove_all(Project("dirgen.log"));
        fs::remove_all(Project("dir.txt"));
        PutHtml("a.html", "a");
        PutProject("htmlgen.log", Lines({"a.html"}));
        PutProject("dirgen.log", Lines({"d"}));
        row.arrange();

        const UploadRun run = RunAttempt(row.type);
        EXPECT_EQ(run.ok, 0);
        EXPECT_TRUE(run.message.starts_with(row.messageStart)) << run.message;
        // None of these failures reaches a transfer or marks anything: a.html never reaches the
        // server, and no htmlgen.old is written.
        EXPECT_FALSE(fs::exists(server.RootFile("a.html")));
        EXPECT_EQ(ProjectText("htmlgen.old"), "<missing>");
        if (row.jobRuns) {
            // The progress window is told to close on every path, and never opened here.
            ASSERT_FALSE(run.events.empty());
            EXPECT_EQ(run.events.back(), "close");
            // Every event before the final close is a status line, so neither an "open" nor an
            // update was posted.
            for (std::size_t i = 0; i + 1 < run.events.size(); ++i)
                EXPECT_TRUE(run.events[i].starts_with("status ")) << run.events[i];
        } else {
            EXPECT_TRUE(run.events.empty());
            // A failure before the job leaves dir.txt as the directory the row made, or absent,
            // and never as a written list.
            EXPECT_TRUE(fs::is_directory(Project("dir.txt")) || !fs::exists(Project("dir.txt")));
        }
    }
}

// The five files of the refusal and progress cases, in list (and sorted) order; the server
// refuses the third.
const std::vector<std::string> kFive = {"a.html", "my page.html", "page.html", "q.html", "z.html"};

struct ResumeCase {
    const char* name;
    int type;
    int resume;
    // For types 1 and 2 the test writes chgBefore as htmlgen.chg. chgAfter is the whole of
    // htmlgen.chg expected after the refused transfer.
    std::string chgBefore;  // for types 1 and 2; type 0 lists kFive
    std::string chgAfter;
};

void PrintTo(const ResumeCase& row, std::ostream* out) {
    *out << row.name;
}

class UploadResumeTest : public UploadTest, public testing::WithParamInterface<ResumeCase> {};

TEST_P(UploadResumeTest, RefusedStorFailsAndLeavesTheResumeList) {
    const ResumeCase& row = GetParam();
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    // resume is resumefailedupload. With 1, the names not yet sent are merged into htmlgen.chg;
    // with 0 it is left as it was.
    Set(project_key::resumefailedupload, row.resume);
    Set(project_key::wsclean, 1);
    // A directory where the third file should go: the server refuses that STOR.
    fs::create_directories(server.RootFile("page.html"));
    std::string list;
    for (const std::string& name : kFive) {
        // Each file's bytes are seeded by its name's length. a.html, q.html and z.html have the
        // same length, so the checks on q.html and z.html go by existence only.
        PutHtml(name, Binary(5000, static_cast<unsigned>(name.size())));
        list += name + "\r\n";
    }
    PutProject("htmlgen.log", list);
    // stale.html is on the server and in htmlgen.old only. wsclean is 1, so it would be deleted if
    // the upload reached cleaning, and it is not.
    PutProject("htmlgen.old", Lines({"a.html", "stale.html"}));
    PutFile(server.RootFile("stale.html"), "stale");
    PutProject("htmlgen.chg", row.type == UPLOAD_CHANGED_ONLY ? list : row.chgBefore);

    const UploadRun run = RunAttempt(row.type);
    EXPECT_EQ(run.ok, 0);
    EXPECT_TRUE(run.message.starts_with("ERROR 29- 550 ")) << run.message;
    EXPECT_EQ(FileText(server.RootFile("a.html")), FileText(Html("a.html")));
    EXPECT_EQ(FileText(server.RootFile("my page.html")), FileText(Html("my page.html")));
    EXPECT_FALSE(fs::exists(server.RootFile("q.html")));
    EXPECT_FALSE(fs::exists(server.RootFile("z.html")));
    // Nothing is marked as uploaded and nothing is cleaned.
    EXPECT_EQ(ProjectText("htmlgen.chg"), row.chgAfter);
    EXPECT_EQ(ProjectText("htmlgen.old"), Lines({"a.html", "stale.html"}));
    EXPECT_TRUE(fs::exists(server.RootFile("stale.html")));
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back(), "close");
    // One update for each of the first three files: the update is posted before each transfer,
    // including the one the server refuses.
    EXPECT_EQ(std::count_if(run.events.begin(), run.events.end(),
                            [](const std::string& event) { return event.starts_with("update "); }),
              3);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UploadResumeTest,
    testing::Values(
        // The failed file and those after it; "page.html" is not taken for "my page.html".
        ResumeCase{"ChangedOnly", UPLOAD_CHANGED_ONLY, 1, "",
                   Lines({"page.html", "q.html", "z.html"})},
        // The old changes stay; the rest of the list follows; what went is gone.
        ResumeCase{"AllOutput", UPLOAD_ALL_OUTPUT, 1, Lines({"old.html", "my page.html"}),
                   Lines({"old.html", "page.html", "q.html", "z.html"})},
        ResumeCase{"AllInDirectory", UPLOAD_ALL_IN_DIRECTORY, 1,
                   Lines({"old.html", "q.html", "my page.html"}),
                   Lines({"old.html", "q.html", "page.html", "z.html"})},
        ResumeCase{"NoResume", UPLOAD_ALL_OUTPUT, 0, Lines({"old.html"}), Lines({"old.html"})}),
    [](const testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

TEST_F(UploadTest, ResumeListThatCannotBeReadFailsTheUpload) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    Set(project_key::resumefailedupload, 1);
    // A directory on the server refuses the only transfer. Saving the resume list then fails
    // because htmlgen.chg is a directory, and the upload reports that with error 28 instead of the
    // refused STOR's error 29.
    fs::create_directories(server.RootFile("a.html"));
    PutHtml("a.html", "a");
    PutProject("htmlgen.log", Lines({"a.html"}));
    MakeDirectoryAt("htmlgen.chg");
    const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT);
    EXPECT_EQ(run.ok, 0);
    EXPECT_EQ(run.message, "ERROR 28- upload list file could not be opened.");
    EXPECT_TRUE(fs::is_directory(Project("htmlgen.chg")));
}

TEST_F(UploadTest, NextAttemptAfterAFailureSendsTheRest) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    Set(project_key::resumefailedupload, 1);
    fs::create_directories(server.RootFile("page.html"));
    std::string list;
    for (const std::string& name : kFive) {
        PutHtml(name, name + " bytes");
        list += name + "\r\n";
    }
    PutProject("htmlgen.log", list);
    PutProject("htmlgen.chg", list);
    // The first attempt fails at page.html and leaves page.html, q.html and z.html in htmlgen.chg.
    // The second attempt, once the blocking directory is gone, therefore has three files to send.
    ASSERT_EQ(RunAttempt(UPLOAD_CHANGED_ONLY).ok, 0);

    fs::remove(server.RootFile("page.html"));
    const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
    ASSERT_EQ(run.ok, 1) << run.message;
    EXPECT_EQ(std::count_if(run.events.begin(), run.events.end(),
                            [](const std::string& event) { return event.starts_with("update "); }),
              3);
    // Once the rest is sent, the server holds the whole root: the change list is removed and
    // htmlgen.old records the full list.
    EXPECT_EQ(FileTree(server.RootDir()), FileTree(Project("html")));
    EXPECT_FALSE(fs::exists(Project("htmlgen.chg")));
    EXPECT_EQ(ProjectText("htmlgen.old"), list);
}

TEST_F(UploadTest, ListsThatCannotBeMarkedFailTheUpload) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    struct Row {
        const char* uploaded;  // made a directory, so it cannot be replaced
        const char* changes;   // the change list that must stay for the next upload
        const char* change;
    };
    // One row per kind of list, files and directories: the .old list cannot be replaced, and its
    // change list must survive for the next upload.
    const Row rows[] = {{"htmlgen.old", "htmlgen.chg", "a.html"},
                        {"dirgen.old", "dirgen.chg", "d"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uploaded);
        fs::remove_all(Project("htmlgen.old"));
        fs::remove_all(Project("dirgen.old"));
        PutHtml("a.html", "a");
        PutProject("htmlgen.log", Lines({"a.html"}));
        PutProject("dirgen.log", Lines({"d"}));
        PutProject("htmlgen.chg", Lines({"a.html"}));
        PutProject("dirgen.chg", Lines({"d"}));
        MakeDirectoryAt(row.uploaded);
        const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
        EXPECT_EQ(run.ok, 0);
        EXPECT_EQ(run.message, "ERROR 28- upload list file could not be opened. The file " +
                                   Project(row.uploaded) +
                                   " could not be written: is a directory.");
        EXPECT_EQ(ProjectText(row.changes), Lines({row.change}));
    }
}

// The start of a session with the scripted server: greeting and logon as user "u".
void ScriptLogOn(fixtures::ScriptedFtpServer& server) {
    // The server speaks first with its greeting; then each Expect waits for the client's line
    // before the next Reply is sent.
    server.Reply("220 ready").Expect("USER u").Reply("331 password").Expect("PASS p");
    server.Reply("230 in");
}

// The binary type is set and a passive data port is offered before each STOR. The caller scripts
// what follows once the data connection is accepted.
void ScriptStorStart(fixtures::ScriptedFtpServer& server, const std::string& name) {
    server.Expect("TYPE I").Reply("200 binary").Expect("PASV").PassiveReply();
    server.Expect("STOR " + name).AcceptData();
}

TEST_F(UploadTest, ProgressCountsTheFilesInOrder) {
    fixtures::ScriptedFtpServer server;
    ScriptLogOn(server);
    // Each transfer waits until the window has recorded its update, so the job cannot move the
    // caption on before the window read it.
    std::atomic<int> recorded{0};
    for (std::size_t i = 0; i < kFive.size(); ++i) {
        ScriptStorStart(server, kFive[i]);
        // Waits, 1 ms at a time for up to 10,000 tries, until the window has recorded update i.
        // The job is meanwhile waiting for the 150 reply, so it cannot change the caption or
        // position before the window reads them.
        server.Call([&recorded, i] {
            for (int wait = 0; recorded <= static_cast<int>(i) && wait < 10000; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        server.Reply("150 go").ReceiveData().Reply("226 done");
    }
    // wsclean is not set, so after the fifth file the only thing the job does is close the
    // connection.
    server.ExpectClose();
    ASSERT_TRUE(server.Start()) << server.Failure();
    UseServer(server);
    std::string expectedData;
    std::string list;
    for (const std::string& name : kFive) {
        PutHtml(name, name);
        expectedData += name;
        list += name + "\r\n";
    }
    PutProject("htmlgen.log", list);

    WindowHooks hooks;
    hooks.afterUpdate = [&recorded](int) { ++recorded; };
    const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT, hooks);
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
    ASSERT_EQ(run.ok, 1) << run.message;
    // Every update is exact here, because the job was held at each one. Positions go up by 100 / 5
    // = 20 per file: 0, 20, 40, 60, 80.
    const std::vector<std::string> events = {
        std::string(kMoving),
        "open",
        "update 0 Uploading file 1 of 5  (a.html)",
        "update 20 Uploading file 2 of 5  (my page.html)",
        "update 40 Uploading file 3 of 5  (page.html)",
        "update 60 Uploading file 4 of 5  (q.html)",
        "update 80 Uploading file 5 of 5  (z.html)",
        "close",
    };
    EXPECT_EQ(run.events, events);
    // Each file holds its own name as its bytes, so the data received is the five names joined in
    // list order.
    EXPECT_EQ(server.ReceivedData(), expectedData);
}

TEST_F(UploadTest, ProgressCaptionIsCutAtACharacterBoundary) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    // "Uploading file 1 of 1  (" is 24 bytes; the two-byte "é" would straddle byte 259.
    const std::string name = std::string(234, 'n') + "\xC3\xA9" + std::string(10, 'x') + ".html";
    PutHtml(name, "x");
    PutProject("htmlgen.log", name + "\r\n");
    const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT);
    ASSERT_EQ(run.ok, 1) << run.message;
    const auto update = std::find_if(run.events.begin(), run.events.end(),
                                     [](const std::string& e) { return e.starts_with("update "); });
    ASSERT_NE(update, run.events.end());
    // 24 + 234 = 258 bytes fit; the two bytes of "é" would end past byte 259, so both are dropped
    // rather than one. The caption stops after the 'n's, without the rest of the name or the
    // closing parenthesis.
    EXPECT_EQ(*update, "update 0 Uploading file 1 of 1  (" + std::string(234, 'n'));
}

TEST_F(UploadTest, DroppedDataConnectionFailsAndLeavesTheResumeList) {
    fixtures::ScriptedFtpServer server;
    ScriptLogOn(server);
    for (int i = 0; i < 2; ++i) {
        ScriptStorStart(server, kFive[i]);
        server.Reply("150 go").ReceiveData().Reply("226 done");
    }
    ScriptStorStart(server, kFive[2]);
    // The data connection is reset partway through the third file, which is 256 KiB, so the
    // transfer is still under way; 426 follows.
    server.Reply("150 go").ResetData().Reply("426 connection lost").ExpectClose();
    ASSERT_TRUE(server.Start()) << server.Failure();
    UseServer(server);
    Set(project_key::resumefailedupload, 1);
    std::string list;
    for (const std::string& name : kFive) {
        PutHtml(name, Binary(256 * 1024, 9));
        list += name + "\r\n";
    }
    PutProject("htmlgen.log", list);
    PutProject("htmlgen.chg", Lines({"old.html"}));

    const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT);
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
    EXPECT_EQ(run.ok, 0);
    EXPECT_TRUE(run.message.starts_with("ERROR 29- ")) << run.message;
    // old.html stays, the two files that were sent are not added, and the third through fifth are
    // appended. Nothing is marked as uploaded.
    EXPECT_EQ(ProjectText("htmlgen.chg"), Lines({"old.html", "page.html", "q.html", "z.html"}));
    EXPECT_EQ(ProjectText("htmlgen.old"), "<missing>");
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back(), "close");
}

TEST_F(UploadTest, UploadAfterAFailedRunDeletesNothing) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    Set(project_key::wsclean, 1);
    // The failed run left its changes but no htmlgen.log or dirgen.log.
    PutHtml("a.html", "new a");
    PutProject("htmlgen.chg", Lines({"a.html"}));
    PutProject("dirgen.chg", Lines({"d"}));
    PutProject("htmlgen.old", Lines({"a.html", "b.html"}));
    PutProject("dirgen.old", Lines({"old"}));
    PutFile(server.RootFile("b.html"), "b");
    fs::create_directories(server.RootFile("old"));

    const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
    ASSERT_EQ(run.ok, 1) << run.message;
    const std::map<std::string, std::string> expected = {
        {"a.html", "new a"}, {"b.html", "b"}, {"d", "<dir>"}, {"old", "<dir>"}};
    EXPECT_EQ(FileTree(server.RootDir()), expected);
    // Both .old and both .chg lists are left exactly as they were, even though a.html was sent and
    // "d" was created.
    EXPECT_EQ(ProjectText("htmlgen.old"), Lines({"a.html", "b.html"}));
    EXPECT_EQ(ProjectText("dirgen.old"), Lines({"old"}));
    EXPECT_EQ(ProjectText("htmlgen.chg"), Lines({"a.html"}));
    EXPECT_EQ(ProjectText("dirgen.chg"), Lines({"d"}));
}

// A full upload sends the last complete run's lists; what a later failed run changed beyond them
// stays in the change lists for the next changed-only upload.
TEST_F(UploadTest, AFullUploadKeepsTheChangesItDidNotSend) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    PutHtml("a.html", "a");
    PutHtml("new/b.html", "b");
    PutProject("htmlgen.log", Lines({"a.html"}));
    PutProject("dirgen.log", Lines({"d"}));
    // The change list names a.html, which the full list also names, and new\b.html, which it does
    // not. Only a.html and "d" are sent, and only those leave the change lists.
    PutProject("htmlgen.chg", Lines({"a.html", "new\\b.html"}));
    PutProject("dirgen.chg", Lines({"d", "new"}));

    const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT);
    ASSERT_EQ(run.ok, 1) << run.message;
    const std::map<std::string, std::string> expected = {{"a.html", "a"}, {"d", "<dir>"}};
    EXPECT_EQ(FileTree(server.RootDir()), expected);
    EXPECT_EQ(ProjectText("htmlgen.chg"), Lines({"new\\b.html"}));
    EXPECT_EQ(ProjectText("dirgen.chg"), Lines({"new"}));

    // The changed-only upload that follows sends what the full upload left, and removes both
    // change lists.
    const UploadRun changed = RunAttempt(UPLOAD_CHANGED_ONLY);
    ASSERT_EQ(changed.ok, 1) << changed.message;
    EXPECT_EQ(FileText(server.RootFile("new/b.html")), "b");
    EXPECT_EQ(ProjectText("htmlgen.chg"), "<missing>");
    EXPECT_EQ(ProjectText("dirgen.chg"), "<missing>");
}

TEST_F(UploadTest, CleaningDeletesExactlyTheStaleServerFiles) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    Set(project_key::wsfilepath, "site");
    // outside.html lies above the upload directory "site"; a listed "../outside.html" must not
    // reach it.
    for (const char* file : {"site/page.html", "site/gone.html", "site/keep.html",
                             "site/sub/deep/old.html", "outside.html"}) {
        fs::create_directories(fs::path(server.RootFile(file)).parent_path());
        PutFile(server.RootFile(file), "old");
    }
    fs::create_directories(server.RootFile("site/stay"));
    PutHtml("my page.html", "mine");
    PutHtml("keep.html", "kept");
    fs::create_directories(Html("stay"));
    PutProject("htmlgen.log", Lines({"my page.html", "keep.html"}));
    PutProject("dirgen.log", Lines({"stay"}));
    PutProject("htmlgen.old", Lines({"page.html", "gone.html", "keep.html", "sub/deep/old.html",
                                     "../outside.html"}));
    // ".." in the directory list is skipped, just as "../outside.html" is in the file list.
    PutProject("dirgen.old", Lines({"sub", "sub/deep", "stay", ".."}));

    Set(project_key::wsclean, 1);
    const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT);
    ASSERT_EQ(run.ok, 1) << run.message;
    // page.html is deleted although "my page.html" is current, because names are compared whole.
    // keep.html is current, so it is overwritten, not deleted. stay existed already and is kept.
    const std::map<std::string, std::string> expected = {
        {"my page.html", "mine"}, {"keep.html", "kept"}, {"stay", "<dir>"}};
    EXPECT_EQ(FileTree(server.RootFile("site")), expected) << server.LogText();
    EXPECT_EQ(FileText(server.RootFile("outside.html")), "old");
    // Files are deleted in list order, and only those missing from the .log lists get a line.
    // Directories are removed after the files, the deeper one first, although the .old list names
    // "sub" first.
    const std::vector<std::string> events = {
        std::string(kMoving),
        "status Creating directory \"stay\"",
        "open",
        "update",
        "update 50 Uploading file 2 of 2  (keep.html)",
        "status Deleting old files from web server.",
        "status Deleting \"page.html\"",
        "status Deleting \"gone.html\"",
        "status Deleting \"sub/deep/old.html\"",
        "status Removing directory \"sub/deep\"",
        "status Removing directory \"sub\"",
        "close",
    };
    EXPECT_EQ(WithOnlyTheLastUpdateShown(run.events), events);
    EXPECT_EQ(ProjectText("htmlgen.old"), Lines({"my page.html", "keep.html"}));
    EXPECT_EQ(ProjectText("dirgen.old"), Lines({"stay"}));
}

TEST_F(UploadTest, WithoutCleaningNothingIsDeleted) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    PutFile(server.RootFile("gone.html"), "old");
    fs::create_directories(server.RootFile("olddir"));
    PutHtml("a.html", "a");
    PutProject("htmlgen.log", Lines({"a.html"}));
    PutProject("dirgen.log", "");
    PutProject("htmlgen.old", Lines({"gone.html"}));
    PutProject("dirgen.old", Lines({"olddir"}));
    const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT);
    ASSERT_EQ(run.ok, 1) << run.message;
    const std::map<std::string, std::string> expected = {
        {"a.html", "a"}, {"gone.html", "old"}, {"olddir", "<dir>"}};
    EXPECT_EQ(FileTree(server.RootDir()), expected);
    // Without wsclean the .old lists are still replaced by the .log lists, so the stale names are
    // forgotten while their files stay on the server.
    EXPECT_EQ(ProjectText("htmlgen.old"), Lines({"a.html"}));
    EXPECT_EQ(ProjectText("dirgen.old"), "");
}

TEST_F(UploadTest, CancelDuringTheTransfersStopsAndLeavesTheListsUnmarked) {
    // Slow: the first file takes seconds, so the cancel meets it.
    fixtures::FtpServer server({.readLimit = 1000});
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    Set(project_key::resumefailedupload, 1);
    std::string list;
    for (const std::string& name : kFive) {
        PutHtml(name, Binary(9000, 3));
        list += name + "\r\n";
    }
    PutProject("htmlgen.chg", list);
    PutProject("dirgen.chg", Lines({"d"}));
    PutProject("htmlgen.log", list);
    PutProject("dirgen.log", Lines({"d"}));

    // Cancel while the first file is sent.
    WindowHooks hooks;
    // The first update is recorded while a.html is being sent, so setting the flag here meets the
    // transfer in progress.
    hooks.afterUpdate = [](int index) {
        if (index == 0) g_bCancelRequested = true;
    };
    const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY, hooks);
    EXPECT_EQ(run.ok, 0);
    EXPECT_EQ(run.message, kCancelled);
    const std::vector<std::string> events = {
        std::string(kMoving),
        "status Creating directory \"d\"",
        "open",
        "update 0 Uploading file 1 of 5  (a.html)",
        "close",
    };
    // Only the first update was posted, and close follows it with no further status line.
    EXPECT_EQ(run.events, events);
    for (const std::string& name : kFive)
        EXPECT_NE(FileText(server.RootFile(name)), FileText(Html(name))) << name;
    // Even with resumefailedupload 1, a cancel leaves both change lists as they were and writes no
    // htmlgen.old.
    EXPECT_EQ(ProjectText("htmlgen.chg"), list);
    EXPECT_EQ(ProjectText("dirgen.chg"), Lines({"d"}));
    EXPECT_EQ(ProjectText("htmlgen.old"), "<missing>");
}

TEST_F(UploadTest, CancelWhileCleaningStopsBeforeTheNextDeletion) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    Set(project_key::wsclean, 1);
    PutHtml("a.html", "a");
    for (const char* stale : {"s1.html", "s2.html", "s3.html"})
        PutFile(server.RootFile(stale), "old");
    PutProject("htmlgen.log", Lines({"a.html"}));
    PutProject("htmlgen.chg", Lines({"a.html"}));
    PutProject("htmlgen.old", Lines({"s1.html", "s2.html", "s3.html"}));

    WindowHooks hooks;
    hooks.beforeStatus = [](int index) {
        if (index == 1) g_bCancelRequested = true;  // "Deleting old files from web server."
    };
    const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT, hooks);
    EXPECT_EQ(run.ok, 0);
    EXPECT_EQ(run.message, kCancelled);
    // s1.html may or may not be gone; s2.html and s3.html remain, so the deletions stopped after
    // at most one.
    EXPECT_TRUE(fs::exists(server.RootFile("s2.html")));
    EXPECT_TRUE(fs::exists(server.RootFile("s3.html")));
    EXPECT_EQ(ProjectText("htmlgen.old"), Lines({"s1.html", "s2.html", "s3.html"}));
    EXPECT_EQ(ProjectText("htmlgen.chg"), Lines({"a.html"}));
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back(), "close");
}

// The job clears the flag when it starts, so a set one came earlier in this job (during its
// scripts, say): the upload does not even log on.
TEST_F(UploadTest, ACancelBeforeTheUploadSendsNothing) {
    fixtures::FtpServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
    UseServer(server);
    PutHtml("a.html", "a");
    PutProject("htmlgen.log", Lines({"a.html"}));
    PutProject("htmlgen.chg", Lines({"a.html"}));
    Set(project_key::resumefailedupload, 1);
    // Set before the attempt, so the job returns before logging on: the server never receives
    // a.html, and the only event is close.
    g_bCancelRequested = true;
    const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT);
    EXPECT_EQ(run.ok, 0);
    EXPECT_EQ(run.message, kCancelled);
    EXPECT_EQ(run.events, std::vector<std::string>{"close"});
    EXPECT_EQ(FileText(server.RootFile("a.html")), "<missing>");
    // A cancel before the transfers adds nothing to the change list, although resumefailedupload
    // is 1.
    EXPECT_EQ(ProjectText("htmlgen.chg"), Lines({"a.html"}));
}

// The delete pass: every DELE, RMD and MKD is answered or ends the upload, and a refusal is
// named and fails it.

struct LostCase {
    const char* name;
    // What the server does once DELE s1.html has come.
    std::function<void(fixtures::ScriptedFtpServer&)> fault;
};

void PrintTo(const LostCase& row, std::ostream* out) {
    *out << row.name;
}

class UploadLostTest : public UploadTest, public testing::WithParamInterface<LostCase> {
protected:
    void PutSite() {
        Set(project_key::wsclean, 1);
        PutHtml("a.html", "a");
        PutProject("htmlgen.log", Lines({"a.html"}));
        PutProject("htmlgen.chg", Lines({"a.html"}));
        // htmlgen.old holds a.html plus three stale names, so after a.html is sent the deletion
        // pass has three DELEs to make.
        PutProject("htmlgen.old", Lines({"a.html", "s1.html", "s2.html", "s3.html"}));
    }
    static void ScriptSendA(fixtures::ScriptedFtpServer& server) {
        ScriptLogOn(server);
        ScriptStorStart(server, "a.html");
        server.Reply("150 go").ReceiveData().Reply("226 done");
    }
};

// The first unanswered DELE ends the upload: no later DELE is sent (a line would fail the
// script's last step), and nothing is marked, so the next upload deletes all three.
TEST_P(UploadLostTest, FirstUnansweredDeletionFailsAndTheNextUploadDeletes) {
    // A 2-second limit, so that NoReply ends within the test's time.
    const ScopedFtpTimeout timeout(std::chrono::seconds(2));
    PutSite();
    {
        fixtures::ScriptedFtpServer server;
        ScriptSendA(server);
        server.Expect("DELE s1.html");
        GetParam().fault(server);
        ASSERT_TRUE(server.Start()) << server.Failure();
        UseServer(server);
        const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
        EXPECT_TRUE(server.WaitDone()) << server.Failure();
        EXPECT_EQ(run.ok, 0);
        EXPECT_EQ(run.message, "ERROR 29- Network error");
        // The last line the server received is the first DELE, so the job sent nothing after it
        // failed.
        EXPECT_EQ(server.Received().back(), "DELE s1.html");
        EXPECT_EQ(ProjectText("htmlgen.old"), Lines({"a.html", "s1.html", "s2.html", "s3.html"}));
        EXPECT_EQ(ProjectText("htmlgen.chg"), Lines({"a.html"}));
        ASSERT_FALSE(run.events.empty());
        EXPECT_EQ(run.events.back(), "close");
    }
    fixtures::ScriptedFtpServer server;
    ScriptSendA(server);
    // The second upload deletes all three stale files in order, then marks the lists: htmlgen.old
    // holds a.html and htmlgen.chg is removed.
    for (const char* stale : {"DELE s1.html", "DELE s2.html", "DELE s3.html"})
        server.Expect(stale).Reply("250 deleted");
    server.ExpectClose();
    ASSERT_TRUE(server.Start()) << server.Failure();
    UseServer(server);
    const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
    EXPECT_EQ(run.ok, 1) << run.message;
    EXPECT_EQ(ProjectText("htmlgen.old"), Lines({"a.html"}));
    EXPECT_EQ(ProjectText("htmlgen.chg"), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UploadLostTest,
    testing::Values(
        // The client gives up after its time-out and closes.
        LostCase{"NoReply", [](fixtures::ScriptedFtpServer& s) { s.ExpectClose(); }},
        LostCase{"DroppedConnection", [](fixtures::ScriptedFtpServer& s) { s.CloseControl(); }},
        // The reply is read, but the probe that follows it finds no server.
        LostCase{"ClosingReply",
                 [](fixtures::ScriptedFtpServer& s) {
                     s.Reply("421 Service closing control connection.").CloseControl();
                 }}),
    [](const testing::TestParamInfo<LostCase>& info) { return info.param.name; });

// A refused DELE is checked: a page that is not there is what the deletion was for; one that is
// there is named on the status line and in the event log, the pass goes on, and the upload fails
// with its name still on record.
TEST_F(UploadTest, RefusedDeletionIsNamedAndStaysOnRecord) {
    fixtures::ScriptedFtpServer server;
    ScriptLogOn(server);
    // After each refused DELE the job sends MDTM. 213 means s1.html is still there, so the refusal
    // is a fault. 550 means s2.html is gone, so its refusal is no fault.
    server.Expect("DELE s1.html").Reply("550 Permission denied.");
    server.Expect("MDTM s1.html").Reply("213 20261201120000");
    server.Expect("DELE s2.html").Reply("550 No such file.");
    server.Expect("MDTM s2.html").Reply("550 No such file.");
    // The pass continues after the refusal, and s3.html is deleted before the job closes.
    server.Expect("DELE s3.html").Reply("250 Deleted.").ExpectClose();
    ASSERT_TRUE(server.Start()) << server.Failure();
    UseServer(server);
    Set(project_key::wsclean, 1);
    // The file list is empty, and the script holds no STOR: the progress window opens, but the
    // pass goes straight to the deletions.
    PutProject("htmlgen.log", "");
    PutProject("htmlgen.chg", Lines({"gone.html"}));
    PutProject("htmlgen.old", Lines({"s1.html", "s2.html", "s3.html"}));

    const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
    const std::string refusal = "The server refused to delete \"s1.html\": 550 Permission denied.";
    EXPECT_EQ(run.ok, 0);
    EXPECT_EQ(run.message, "ERROR 29- " + refusal);
    const std::vector<std::string> events = {
        std::string(kMoving),
        "open",
        "status Deleting old files from web server.",
        "status Deleting \"s1.html\"",
        "status " + refusal,
        "status Deleting \"s2.html\"",
        "status Deleting \"s3.html\"",
        "close",
    };
    EXPECT_EQ(run.events, events);
    // In the event log the line carries the project name in angle brackets, followed by the same
    // refusal text.
    EXPECT_NE(FileText(EventLogPath()).find("<default> " + refusal + "\r\n"), std::string::npos)
        << FileText(EventLogPath());
    EXPECT_EQ(ProjectText("htmlgen.old"), Lines({"s1.html", "s2.html", "s3.html"}));
    EXPECT_EQ(ProjectText("htmlgen.chg"), Lines({"gone.html"}));
}

// A refused MKD is checked by changing into the directory and back to the upload directory (PWD,
// its quotes doubled): a directory that is there is no fault; one that is not, or whose check the
// server refuses too, is named with the replies, and the upload fails before any file is sent.
TEST_F(UploadTest, RefusedMakeDirectoryIsNamedBeforeAnyTransfer) {
    fixtures::ScriptedFtpServer server;
    ScriptLogOn(server);
    server.Expect("CWD site").Reply("250 ok");
    // "old" is refused with 550 but is then checked: PWD gives the upload directory with its
    // quotes doubled, CWD old succeeds, and CWD goes back to /my "site" with the quotes undoubled.
    server.Expect("MKD old").Reply("550 Exists.").Expect("PWD");
    server.Reply("257 \"/my \"\"site\"\"\" is the current directory");
    server.Expect("CWD old").Reply("250 ok").Expect("CWD /my \"site\"").Reply("250 ok");
    server.Expect("MKD new").Reply("550 Permission denied.");
    // The check into "new" fails, so "new" is named as refused. The job goes on to create
    // "new/deeper", which the server allows.
    server.Expect("CWD new").Reply("550 No such directory.");
    server.Expect("MKD new/deeper").Reply("257 \"/my \"\"site\"\"/new/deeper\" created");
    server.Expect("MKD busy").Reply("550 Exists.");
    // The check for "busy" gets 451, so the refusal names both replies. Neither failed check needs
    // a way back, which is why the script holds a single PWD.
    server.Expect("CWD busy").Reply("451 Try again later.");
    server.ExpectClose();
    ASSERT_TRUE(server.Start()) << server.Failure();
    UseServer(server);
    Set(project_key::wsfilepath, "site");
    PutHtml("new/p.html", "p");
    PutProject("dirgen.chg", Lines({"old", "new", "new/deeper", "busy"}));
    PutProject("htmlgen.chg", Lines({"new/p.html"}));

    const UploadRun run = RunAttempt(UPLOAD_CHANGED_ONLY);
    EXPECT_TRUE(server.WaitDone()) << server.Failure();
    const std::string refusal =
        "The server refused to create directory \"new\": 550 Permission denied.";
    EXPECT_EQ(run.ok, 0);
    // The first refusal heads the message and the later one is counted. The job then closes
    // without sending new/p.html, and both change lists stay whole.
    EXPECT_EQ(run.message, "ERROR 29- " + refusal + " (and 1 more)");
    const std::vector<std::string> events = {
        std::string(kMoving),
        "status Creating directory \"old\"",
        "status Creating directory \"new\"",
        "status " + refusal,
        "status Creating directory \"new/deeper\"",
        "status Creating directory \"busy\"",
        "status The server refused to create directory \"busy\": 550 Exists. It could not be "
        "checked: 451 Try again later.",
        "close",
    };
    EXPECT_EQ(run.events, events);
    EXPECT_EQ(ProjectText("dirgen.chg"), Lines({"old", "new", "new/deeper", "busy"}));
    EXPECT_EQ(ProjectText("htmlgen.chg"), Lines({"new/p.html"}));
}

struct RefusalCase {
    const char* name;
    const char* permissions;  // pyftpdlib's letters: no "d" refuses DELE and RMD, no "m" MKD
    // serverFiles and serverDirs are made on the refusing server before the upload. filesOld and
    // dirsOld become the .old lists. refusal is the text expected both in the result and on the
    // status line.
    std::vector<std::string_view> serverFiles;
    std::vector<std::string_view> serverDirs;
    std::string filesOld;
    std::string dirsOld;
    std::string refusal;
};

void PrintTo(const RefusalCase& row, std::ostream* out) {
    *out << row.name;
}

class UploadRefusalTest : public UploadTest, public testing::WithParamInterface<RefusalCase> {};

// A real server that refuses: the job fails naming the name, nothing on the server is lost, the
// lists stay unmarked, and once the server allows it the next upload makes it equal html/.
TEST_P(UploadRefusalTest, RefusalFailsTheUploadUntilTheServerAllowsIt) {
    const RefusalCase& row = GetParam();
    fixtures::FtpServer::Options options;
    options.permissions = row.permissions;
    fixtures::FtpServer refusing(options);
    if (!refusing.IsRunning()) GTEST_SKIP() << refusing.FailureReason();
    for (std::string_view name : row.serverDirs)
        fs::create_directories(refusing.RootFile(name));
    for (std::string_view name : row.serverFiles)
        PutFile(refusing.RootFile(name), "old");
    // Snapshot of the server before the upload. Afterwards every file in it must hold the same
    // bytes, while directories are not compared.
    const auto before = FileTree(refusing.RootDir());
    Set(project_key::wsclean, 1);
    PutHtml("a.html", "a");
    PutHtml("kept/b.html", "b");
    PutHtml("new/c.html", "c");
    PutProject("htmlgen.log", Lines({"a.html", "kept/b.html", "new/c.html"}));
    PutProject("dirgen.log", Lines({"kept", "new"}));
    PutProject("htmlgen.old", row.filesOld);
    PutProject("dirgen.old", row.dirsOld);

    UseServer(refusing);
    const UploadRun run = RunAttempt(UPLOAD_ALL_OUTPUT);
    EXPECT_EQ(run.ok, 0);
    EXPECT_EQ(run.message, "ERROR 29- " + row.refusal) << refusing.LogText();
    EXPECT_NE(std::find(run.events.begin(), run.events.end(), "status " + row.refusal),
              run.events.end());
    EXPECT_NE(FileText(EventLogPath()).find(row.refusal), std::string::npos);
    for (const auto& [name, bytes] : before) {
        if (bytes != "<dir>") {
            EXPECT_EQ(FileText(refusing.RootFile(name)), bytes) << name;
        }
    }
    EXPECT_EQ(ProjectText("htmlgen.old"), row.filesOld);
    EXPECT_EQ(ProjectText("dirgen.old"), row.dirsOld);

    fixtures::FtpServer allowing;
    if (!allowing.IsRunning()) GTEST_SKIP() << allowing.FailureReason();
    // The allowing server starts from whatever the refusing one was left with, so the next upload
    // has to finish the work itself.
    fs::copy(refusing.RootDir(), allowing.RootDir(), fs::copy_options::recursive);
    UseServer(allowing);
    const UploadRun next = RunAttempt(UPLOAD_ALL_OUTPUT);
    ASSERT_EQ(next.ok, 1) << next.message;
    // The second upload makes the server equal html/ and marks both lists with the current .log
    // contents.
    EXPECT_EQ(FileTree(allowing.RootDir()), FileTree(Project("html")));
    EXPECT_EQ(ProjectText("htmlgen.old"), Lines({"a.html", "kept/b.html", "new/c.html"}));
    EXPECT_EQ(ProjectText("dirgen.old"), Lines({"kept", "new"}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UploadRefusalTest,
    testing::Values(
        // gone.html is not on the server: its refused DELE is no fault.
        RefusalCase{"Delete",
                    "elrafmwMT",
                    {"s1.html"},
                    {"kept", "new"},
                    Lines({"a.html", "gone.html", "s1.html"}),
                    Lines({"kept", "new"}),
                    "The server refused to delete \"s1.html\": 550 Not enough privileges."},
        RefusalCase{"RemoveDirectory",
                    "elrafmwMT",
                    {},
                    {"kept", "new", "old"},
                    Lines({"a.html", "gone.html"}),
                    Lines({"kept", "gonedir", "old"}),
                    "The server refused to remove directory \"old\": 550 Not enough privileges."},
        // "kept" is there already: its refused MKD is no fault.
        RefusalCase{"MakeDirectory",
                    "elradfwMT",
                    {},
                    {"kept"},
                    "",
                    "",
                    "The server refused to create directory \"new\": 550 Not enough privileges."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
