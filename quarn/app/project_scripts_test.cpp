/*
 * Tests project_scripts against a temporary program directory whose "default" project is made
 * active through g_strProject and g_szProjectDir. They cover how the project key pscriptdir
 * becomes a directory, which entries are listed and in what order, what a delete refuses to
 * remove, and the placement's defaults and round trip.
 */
#include "quarn/app/project_scripts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "quarn/app/app_test_support.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class ProjectScriptsTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        MakeProject("default");
        g_strProject.Set("default");
        g_szProjectDir.Set(ProjectDir("default"));
    }
    std::string Project(std::string_view name) const {
        return ProjectDir("default") + "/" + std::string(name);
    }
    // Writes the key into the "default" section; a failed write stops only this helper.
    void ScriptDir(std::string_view value) const {
        ASSERT_TRUE(g_settings.Set("default", project_key::pscriptdir, value));
    }
};

TEST_F(ProjectScriptsTest, ScriptDirectoryFollowsTheProjectKey) {
    const std::string project = ProjectDir("default");
    const struct {
        const char* key;
        std::string dir;
    } rows[] = {
        {"", project},
        {"  scripts", project + "/scripts"},
        {"scripts\\sub\\", project + "/scripts/sub"},
        {"/srv/scripts/", "/srv/scripts"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        ScriptDir(row.key);
        EXPECT_EQ(ProjectScriptDirectory(), row.dir);
        EXPECT_EQ(ProjectScriptPath(""), row.dir);
        EXPECT_EQ(ProjectScriptPath("a.scp"), row.dir + "/a.scp");
    }
}

TEST_F(ProjectScriptsTest, ListsScriptFilesSortedWithoutCase) {
    // Not listed: notes.txt, x.scpx and a.sce for their extension, ".scp" for having nothing
    // before it, and dir.scp as a directory.
    for (const char* name : {"b.scp", "A.scp", "c.SCP", "notes.txt", "x.scpx", ".scp", "a.sce"})
        PutFile(Project(name), "");
    fs::create_directories(Project("dir.scp"));
    fs::create_symlink(Project("b.scp"), Project("link.scp"));
    EXPECT_EQ(ListProjectScripts(), (Names{"A.scp", "b.scp", "c.SCP", "link.scp"}));

    ScriptDir("scripts");
    // The key now names a directory that does not exist yet, so nothing is listed.
    EXPECT_TRUE(ListProjectScripts().empty());
    fs::create_directories(Project("scripts"));
    PutFile(Project("scripts/new.scp"), "");
    EXPECT_EQ(ListProjectScripts(), Names{"new.scp"});
}

TEST_F(ProjectScriptsTest, DeleteRemovesOnlyTheNamedFile) {
    PutFile(Project("a.scp"), "");
    PutFile(Project("b.scp"), "");
    fs::create_directories(Project("dir.scp/inner"));
    fs::create_directories(Project("target"));
    fs::create_symlink(Project("target"), Project("link.scp"));

    // Refused in turn: an empty name, a directory, a name containing "/", and a missing file.
    EXPECT_FALSE(DeleteProjectScript(""));
    EXPECT_FALSE(DeleteProjectScript("dir.scp"));
    EXPECT_FALSE(DeleteProjectScript("../default/a.scp"));
    EXPECT_FALSE(DeleteProjectScript("missing.scp"));
    EXPECT_TRUE(fs::is_directory(Project("dir.scp/inner")));
    EXPECT_TRUE(DeleteProjectScript("a.scp"));
    // The link goes, but the directory it points to stays.
    EXPECT_TRUE(DeleteProjectScript("link.scp"));
    EXPECT_FALSE(fs::exists(Project("a.scp")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Project("link.scp"))));
    EXPECT_TRUE(fs::is_directory(Project("target")));
    EXPECT_TRUE(fs::exists(Project("b.scp")));
}

TEST_F(ProjectScriptsTest, PlacementDefaultsBesideTheMainWindowAndIsKept) {
    // With nothing saved the keys give width 120, height 222 and show 4, so left is 300 - 120 - 4
    // = 176.
    EXPECT_EQ(ReadScriptsPlacement(300, 200), (ScriptsWindowPlacement{176, 200, 120, 222, 4}));
    // A window kept wider for its caption still stands beside the main window, not over it.
    EXPECT_EQ(ReadScriptsPlacement(300, 200, 190), (ScriptsWindowPlacement{106, 200, 190, 222, 4}));
    // Saved values come back as written, including a negative left and a hidden window.
    WriteScriptsPlacement({-20, 15, 300, 400, 0});
    EXPECT_EQ(ReadScriptsPlacement(300, 200), (ScriptsWindowPlacement{-20, 15, 300, 400, 0}));
    // A minimum of 350 widens the saved 300, but the saved left is kept.
    EXPECT_EQ(ReadScriptsPlacement(300, 200, 350), (ScriptsWindowPlacement{-20, 15, 350, 400, 0}));
}

}  // namespace
