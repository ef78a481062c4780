/*
 * Tests StartQuarn against a temporary program directory from ProgramDirTest and a lock folder of
 * its own. They cover a first start, the browser setting, the choice of active project and its
 * fallbacks, and the single-instance lock. Each test writes settings text with WriteSettings,
 * calls Start or StartQuarn directly, and checks the result, the notices, the directories made and
 * the globals set. Start clears the notices before each call, so a loop over cases sees only the
 * notices of its last call.
 */
#include "quarn/app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "quarn/app/app_test_support.h"
#include "quarn/app/project_paths.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

namespace {

namespace fs = std::filesystem;

// Passes the lock folder with an empty fault, so StartQuarn tries the lock itself; m_lock is
// reused by every call within one test.
class StartupTest : public ProgramDirTest {
protected:
    StartupResult Start() {
        m_notices.clear();
        return StartQuarn({ProgramDir(), {m_lockDir.Path(), ""}}, m_lock, m_notices);
    }

    fixtures::TempDir m_lockDir{"quarn_lock"};
    platform::SingleInstanceLock m_lock;
    std::vector<std::string> m_notices;
};

TEST_F(StartupTest, FirstStartInAnEmptyProgramDirectory) {
    ASSERT_EQ(Start(), StartupResult::kReady);
    EXPECT_TRUE(m_notices.empty());
    EXPECT_TRUE(fs::is_directory(ProjectDir("default") + "/html"));
    EXPECT_EQ(fs::file_size(ProjectDir("default") + "/Script1.scp"), 0u);
    EXPECT_EQ(CurrentDirectory(), ProjectDir("default"));
    EXPECT_EQ(g_szProjectDir.Get(), ProjectDir("default"));
    EXPECT_EQ(g_strProject.Get(), "default");
    EXPECT_EQ(g_strProgramDir, ProgramDir());
    EXPECT_EQ(g_settings.Path(), ProgramDir() + "/Quarn.ini");
    EXPECT_EQ(g_strProgramTitle.Get(), "Quarn Pro");
    EXPECT_EQ(g_settings.ReadProjectList(), std::vector<std::string>{"default"});
    EXPECT_TRUE(m_lock.Held());
    // Acquiring the lock leaves the file Quarn1RunOnlyAllowed in the lock folder.
    EXPECT_TRUE(fs::exists(m_lockDir.File("Quarn1RunOnlyAllowed")));
}

// $BROWSER set to `value` (unset for nullptr) while it lives.
class ScopedBrowserVariable {
public:
    // Saves any earlier value so the destructor can restore it, or unset BROWSER when there was
    // none; this keeps one case's variable from reaching the next case or other tests.
    explicit ScopedBrowserVariable(const char* value) {
        if (const char* old = std::getenv("BROWSER")) m_old = old;
        value != nullptr ? setenv("BROWSER", value, 1) : unsetenv("BROWSER");
    }
    ~ScopedBrowserVariable() { m_old ? setenv("BROWSER", m_old->c_str(), 1) : unsetenv("BROWSER"); }

private:
    std::optional<std::string> m_old;
};

TEST_F(StartupTest, AnEmptyBrowserSettingTakesTheDesktopsBrowser) {
    // An unset or empty variable gives xdg-open. Leading blanks and arguments are dropped, so only
    // the program word is stored. A webb already in the settings wins over the variable.
    const struct {
        const char* variable;  // nullptr: unset
        const char* settings;
        const char* webb;
    } cases[] = {
        {nullptr, "", "xdg-open"},
        {"", "", "xdg-open"},
        {"  firefox --new-window %s", "", "firefox"},
        {"/usr/bin/lynx", "", "/usr/bin/lynx"},
        {"firefox", "[global]\r\nwebb=/opt/web/browse\r\n", "/opt/web/browse"},
    };
    for (const auto& c : cases) {
        ScopedBrowserVariable browser(c.variable);
        // Each round writes its own settings text, so a webb stored by the previous start does not
        // carry over.
        WriteSettings(c.settings);
        ASSERT_EQ(Start(), StartupResult::kReady);
        EXPECT_EQ(g_settings.GetGlobal(global_key::webb), c.webb) << c.settings;
        EXPECT_EQ(g_settings.File().GetString(kGlobalSection, "webb", "<none>"), c.webb);
    }
}

TEST_F(StartupTest, ActiveProjectFromTheSettings) {
    WriteSettings(
        "[global]\r\nprogtitle=Site Builder\r\nprofile0=default\r\nprofile1=shop\r\n"
        "defprofile=shop\r\n");
    // The shop directory exists already, so startup enters it as it is, without adding html or a
    // script.
    fs::create_directories(ProjectDir("shop"));
    ASSERT_EQ(Start(), StartupResult::kReady);
    EXPECT_EQ(g_strProgramTitle.Get(), "Site Builder");
    EXPECT_EQ(g_strProject.Get(), "shop");
    EXPECT_EQ(CurrentDirectory(), ProjectDir("shop"));
    EXPECT_FALSE(fs::exists(ProjectDir("shop") + "/html")) << "only a new directory gets html";
    EXPECT_FALSE(fs::exists(ProjectDir("default"))) << "default is made only when used";
    EXPECT_EQ(g_settings.ReadProjectList(), (std::vector<std::string>{"default", "shop"}));
}

TEST_F(StartupTest, AnUnusableDefprofileMeansDefault) {
    // Every value is one that CheckProjectName rejects; each start must fall back to default.
    for (const char* value : {"..", "global", "a/b", "site ", "[x]"}) {
        SCOPED_TRACE(value);
        WriteSettings(std::string("[global]\r\ndefprofile=") + value + "\r\n");
        ASSERT_EQ(Start(), StartupResult::kReady);
        EXPECT_EQ(g_strProject.Get(), "default");
        EXPECT_EQ(CurrentDirectory(), ProjectDir("default"));
    }
    // Only default is found under projects, so none of the rejected names got a directory.
    std::vector<std::string> projects;
    for (const auto& entry : fs::directory_iterator(ProgramDir() + "/projects"))
        projects.push_back(entry.path().filename().string());
    EXPECT_EQ(projects, std::vector<std::string>{"default"});
}

TEST_F(StartupTest, AProjectDirectoryThatCannotBeMadeFallsBackToDefault) {
    WriteSettings("[global]\r\ndefprofile=shop\r\n");
    fs::create_directories(ProgramDir() + "/projects");
    // A plain file under the project's name makes mkdir fail with EEXIST while it is no directory,
    // so EnterProject reports an error naming the path and startup falls back to default.
    PutFile(ProjectDir("shop"), "a file where the directory belongs");
    ASSERT_EQ(Start(), StartupResult::kReady);
    // Exactly one notice, because the fallback to default succeeds and adds no error of its own.
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_NE(m_notices[0].find(ProjectDir("shop")), std::string::npos) << m_notices[0];
    EXPECT_EQ(g_strProject.Get(), "default");
    EXPECT_EQ(CurrentDirectory(), ProjectDir("default"));
}

TEST_F(StartupTest, NoProjectsDirectoryEndsStartup) {
    // With a file at projects, the default directory can't be made inside it, and there is no
    // fallback after default, so startup fails.
    PutFile(ProgramDir() + "/projects", "a file where the directory belongs");
    EXPECT_EQ(Start(), StartupResult::kFailed);
    EXPECT_FALSE(m_notices.empty());
}

TEST_F(StartupTest, ASecondInstanceEndsUnlessSeveralAreAllowed) {
    // Another lock object in the same process holds the lock first, so Start sees it held
    // elsewhere.
    platform::SingleInstanceLock first;
    ASSERT_EQ(first.TryAcquire(m_lockDir.Path(), kInstanceLockName, nullptr),
              platform::SingleInstanceLock::Result::kAcquired);

    ASSERT_EQ(Start(), StartupResult::kAlreadyRunning);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0],
              "You have tried to run the program when it is already running. To activate the "
              "program window, double-click on the program icon in the panel's notification area "
              "(system tray).");
    EXPECT_FALSE(fs::exists(ProgramDir() + "/projects")) << "the second instance changes nothing";

    // With allowmultiinst=1 no lock is tried, so m_lock stays free even though first still holds
    // it.
    WriteSettings("[global]\r\nallowmultiinst=1\r\n");
    EXPECT_EQ(Start(), StartupResult::kReady);
    EXPECT_FALSE(m_lock.Held());
}

TEST_F(StartupTest, AnUnusableLockDirectoryIsReportedAndStartupGoesOn) {
    // A lock folder that doesn't exist makes TryAcquire fail; the notice is its error followed by
    // kRunsUnlockedNotice.
    const std::string missing = m_lockDir.File("missing");
    std::vector<std::string> notices;
    ASSERT_EQ(StartQuarn({ProgramDir(), {missing, ""}}, m_lock, notices), StartupResult::kReady);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].starts_with("cannot open " + missing + "/Quarn1RunOnlyAllowed: "))
        << notices[0];
    EXPECT_TRUE(notices[0].ends_with(kRunsUnlockedNotice)) << notices[0];
    EXPECT_FALSE(m_lock.Held());
}

TEST_F(StartupTest, ARefusedLockFolderIsReportedAndNotUsed) {
    // A fault passed in by the caller is reported as given and the folder is never opened.
    const std::string fault = "cannot use the lock folder /tmp/quarn-7: it is a symbolic link";
    std::vector<std::string> notices;
    ASSERT_EQ(StartQuarn({ProgramDir(), {m_lockDir.Path(), fault}}, m_lock, notices),
              StartupResult::kReady);
    EXPECT_EQ(notices, std::vector<std::string>{fault + std::string(kRunsUnlockedNotice)});
    EXPECT_FALSE(m_lock.Held());
    // No lock file appears, so the folder was not touched.
    EXPECT_FALSE(fs::exists(m_lockDir.File("Quarn1RunOnlyAllowed")));

    WriteSettings("[global]\r\nallowmultiinst=1\r\n");
    notices.clear();
    ASSERT_EQ(StartQuarn({ProgramDir(), {m_lockDir.Path(), fault}}, m_lock, notices),
              StartupResult::kReady);
    EXPECT_TRUE(notices.empty()) << "no lock is wanted, so its folder does not matter";
}

}  // namespace
