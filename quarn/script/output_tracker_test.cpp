#include "quarn/script/output_tracker.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quarn/script/change_lists.h"
#include "quarn/services/messages.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "tests/fixtures/link_cases.h"
#include "tests/fixtures/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::MatchesRegex;

// Each name followed by CR LF, as the built-ins fill a run's lists.
std::vector<std::string> Entries(std::initializer_list<std::string_view> names) {
    std::vector<std::string> entries;
    for (std::string_view name : names)
        entries.push_back(std::string(name) + "\r\n");
    return entries;
}

// The bytes of a list file holding `names`.
std::string Lines(std::initializer_list<std::string_view> names) {
    std::string bytes;
    for (std::string_view name : names)
        bytes.append(name).append("\r\n");
    return bytes;
}

std::optional<std::string> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const fs::path& path) {
    return fs::symlink_status(path).type() != fs::file_type::not_found;
}

// A project directory with its HTML root "html", and a directory beside it that no operation may
// touch; the settings file lies beside them, with the project "web" active.
class OutputTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string base = (fs::temp_directory_path() / "output_tracker_XXXXXX").string();
        ASSERT_NE(::mkdtemp(base.data()), nullptr);
        m_base = base;
        m_project = m_base / "project";
        m_html = m_project / "html";
        m_outside = m_base / "outside";
        fs::create_directories(m_html);
        fs::create_directories(m_outside);
        m_oldSettings = g_settings.Path();
        m_oldProject = g_strProject.Get();
        m_oldTitle = g_strProgramTitle.Get();
        g_settings.SetPath((m_base / "Quarn.ini").string());
        g_strProject.Set("web");
        // The listing banner keeps its fixed product word whatever the title.
        g_strProgramTitle.Set("Web Builder");
    }
    void TearDown() override {
        g_settings.SetPath(m_oldSettings);
        g_strProject.Set(m_oldProject);
        g_strProgramTitle.Set(m_oldTitle);
        fs::remove_all(m_base);
    }

    void SetProjectKey(const IntKey& key, int value) {
        ASSERT_EQ(g_settings.Set("web", key, value), 1);
    }
    void SetProjectKey(const StringKey& key, std::string_view value) {
        ASSERT_EQ(g_settings.Set("web", key, value), 1);
    }

    std::optional<std::string> List(std::string_view name) const {
        return FileBytes(m_project / name);
    }

    // The bytes of the section of "s.scp" (the name the listing tests use) with an empty body.
    std::size_t EmptySectionSize() {
        const fs::path scratch = m_base / "scratch";
        fs::create_directories(scratch);
        WriteFile(scratch / "lt0", "");
        COutputTracker tracker(scratch.string());
        EXPECT_EQ(tracker.AppendListing("s.scp", "lt0", true, m_listing), 1);
        const std::size_t size =
            FileBytes(scratch / COutputTracker::kRunListing).value_or("").size();
        fs::remove_all(scratch);
        return size;
    }

    fs::path m_base;
    fs::path m_project;
    fs::path m_html;
    fs::path m_outside;
    ListingBudget m_listing;  // a budget no test's listing reaches

private:
    std::string m_oldSettings;
    std::string m_oldProject;
    std::string m_oldTitle;
};

// A run's section of listfile.txt with its date line checked and taken out, so the rest can be
// compared byte for byte. "" when the text does not start with a section.
std::string WithoutRunDate(const std::string& listing) {
    const std::string dateLead = "+ Run date: ";
    const std::size_t date = listing.find(dateLead);
    const std::size_t end = listing.find("\r\n", date);
    if (date == std::string::npos || end == std::string::npos) return {};
    EXPECT_THAT(listing.substr(date, end - date),
                MatchesRegex(R"(\+ Run date: [0-9][0-9]/[0-9][0-9]/[0-9][0-9] at )"
                             R"([0-9][0-9]:[0-9][0-9]:[0-9][0-9])"));
    return listing.substr(0, date) + dateLead + "<date>" + listing.substr(end);
}

std::string Section(std::string_view script, bool succeeded, std::string_view body) {
    const std::string rule = "+++++++++++++++++++++++++++++++++++++\r\n";
    return rule + "+ Quarn Scripter Output Listing\r\n+ Script file: " + std::string(script) +
           "\r\n+ Run date: <date>\r\n+ Execution terminated with" + (succeeded ? "out" : "") +
           " errors.\r\n" + rule + "\r\n\r\n\r\n" + std::string(body) + "\r\n\r\n\r\n\r\n";
}

// The sections of listfile.txt, each with its date taken out.
std::vector<std::string> Sections(const std::string& listing) {
    const std::string start = "+++++++++++++++++++++++++++++++++++++\r\n+ Quarn Scripter";
    std::vector<std::string> sections;
    for (std::size_t at = listing.find(start); at != std::string::npos;) {
        const std::size_t next = listing.find(start, at + 1);
        sections.push_back(WithoutRunDate(listing.substr(at, next - at)));
        at = next;
    }
    return sections;
}

// What one script run gives the tracker: the listing it wrote and its four lists. The pages and
// directories it generates are made under the HTML root, as the output built-ins do.
struct SimulatedRun {
    std::string script{};
    bool succeeded = true;
    bool cutShort = false;
    std::string listing{};
    std::vector<std::string> genFiles{}, chgFiles{}, genDirs{}, chgDirs{};
};

class RunSequenceTest : public OutputTrackerTest {
protected:
    // Level 0: a new set of lists at the start, then the run, then its end bookkeeping.
    int RunTopLevel(const SimulatedRun& run) {
        COutputTracker tracker(m_project.string());
        EXPECT_EQ(tracker.StartLists(), 1);
        return RunAtLevel(tracker, run, 0);
    }
    int RunAtLevel(COutputTracker& tracker, const SimulatedRun& run, int level) {
        WriteFile(m_project / COutputTracker::ListingName(level), run.listing);
        for (const std::string& dir : run.genDirs)
            fs::create_directories(m_html / Trim(dir));
        for (const std::string& page : run.genFiles)
            WriteFile(m_html / Trim(page), "<p>");
        // The output built-ins put each change on record as they make it.
        CChangeLists changes;
        for (const auto& [entries, list] :
             {std::pair(&run.chgFiles, COutputTracker::kFilesChanged),
              std::pair(&run.chgDirs, COutputTracker::kDirsChanged)}) {
            for (const std::string& entry : *entries) {
                bool added = false;
                EXPECT_EQ(changes.Add((m_project / list).string(),
                                      std::string_view(entry).substr(0, entry.size() - 2), added),
                          1);
            }
        }
        const int result = tracker.FinishRun({.scriptPath = run.script,
                                              .level = level,
                                              .succeeded = run.succeeded,
                                              .listing = true,
                                              .cutShort = run.cutShort,
                                              .genFiles = run.genFiles,
                                              .genDirs = run.genDirs});
        EXPECT_FALSE(Exists(m_project / COutputTracker::ListingName(level)));
        return result;
    }

    // The six list files after a run; nullopt: the file does not exist.
    struct ListFiles {
        std::optional<std::string> filesLog{}, filesPrevious{}, filesChanged{};
        std::optional<std::string> dirsLog{}, dirsPrevious{}, dirsChanged{};
    };
    void ExpectLists(const ListFiles& expected) {
        EXPECT_EQ(List(COutputTracker::kFilesList), expected.filesLog);
        EXPECT_EQ(List(COutputTracker::kFilesPrevious), expected.filesPrevious);
        EXPECT_EQ(List(COutputTracker::kFilesChanged), expected.filesChanged);
        EXPECT_EQ(List(COutputTracker::kDirsList), expected.dirsLog);
        EXPECT_EQ(List(COutputTracker::kDirsPrevious), expected.dirsPrevious);
        EXPECT_EQ(List(COutputTracker::kDirsChanged), expected.dirsChanged);
    }

private:
    static std::string Trim(std::string entry) {
        entry.erase(entry.size() - 2);
        std::replace(entry.begin(), entry.end(), '\\', '/');
        return entry;
    }
};

TEST_F(RunSequenceTest, ThreeRunsInOneProject) {
    const std::string firstPages = Lines({"index.html", "page.html", "sub\\page.html",
                                          "img/thumbs/t1.html", "img/thumbs/keep.html"});
    const std::string firstDirs = Lines({"img", "img/thumbs", "sub"});
    {
        SCOPED_TRACE("run 1: everything new");
        const SimulatedRun run{
            .script = "C:\\sites\\web\\Script1.scp",
            .listing = "Generating \"index.html\" HTML file.\r\n   \r\nsaid \t \r\nlf only\n",
            .genFiles = Entries({"index.html", "page.html", "sub\\page.html", "img/thumbs/t1.html",
                                 "img/thumbs/keep.html"}),
            .chgFiles = Entries({"index.html", "page.html", "sub\\page.html", "img/thumbs/t1.html",
                                 "img/thumbs/keep.html"}),
            .genDirs = Entries({"img", "img/thumbs", "sub"}),
            .chgDirs = Entries({"img", "img/thumbs", "sub"}),
        };
        ASSERT_EQ(RunTopLevel(run), 1);
        ExpectLists({.filesLog = firstPages,
                     .filesChanged = firstPages,
                     .dirsLog = firstDirs,
                     .dirsChanged = firstDirs});
        EXPECT_THAT(Sections(*List(COutputTracker::kRunListing)),
                    ::testing::ElementsAre(
                        Section("C:\\sites\\web\\Script1.scp", true,
                                "Generating \"index.html\" HTML file.\r\nsaid\r\nlf only\r\n")));
    }
    // A file of the user's own in a generated directory.
    WriteFile(m_html / "img/thumbs/user.txt", "mine");
    const std::string secondPages =
        Lines({"index.html", "my page.html", "about us.html", "img/thumbs/keep.html"});
    {
        SCOPED_TRACE("run 2: pages and directories disappear");
        const SimulatedRun run{
            .script = "Script1.scp",
            .listing = "ok\r\n",
            .genFiles =
                Entries({"index.html", "my page.html", "about us.html", "img/thumbs/keep.html"}),
            .chgFiles = Entries({"my page.html", "about us.html"}),
            .genDirs = Entries({"img"}),
        };
        ASSERT_EQ(RunTopLevel(run), 1);
        ExpectLists({.filesLog = secondPages,
                     .filesPrevious = firstPages,
                     .filesChanged = firstPages + Lines({"my page.html", "about us.html"}),
                     .dirsLog = Lines({"img"}),
                     .dirsPrevious = firstDirs,
                     .dirsChanged = firstDirs});
        // "page.html" goes although "my page.html" is current: names are matched whole.
        EXPECT_FALSE(Exists(m_html / "page.html"));
        EXPECT_FALSE(Exists(m_html / "img/thumbs/t1.html"));
        EXPECT_FALSE(Exists(m_html / "sub"));
        // The stale directory loses its other files but keeps the page still generated in it.
        EXPECT_FALSE(Exists(m_html / "img/thumbs/user.txt"));
        EXPECT_TRUE(Exists(m_html / "img/thumbs/keep.html"));
        EXPECT_TRUE(Exists(m_html / "index.html"));
        EXPECT_TRUE(Exists(m_html / "my page.html"));
        EXPECT_THAT(Sections(*List(COutputTracker::kRunListing)),
                    ::testing::ElementsAre(Section("Script1.scp", true, "ok\r\n")));
    }
    {
        SCOPED_TRACE("run 3: fails");
        const SimulatedRun run{
            .script = "Script1.scp",
            .succeeded = false,
            .listing = "ERROR 87- script terminated on die function.\r\n",
            .genFiles = Entries({"index.html", "us.html"}),
            .chgFiles = Entries({"index.html", "us.html"}),
            .genDirs = Entries({"new"}),
            .chgDirs = Entries({"new"}),
        };
        ASSERT_EQ(RunTopLevel(run), 1);
        // The change lists still grow ("us.html" is not found inside "about us.html"); the
        // lists of the last complete run stay as they were and nothing is deleted.
        ExpectLists(
            {.filesLog = secondPages,
             .filesPrevious = firstPages,
             .filesChanged = firstPages + Lines({"my page.html", "about us.html", "us.html"}),
             .dirsLog = Lines({"img"}),
             .dirsPrevious = firstDirs,
             .dirsChanged = firstDirs + Lines({"new"})});
        EXPECT_FALSE(Exists(m_project / COutputTracker::kFilesPending));
        EXPECT_FALSE(Exists(m_project / COutputTracker::kDirsPending));
        EXPECT_TRUE(Exists(m_html / "my page.html"));
        EXPECT_TRUE(Exists(m_html / "img/thumbs/keep.html"));
        EXPECT_THAT(Sections(*List(COutputTracker::kRunListing)),
                    ::testing::ElementsAre(Section(
                        "Script1.scp", false, "ERROR 87- script terminated on die function.\r\n")));
    }
}

TEST_F(RunSequenceTest, StaleOutputStaysWithoutDelh) {
    SetProjectKey(project_key::delh, 0);
    ASSERT_EQ(RunTopLevel({.script = "s.scp",
                           .genFiles = Entries({"old.html"}),
                           .chgFiles = Entries({"old.html"}),
                           .genDirs = Entries({"olddir"})}),
              1);
    ASSERT_EQ(RunTopLevel({.script = "s.scp", .genFiles = Entries({"new.html"})}), 1);
    EXPECT_TRUE(Exists(m_html / "old.html"));
    EXPECT_TRUE(Exists(m_html / "olddir"));
    ExpectLists({.filesLog = Lines({"new.html"}),
                 .filesPrevious = Lines({"old.html"}),
                 .filesChanged = Lines({"old.html"}),
                 .dirsLog = "",
                 .dirsPrevious = Lines({"olddir"})});
}

// A child run (level 1) finishes before its parent: its section comes first, and its lists are
// written even when it failed, so the parent's stale-output pass keeps its pages.
TEST_F(RunSequenceTest, FailedChildRunStaysListed) {
    ASSERT_EQ(RunTopLevel({.script = "top.scp", .genFiles = Entries({"child.html", "top.html"})}),
              1);
    COutputTracker tracker(m_project.string());
    ASSERT_EQ(tracker.StartLists(), 1);
    ASSERT_EQ(RunAtLevel(tracker,
                         {.script = "child.scp",
                          .succeeded = false,
                          .listing = "child line\r\n",
                          .genFiles = Entries({"child.html"}),
                          .chgFiles = Entries({"child.html"})},
                         1),
              1);
    ASSERT_EQ(
        RunAtLevel(
            tracker,
            {.script = "top.scp", .listing = "top line\r\n", .genFiles = Entries({"top.html"})}, 0),
        1);
    EXPECT_EQ(List(COutputTracker::kFilesList), Lines({"child.html", "top.html"}));
    EXPECT_EQ(List(COutputTracker::kFilesChanged), Lines({"child.html"}));
    EXPECT_TRUE(Exists(m_html / "child.html"));
    EXPECT_THAT(Sections(*List(COutputTracker::kRunListing)),
                ::testing::ElementsAre(Section("child.scp", false, "child line\r\n"),
                                       Section("top.scp", true, "top line\r\n")));
}

TEST_F(OutputTrackerTest, ListingOffRemovesTheTemporaryListing) {
    WriteFile(m_project / "lt0", "text\r\n");
    COutputTracker tracker(m_project.string());
    ASSERT_EQ(tracker.FinishRun({.scriptPath = "s.scp", .succeeded = true, .listing = false}), 1);
    EXPECT_FALSE(Exists(m_project / "lt0"));
    EXPECT_FALSE(Exists(m_project / COutputTracker::kRunListing));
}

TEST_F(OutputTrackerTest, AppendListingAddsSectionsAndRemovesTheTemporaryListing) {
    COutputTracker tracker(m_project.string());
    WriteFile(m_project / "lt1", "\tindented  \r\n\r\n \t\r\nlast without line end");
    ASSERT_EQ(tracker.AppendListing("child.scp", "lt1", false, m_listing), 1);
    EXPECT_FALSE(Exists(m_project / "lt1"));
    WriteFile(m_project / "lt0", "");
    ASSERT_EQ(tracker.AppendListing("main.scp", "lt0", true, m_listing), 1);
    EXPECT_THAT(Sections(*List(COutputTracker::kRunListing)),
                ::testing::ElementsAre(
                    Section("child.scp", false, "\tindented\r\nlast without line end\r\n"),
                    Section("main.scp", true, "")));
}

TEST_F(OutputTrackerTest, AppendListingWithoutTemporaryListingAppendsNothing) {
    WriteFile(m_project / COutputTracker::kRunListing, "before\r\n");
    COutputTracker tracker(m_project.string());
    EXPECT_EQ(tracker.AppendListing("s.scp", "lt0", true, m_listing), 0);
    EXPECT_EQ(tracker.Message(), LoadMessage(67) + " The file " + (m_project / "lt0").string() +
                                     " could not be read: no such file or directory.");
    EXPECT_EQ(List(COutputTracker::kRunListing), "before\r\n");
}

// The temporary listing is copied in pieces: lines crossing a piece boundary, a CR LF or inner
// blanks split by one, and lines longer than a piece come out as from a listing read whole.
TEST_F(OutputTrackerTest, AppendListingOfListingsLongerThanAPiece) {
    for (const std::size_t lead : {4095u, 65534u, 65535u, 65536u, 131071u, 300000u}) {
        SCOPED_TRACE(lead);
        const std::string first = std::string(lead, 'a') + std::string(20, ' ') + "b";
        std::string listing = first + "\r\n \t\r\n";
        std::string body = first + "\r\n";
        for (int i = 0; i < 2000; ++i) {
            const std::string line = "line " + std::to_string(i) + std::string(i % 97, 'x');
            listing += line + (i % 3 == 0 ? "  \r\n" : "\n");
            body += line + "\r\n";
        }
        listing += "end without line end \t";
        body += "end without line end\r\n";
        fs::remove(m_project / COutputTracker::kRunListing);
        WriteFile(m_project / "lt0", listing);
        COutputTracker tracker(m_project.string());
        ASSERT_EQ(tracker.AppendListing("s.scp", "lt0", true, m_listing), 1);
        EXPECT_EQ(Sections(*List(COutputTracker::kRunListing)),
                  std::vector<std::string>{Section("s.scp", true, body)});
    }
}

// listfile.txt as a whole holds at most the limit: a section's banner and closing empty lines
// count, and its body is cut where the rest would pass it, counted after trimming (blank lines
// take no room, LF lines grow by their CR). The first cut ends the body with the closing line.
TEST_F(OutputTrackerTest, AppendListingCutsTheRunListingAtTheLimit) {
    const std::size_t limit = EmptySectionSize() + 10;
    const std::string cut = CListingArchive::CutLine(limit);
    struct Case {
        const char* name;
        std::string listing;
        bool listingCut;  // the run's listing stopped at the budget
        std::string body;
    };
    const std::vector<Case> cases = {
        {"blank lines and trailing blanks take no room", "ab   \r\n\r\n   \r\ncdef", false,
         "ab\r\ncdef\r\n"},
        {"the line end past the limit", "0123456789\r\nmore\r\n", false, "0123456789\r\n" + cut},
        {"LF lines grow by their CR", "abcd\nefgh\nij", false, "abcd\r\nefgh\r\n" + cut},
        {"cut inside a line", "abcdefghijklm\r\n", false, "abcdefghij\r\n" + cut},
        {"cut in the blanks before text", "abcdef\r\n    xyz", false, "abcdef\r\n" + cut},
        {"cut between words", "abcdefgh  ijk", false, "abcdefgh\r\n" + cut},
        {"a listing that stopped at the budget", "abc\r\nde", true, "abc\r\nde\r\n" + cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_project / COutputTracker::kRunListing);
        WriteFile(m_project / "lt0", c.listing);
        COutputTracker tracker(m_project.string());
        ListingBudget budget{.limit = limit, .room = limit};
        ASSERT_EQ(tracker.AppendListing("s.scp", "lt0", true, budget, c.listingCut), 1);
        EXPECT_EQ(Sections(*List(COutputTracker::kRunListing)),
                  std::vector<std::string>{Section("s.scp", true, c.body)});
        EXPECT_FALSE(Exists(m_project / "lt0"));
        const bool closed = c.body.ends_with(cut);
        EXPECT_EQ(budget.closed, closed);
        EXPECT_EQ(budget.room == 0, closed);
    }
}

// Once the run listing is closed nothing more is listed; a section without room for its banner
// is left out, the closing line alone closing the listing when nothing cut it before. A run that
// starts a budget afterwards finds it spent.
TEST_F(OutputTrackerTest, AppendListingListsNothingAfterTheLimit) {
    const std::size_t frame = EmptySectionSize();
    struct Case {
        const char* name;
        std::size_t limit;
        std::string closing;  // what the second section adds
    };
    const std::vector<Case> cases = {
        {"cut in the first section", frame + 2, ""},
        {"the first section fits, the second has no room", frame + 5,
         CListingArchive::CutLine(frame + 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_project / COutputTracker::kRunListing);
        COutputTracker tracker(m_project.string());
        ListingBudget budget = tracker.ListingLeft(c.limit);
        EXPECT_EQ(budget.room, c.limit);
        WriteFile(m_project / "lt1", "abc");
        ASSERT_EQ(tracker.AppendListing("s.scp", "lt1", true, budget), 1);
        const std::string first = *List(COutputTracker::kRunListing);
        WriteFile(m_project / "lt0", "more");
        ASSERT_EQ(tracker.AppendListing("main.scp", "lt0", true, budget), 1);
        EXPECT_EQ(List(COutputTracker::kRunListing), first + c.closing);
        EXPECT_FALSE(Exists(m_project / "lt0"));
        EXPECT_TRUE(budget.closed);
        EXPECT_EQ(budget.room, 0u);
        WriteFile(m_project / "lt0", "still more");
        ASSERT_EQ(tracker.AppendListing("again.scp", "lt0", true, budget), 1);
        EXPECT_EQ(List(COutputTracker::kRunListing), first + c.closing);
        const ListingBudget left = tracker.ListingLeft(c.limit);
        EXPECT_EQ(left.room, 0u);
        EXPECT_TRUE(left.closed);
    }
}

// A section cut short after some of its pieces were written (here by the file size limit, in a
// child process) leaves listfile.txt as it was and the temporary listing in place.
TEST_F(OutputTrackerTest, AppendListingCutShortLeavesTheRunListingAsItWas) {
    const std::string before = "earlier section\r\n";
    WriteFile(m_project / COutputTracker::kRunListing, before);
    std::string listing;
    for (int i = 0; i < 20000; ++i)
        listing += "listing line " + std::to_string(i) + "\r\n";
    WriteFile(m_project / "lt0", listing);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{listing.size() / 2, listing.size() / 2};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        COutputTracker tracker(m_project.string());
        const int result = tracker.AppendListing("s.scp", "lt0", true, m_listing);
        ::_exit(result == 0 && tracker.Message().starts_with(LoadMessage(67)) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(List(COutputTracker::kRunListing), before);
    EXPECT_EQ(List("lt0"), listing);
}

TEST_F(OutputTrackerTest, StartListsKeepsTheLastCompleteLists) {
    WriteFile(m_project / "htmlgen.log", "done\r\n");
    WriteFile(m_project / "htmlgen.o", "old\r\n");
    WriteFile(m_project / "htmlgen.new", "unfinished\r\n");
    WriteFile(m_project / "dirgen.new", "unfinished\r\n");
    WriteFile(m_project / "listfile.txt", "section\r\n");
    SetProjectKey(project_key::htmltop, "index.html");
    COutputTracker tracker(m_project.string());
    ASSERT_EQ(tracker.StartLists(), 1);
    EXPECT_EQ(List("htmlgen.log"), "done\r\n");
    EXPECT_EQ(List("htmlgen.o"), "old\r\n");
    for (const char* gone : {"htmlgen.new", "dirgen.new", "listfile.txt"}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(Exists(m_project / gone));
    }
    EXPECT_EQ(g_settings.Get("web", project_key::htmltop), "");
    fs::create_directories(m_project / "htmlgen.new" / "x");
    EXPECT_EQ(tracker.StartLists(), 0);
    EXPECT_EQ(tracker.Message(), LoadMessage(67) + " The file " +
                                     (m_project / "htmlgen.new").string() +
                                     " could not be removed: is a directory.");
}

TEST_F(OutputTrackerTest, RotateLogs) {
    WriteFile(m_project / "htmlgen.log", "done\r\n");
    WriteFile(m_project / "htmlgen.o", "old\r\n");
    WriteFile(m_project / "htmlgen.new", "new\r\n");
    WriteFile(m_project / "dirgen.o", "olddir\r\n");
    WriteFile(m_project / "dirgen.new", "newdir\r\n");
    COutputTracker tracker(m_project.string());
    ASSERT_EQ(tracker.RotateLogs(), 1);
    EXPECT_EQ(List("htmlgen.log"), "new\r\n");
    EXPECT_EQ(List("htmlgen.o"), "done\r\n");
    // With no dirgen.log before, the old dirgen.o goes and none takes its place.
    EXPECT_EQ(List("dirgen.log"), "newdir\r\n");
    EXPECT_FALSE(Exists(m_project / "dirgen.o"));
    EXPECT_FALSE(Exists(m_project / "htmlgen.new"));
    EXPECT_FALSE(Exists(m_project / "dirgen.new"));
    // Without pending lists nothing moves.
    ASSERT_EQ(tracker.RotateLogs(), 1);
    EXPECT_EQ(List("htmlgen.log"), "new\r\n");
    EXPECT_EQ(List("htmlgen.o"), "done\r\n");
}

// Each step of the rotation failing in turn: the run is told which list, and each complete list
// is whole, the old one or the new one, for the next run and upload to read.
TEST_F(OutputTrackerTest, RotateLogsFailingAtEachStepLeavesWholeLists) {
    struct Row {
        const char* blocked;  // made a directory that holds a file, so the step fails
        const char* named;
        const char* reason;
        const char* files;  // htmlgen.log after
        const char* dirs;   // dirgen.log after
    };
    const Row rows[] = {
        {"htmlgen.o", "htmlgen.o", "is a directory", "old\r\n", "olddir\r\n"},
        {"htmlgen.new", "htmlgen.log", "not a directory", "old\r\n", "olddir\r\n"},
        {"dirgen.o", "dirgen.o", "is a directory", "new\r\n", "olddir\r\n"},
        {"dirgen.new", "dirgen.log", "not a directory", "new\r\n", "olddir\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.blocked);
        for (const char* list : {"htmlgen.o", "htmlgen.new", "dirgen.o", "dirgen.new"})
            fs::remove_all(m_project / list);
        WriteFile(m_project / "htmlgen.log", "old\r\n");
        WriteFile(m_project / "htmlgen.new", "new\r\n");
        WriteFile(m_project / "dirgen.log", "olddir\r\n");
        WriteFile(m_project / "dirgen.new", "newdir\r\n");
        fs::remove_all(m_project / row.blocked);
        WriteFile(m_project / row.blocked / "x", "");
        COutputTracker tracker(m_project.string());
        EXPECT_EQ(tracker.RotateLogs(), 0);
        EXPECT_EQ(tracker.Message(), LoadMessage(67) + " The file " +
                                         (m_project / row.named).string() +
                                         " could not be replaced: " + row.reason + ".");
        EXPECT_EQ(List("htmlgen.log"), row.files);
        EXPECT_EQ(List("dirgen.log"), row.dirs);
    }
}

TEST_F(OutputTrackerTest, WriteListAppendsEachNameOnce) {
    COutputTracker tracker(m_project.string());
    ASSERT_EQ(tracker.WriteList({}, "htmlgen.log"), 1);
    EXPECT_EQ(List("htmlgen.log"), "");
    ASSERT_EQ(tracker.WriteList(Entries({"a.html", "sub\\b.html", "a.html"}), "htmlgen.log"), 1);
    ASSERT_EQ(
        tracker.WriteList(Entries({"sub/b.html", "c.html"}), (m_project / "htmlgen.log").string()),
        1);
    EXPECT_EQ(List("htmlgen.log"), Lines({"a.html", "sub\\b.html", "c.html"}));
    // A last line without its line end is ended before the next name.
    WriteFile(m_project / "htmlgen.log", "a.html");
    ASSERT_EQ(tracker.WriteList(Entries({"b.html"}), "htmlgen.log"), 1);
    EXPECT_EQ(List("htmlgen.log"), Lines({"a.html", "b.html"}));
}

// A list is the run's own output: a link at its name is replaced, never written through, and
// no set-id bit stays on a list written anew.
TEST_F(OutputTrackerTest, AListReplacesALinkAndDropsSetIdBits) {
    for (const fixtures::LinkCase& linkCase : fixtures::kLinkCases) {
        fixtures::TempDir dir("output_tracker_link");
        std::string error;
        ASSERT_TRUE(fixtures::MakeLinkCase(dir, linkCase, Lines({"x.html"}), &error)) << error;
        COutputTracker tracker(dir.Path());
        ASSERT_EQ(tracker.WriteList(Entries({"a.html"}), std::string(linkCase.name)), 1);
        fixtures::ExpectLinkCaseWritten(dir, linkCase, fixtures::LinkRule::kReplacesTheLink,
                                        Lines({"x.html"}), Lines({"x.html", "a.html"}), 0644);
    }
}

// A change list gets each name once, in order, appended as it is written; names are compared
// whole and normalised, and a list is read as the other list readers read it.
TEST_F(OutputTrackerTest, ChangeListsAddEachNameOnce) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // nullopt: no file
        std::vector<std::string_view> names;
        std::string after;
    };
    const Case cases[] = {
        {"no file", std::nullopt, {"a.html", "b.html", "a.html"}, Lines({"a.html", "b.html"})},
        {"known names skipped",
         Lines({"a.html"}),
         {"a.html", "c.html"},
         Lines({"a.html", "c.html"})},
        {"whole names",
         Lines({"my page.html", "sub/page.html"}),
         {"page.html"},
         Lines({"my page.html", "sub/page.html", "page.html"})},
        {"compared normalised, kept as written",
         Lines({"sub\\a.html"}),
         {"sub/a.html", "./sub//a.html", ".\\b.html", "b.html"},
         Lines({"sub\\a.html", ".\\b.html"})},
        {"LF and lone CR read, the last line ended",
         "a.html\nb.html\r",
         {"a.html", "b.html", "c.html"},
         "a.html\nb.html\r\r\nc.html\r\n"},
        {"trailing blanks ignored", Lines({"a.html  "}), {"a.html"}, Lines({"a.html  "})},
    };
    const fs::path file = m_project / "htmlgen.chg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        if (c.before) WriteFile(file, *c.before);
        CChangeLists changes;
        for (const std::string_view name : c.names) {
            bool added = false;
            EXPECT_EQ(changes.Add(file.string(), name, added), 1);
        }
        EXPECT_EQ(FileBytes(file), c.after);
    }
    // A list that changed since it was read is read again: a name someone else added is not
    // added twice, and a list put in the place of the old one is the one added to.
    fs::remove(file);
    CChangeLists changes;
    bool added = false;
    ASSERT_EQ(changes.Add(file.string(), "a.html", added), 1);
    EXPECT_TRUE(added);
    CChangeLists other;
    ASSERT_EQ(other.Add(file.string(), "b.html", added), 1);
    ASSERT_EQ(changes.Add(file.string(), "b.html", added), 1);
    EXPECT_FALSE(added);
    WriteFile(m_project / "replacement", Lines({"x.html", "y.html"}));
    fs::rename(m_project / "replacement", file);
    ASSERT_EQ(changes.Add(file.string(), "a.html", added), 1);
    EXPECT_TRUE(added);
    EXPECT_EQ(FileBytes(file), Lines({"x.html", "y.html", "a.html"}));
    // A name taken back out again leaves the others.
    changes.Withdraw(file.string(), "y.html");
    EXPECT_EQ(FileBytes(file), Lines({"x.html", "a.html"}));
    ASSERT_EQ(changes.Add(file.string(), "y.html", added), 1);
    EXPECT_EQ(FileBytes(file), Lines({"x.html", "a.html", "y.html"}));
}

// A list that cannot be written fails with ERROR 67, the file named with the system's reason (a
// list file whose name is taken by a directory, a missing directory, a device that refuses the
// bytes).
TEST_F(OutputTrackerTest, WriteFailuresAreFailures) {
    fs::create_directories(m_project / "htmlgen.log");
    fs::create_directories(m_project / "htmlgen.chg");
    fs::create_symlink("/dev/full", m_project / "listfile.txt");
    WriteFile(m_project / "lt0", "line\r\n");
    COutputTracker tracker(m_project.string());
    struct Case {
        const char* name;
        std::function<int()> operation;
        std::string file;
        const char* reason;
    };
    const std::vector<std::string> list = Entries({"a.html"});
    const Case cases[] = {
        {"WriteList onto a directory", [&] { return tracker.WriteList(list, "htmlgen.log"); },
         "htmlgen.log", "read: is a directory"},
        {"WriteList into a missing directory",
         [&] { return tracker.WriteList(list, "missing/htmlgen.new"); }, "missing/htmlgen.new",
         "written: no such file or directory"},
        {"RemoveFromList onto a directory",
         [&] { return tracker.RemoveFromList("a.html", "htmlgen.chg"); }, "htmlgen.chg",
         "read: is a directory"},
        {"AppendListing onto a full device",
         [&] { return tracker.AppendListing("s.scp", "lt0", true, m_listing); }, "listfile.txt",
         "written: no space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.operation(), 0);
        EXPECT_EQ(tracker.Message(), LoadMessage(67) + " The file " +
                                         (m_project / c.file).string() + " could not be " +
                                         c.reason + ".");
    }
    // The temporary listing stays when its section could not be written.
    EXPECT_TRUE(Exists(m_project / "lt0"));

    CChangeLists changes;
    bool added = false;
    EXPECT_EQ(changes.Add((m_project / "htmlgen.chg").string(), "a.html", added), 0);
    EXPECT_EQ(changes.Message(), LoadMessage(67) + " The file " +
                                     (m_project / "htmlgen.chg").string() +
                                     " could not be read: is a directory.");
}

// A write cut short (here by the file size limit, in a child process) leaves the list as it was
// before the call, or no list where there was none.
TEST_F(OutputTrackerTest, ShortWriteLeavesNoPartialEntry) {
    const std::vector<std::string> list = Entries({"long-name.html"});
    const fs::path file = m_project / "htmlgen.log";
    struct Case {
        const char* name;
        std::optional<std::string> before;
        // The operation's message: "" when it succeeded.
        std::function<std::string()> operation;
    };
    const auto writeList = [&] {
        COutputTracker tracker(m_project.string());
        return tracker.WriteList(list, "htmlgen.log") ? std::string() : tracker.Message();
    };
    const auto addChange = [&] {
        CChangeLists changes;
        bool added = false;
        return changes.Add(file.string(), "long-name.html", added) ? std::string()
                                                                   : changes.Message();
    };
    const Case cases[] = {
        {"WriteList", Lines({"a.html"}), writeList},
        {"a change list", Lines({"a.html"}), addChange},
        {"a new change list", std::nullopt, addChange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        if (c.before) WriteFile(file, *c.before);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlim_t size = c.before.value_or("").size() + 5;
            const rlimit limit{size, size};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const std::string message = c.operation();
            ::_exit(message.starts_with(LoadMessage(67)) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(FileBytes(file), c.before);
    }
}

// A run listing that cannot be written fails the run's end, names the file, and a top-level run
// then writes no output list.
TEST_F(OutputTrackerTest, FinishRunWritesNoListAfterAFailedListing) {
    fs::create_symlink("/dev/full", m_project / COutputTracker::kRunListing);
    WriteFile(m_project / "lt0", "line\r\n");
    const std::vector<std::string> pages = Entries({"a.html"});
    const std::vector<std::string> dirs = Entries({"d"});
    COutputTracker tracker(m_project.string());
    EXPECT_EQ(tracker.FinishRun({.scriptPath = "s.scp",
                                 .succeeded = true,
                                 .listing = true,
                                 .genFiles = pages,
                                 .genDirs = dirs}),
              0);
    EXPECT_EQ(tracker.Message(), LoadMessage(67) + " The file " +
                                     (m_project / "listfile.txt").string() +
                                     " could not be written: no space left on device.");
    for (const char* unwritten : {"htmlgen.log", "dirgen.log", "htmlgen.new", "dirgen.new"}) {
        SCOPED_TRACE(unwritten);
        EXPECT_FALSE(Exists(m_project / unwritten));
    }
}

TEST_F(OutputTrackerTest, FinishRunReportsAFailedStaleOutputPass) {
    WriteFile(m_project / "htmlgen.log", Lines({"old.html"}));
    SetProjectKey(project_key::roothtml, "missing");
    COutputTracker tracker(m_project.string());
    EXPECT_EQ(tracker.FinishRun({.scriptPath = "s.scp", .succeeded = true}), 0);
    EXPECT_EQ(tracker.Message(), LoadMessage(94));
}

// Names in the lists that reach outside the root, and links met on the way, never lead the
// deletion outside the HTML root.
TEST_F(OutputTrackerTest, StaleOutputDeletionStaysUnderTheRoot) {
    const fs::path victim = m_outside / "victim.html";
    WriteFile(victim, "keep");
    WriteFile(m_project / "victim.html", "keep");
    WriteFile(m_outside / "dir/inner.html", "keep");
    fs::create_symlink(victim, m_html / "link.html");
    fs::create_symlink(m_outside, m_html / "linkdir");
    fs::create_symlink(m_outside / "dir", m_html / "dirlink");
    WriteFile(m_html / "gone.html", "x");
    WriteFile(m_project / "htmlgen.log",
              Lines({"../victim.html", "..\\victim.html", "a/../../victim.html", victim.string(),
                     "\\" + victim.string(), "c:victim.html", "linkdir/victim.html", "link.html",
                     "gone.html"}));
    WriteFile(m_project / "dirgen.log", Lines({"..", "../outside/dir", "linkdir/dir", "dirlink"}));
    WriteFile(m_project / "htmlgen.new", "");
    WriteFile(m_project / "dirgen.new", "");
    COutputTracker tracker(m_project.string());
    ASSERT_EQ(tracker.DeleteStaleOutput(), 1);
    EXPECT_EQ(FileBytes(victim), "keep");
    EXPECT_EQ(FileBytes(m_project / "victim.html"), "keep");
    EXPECT_EQ(FileBytes(m_outside / "dir/inner.html"), "keep");
    // The links themselves are entries under the root and go like files.
    EXPECT_FALSE(Exists(m_html / "link.html"));
    EXPECT_FALSE(Exists(m_html / "dirlink"));
    EXPECT_TRUE(Exists(m_html / "linkdir"));
    EXPECT_FALSE(Exists(m_html / "gone.html"));
}

TEST_F(OutputTrackerTest, NestedStaleDirectoriesGoDeepestFirst) {
    WriteFile(m_html / "a/b/page.html", "x");
    WriteFile(m_html / "a/file.txt", "x");
    WriteFile(m_html / "c/d/page.html", "x");
    WriteFile(m_html / "c/own/x.txt", "x");
    WriteFile(m_outside / "x.txt", "keep");
    fs::create_directory_symlink(m_outside, m_html / "a/b/link");
    WriteFile(m_project / "dirgen.log", Lines({"a", "a\\b", "c", "c/d"}));
    WriteFile(m_project / "htmlgen.new", "");
    WriteFile(m_project / "dirgen.new", "");
    COutputTracker tracker(m_project.string());
    ASSERT_EQ(tracker.DeleteStaleOutput(), 1);
    // The link in a/b went as an entry; what it points to was never entered.
    EXPECT_FALSE(Exists(m_html / "a"));
    EXPECT_EQ(FileBytes(m_outside / "x.txt"), "keep");
    // "c" still holds a directory that no list names.
    EXPECT_FALSE(Exists(m_html / "c/d"));
    EXPECT_TRUE(Exists(m_html / "c/own/x.txt"));
}

TEST_F(OutputTrackerTest, HtmlRootFromSettings) {
    struct Case {
        const char* roothtml;
        fs::path root;
    };
    const Case cases[] = {
        {"www\\site", m_project / "www/site"},
        {"", m_project},
    };
    WriteFile(m_project / "htmlgen.new", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roothtml);
        SetProjectKey(project_key::roothtml, c.roothtml);
        WriteFile(c.root / "old.html", "x");
        WriteFile(m_project / "htmlgen.log", Lines({"old.html"}));
        COutputTracker tracker(m_project.string());
        ASSERT_EQ(tracker.DeleteStaleOutput(), 1);
        EXPECT_FALSE(Exists(c.root / "old.html"));
    }
    SetProjectKey(project_key::roothtml, m_outside.string());
    WriteFile(m_outside / "old.html", "x");
    COutputTracker tracker(m_project.string());
    ASSERT_EQ(tracker.DeleteStaleOutput(), 1);
    EXPECT_FALSE(Exists(m_outside / "old.html"));
}

TEST_F(OutputTrackerTest, DeleteStaleOutputFailures) {
    COutputTracker tracker(m_project.string());
    // Nothing to compare: the root is not needed.
    SetProjectKey(project_key::roothtml, "missing");
    EXPECT_EQ(tracker.DeleteStaleOutput(), 1);
    WriteFile(m_project / "dirgen.log", Lines({"d"}));
    WriteFile(m_project / "dirgen.new", "");
    EXPECT_EQ(tracker.DeleteStaleOutput(), 0);
    EXPECT_EQ(tracker.Message(), LoadMessage(94));

    // A pending list that cannot be read deletes nothing.
    SetProjectKey(project_key::roothtml, "html");
    fs::remove(m_project / "dirgen.log");
    WriteFile(m_html / "page.html", "x");
    WriteFile(m_project / "htmlgen.log", Lines({"page.html"}));
    fs::create_directories(m_project / "htmlgen.new");
    EXPECT_EQ(tracker.DeleteStaleOutput(), 0);
    EXPECT_EQ(tracker.Message(), LoadMessage(89));
    EXPECT_TRUE(Exists(m_html / "page.html"));
}

// Keeps the entries of a directory from being deleted, also by root, while it lives: the
// directory is made immutable. Supported() is false where the file system refuses that.
class UndeletableEntries {
public:
    explicit UndeletableEntries(const fs::path& dir)
        : m_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        m_bSet = m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &m_nFlags) == 0 &&
                 SetFlags(m_nFlags | FS_IMMUTABLE_FL);
    }
    ~UndeletableEntries() {
        if (m_bSet) SetFlags(m_nFlags);
        if (m_fd >= 0) ::close(m_fd);
    }
    UndeletableEntries(const UndeletableEntries&) = delete;
    UndeletableEntries& operator=(const UndeletableEntries&) = delete;
    bool Supported() const { return m_bSet; }

private:
    bool SetFlags(int flags) { return ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0; }
    int m_fd;
    int m_nFlags = 0;
    bool m_bSet = false;
};

// A stale page or folder that stays fails the run, naming it, and the last complete lists keep
// it, so no upload deletes the server's copy before a later run deleted it here. The other stale
// output goes.
TEST_F(OutputTrackerTest, StaleOutputThatCannotBeDeletedFailsTheRunAndStaysListed) {
    struct Row {
        const char* name;
        const char* files;  // htmlgen.log besides gone.html
        const char* dirs;   // dirgen.log
        const char* failed;
        bool folder;
    };
    const Row rows[] = {
        {"page", "locked/old.html", "locked", "locked/old.html", false},
        {"folder", "", "locked/sub", "locked/sub", true},
        {"page in a stale folder", "", "locked", "locked/stray.html", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(m_html);
        if (row.folder)
            fs::create_directories(m_html / row.failed);
        else
            WriteFile(m_html / row.failed, "old");
        WriteFile(m_html / "gone.html", "gone");
        const std::string files = Lines({"gone.html", row.files});
        const std::string dirs = Lines({row.dirs});
        WriteFile(m_project / "htmlgen.log", files);
        WriteFile(m_project / "dirgen.log", dirs);
        WriteFile(m_project / "htmlgen.o", "");
        {
            const UndeletableEntries locked(m_html / "locked");
            if (!locked.Supported()) GTEST_SKIP() << "no immutable directories here";
            COutputTracker tracker(m_project.string());
            EXPECT_EQ(tracker.FinishRun({.scriptPath = "s.scp", .succeeded = true}), 0);
            EXPECT_EQ(tracker.Message(), LoadMessage(67) + " The file " +
                                             (m_html / row.failed).string() +
                                             " could not be deleted: operation not permitted.");
            EXPECT_TRUE(Exists(m_html / row.failed));
            EXPECT_FALSE(Exists(m_html / "gone.html"));
            // The complete lists are as they were, and the pending ones end with the run.
            EXPECT_EQ(List("htmlgen.log"), files);
            EXPECT_EQ(List("dirgen.log"), dirs);
            EXPECT_EQ(List("htmlgen.o"), "");
            EXPECT_FALSE(Exists(m_project / "htmlgen.new"));
            EXPECT_FALSE(Exists(m_project / "dirgen.new"));
        }
        // Once it can go, the next run deletes it.
        COutputTracker tracker(m_project.string());
        EXPECT_EQ(tracker.FinishRun({.scriptPath = "s.scp", .succeeded = true}), 1)
            << tracker.Message();
        EXPECT_FALSE(Exists(m_html / row.failed));
        EXPECT_EQ(List("htmlgen.log"), "");
        EXPECT_EQ(List("dirgen.log"), "");
    }
}

}  // namespace
