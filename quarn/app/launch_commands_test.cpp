/*
 * Checks how command text from Program Settings becomes a LaunchCommand and how CProcessLauncher
 * starts one. The SplitCommandLine cases pin the quoting rules. The SettingCommand, BrowserCommand
 * and ProgramDirCommand cases pin how a setting's words, the file arguments and the working
 * directory combine, using files created in the fixture's program directory. The launcher cases
 * run real programs and read their effects or exit statuses back.
 */
#include "quarn/app/launch_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "quarn/app/app_test_support.h"

namespace {

using Words = std::vector<std::string>;

TEST(LaunchCommands, SplitCommandLine) {
    const struct {
        std::string text;
        Words words;
    } kCases[] = {
        {"", {}},
        {"   ", {}},
        {"  gedit", {"gedit"}},
        {"gedit --new-window", {"gedit", "--new-window"}},
        {"\"/opt/my editor/ed\" -x", {"/opt/my editor/ed", "-x"}},
        {"a \"\" b", {"a", "", "b"}},
        {"\tsqlitebrowser\tdb.sqlite ", {"sqlitebrowser", "db.sqlite"}},
    };
    // Blanks and tabs separate words, and quotes keep blanks inside one word. A pair of empty
    // quotes still yields an empty word, and text with no words yields an empty list.
    for (const auto& c : kCases)
        EXPECT_EQ(SplitCommandLine(c.text), c.words) << c.text;
}

class LaunchCommandsTest : public ProgramDirTest {};

TEST_F(LaunchCommandsTest, CommandsFromSettings) {
    PutFile(ProgramDir() + "/tolvane", "#!/bin/sh\n");
    ::chmod((ProgramDir() + "/tolvane").c_str(), 0755);
    const std::string local = ProgramDir() + "/tolvane";
    // A bare name that matches an executable file in the program directory becomes that file's
    // full path, while the file arguments and working directory pass through unchanged.
    EXPECT_EQ(SettingCommand("tolvane", {"/p/a b.scp"}, "/p"),
              (LaunchCommand{local, {"/p/a b.scp"}, "/p"}));
    // A setting of notepad, leading blanks ignored, is launched as xdg-open of the file.
    EXPECT_EQ(SettingCommand("  notepad", {"/p/listfile.txt"}, "/p"),
              (LaunchCommand{"xdg-open", {"/p/listfile.txt"}, "/p"}));
    // The setting's own words come before the file arguments: "gedit -s" with x gives gedit, -s,
    // x.
    EXPECT_EQ(SettingCommand("gedit -s", {"x"}, ""), (LaunchCommand{"gedit", {"-s", "x"}, ""}));
    EXPECT_EQ(SettingCommand("/usr/bin/tolvane", {}, ""),
              (LaunchCommand{"/usr/bin/tolvane", {}, ""}));
    // A setting of only blanks and tabs gives no command at all.
    EXPECT_EQ(SettingCommand(" \t", {"x"}, ""), std::nullopt);
    // An empty browser setting opens the page with xdg-open, with the page kept as one argument
    // despite its blank and with no working directory.
    EXPECT_EQ(BrowserCommand("", "/p/html/index page.html"),
              (LaunchCommand{"xdg-open", {"/p/html/index page.html"}, ""}));
    EXPECT_EQ(BrowserCommand("firefox --private", "/p/html/i.html"),
              (LaunchCommand{"firefox", {"--private", "/p/html/i.html"}, ""}));
    EXPECT_EQ(ProgramDirCommand("kestrel"), (LaunchCommand{ProgramDir() + "/kestrel", {}, ""}));
}

TEST_F(LaunchCommandsTest, ASettingThatNamesAnExecutableFileWithBlanksIsThatFile) {
    const std::string viewer = ProgramDir() + "/Grüße viewer.sh";
    const std::string plain = ProgramDir() + "/not executable.sh";
    PutFile(viewer, "#!/bin/sh\n");
    PutFile(plain, "#!/bin/sh\n");
    ::chmod(viewer.c_str(), 0755);
    std::filesystem::create_directory(ProgramDir() + "/a dir");
    // A whole setting that names an executable file is taken as that file, even with blanks in it
    // or before it. Once unquoted words follow it, or the file is not executable, or it is a
    // directory, the setting splits at its blanks like any other.
    const struct {
        std::string setting;
        LaunchCommand command;
    } kCases[] = {
        {viewer, {viewer, {"x"}, ""}},
        {"  " + viewer, {viewer, {"x"}, ""}},
        {"\"" + viewer + "\" -r", {viewer, {"-r", "x"}, ""}},
        {viewer + " -r", {ProgramDir() + "/Grüße", {"viewer.sh", "-r", "x"}, ""}},
        {plain, {ProgramDir() + "/not", {"executable.sh", "x"}, ""}},
        {ProgramDir() + "/a dir", {ProgramDir() + "/a", {"dir", "x"}, ""}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(SettingCommand(c.setting, {"x"}, ""), c.command);
    }
    EXPECT_EQ(BrowserCommand(viewer, "/p/i.html"), (LaunchCommand{viewer, {"/p/i.html"}, ""}));
}

TEST_F(LaunchCommandsTest, TheProcessLauncherStartsInTheWorkingDirectory) {
    const std::string dir = ProgramDir() + "/work";
    std::filesystem::create_directory(dir);
    CProcessLauncher launcher;
    ASSERT_EQ(
        launcher.Launch({"/bin/sh", {"-c", "pwd > pwd.txt.tmp && mv pwd.txt.tmp pwd.txt"}, dir}),
        1);
    // Launch returns without waiting for the program, so the test polls for the file for up to 20
    // s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(dir + "/pwd.txt") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(FileText(dir + "/pwd.txt"), std::filesystem::canonical(dir).string() + "\n");

    // A missing program and a missing working directory both make Launch return 0.
    EXPECT_EQ(launcher.Launch({ProgramDir() + "/missing", {}, ""}), 0);
    EXPECT_EQ(launcher.Launch({"/bin/true", {}, ProgramDir() + "/no such dir"}), 0);
}

TEST_F(LaunchCommandsTest, AWatchedStartIsToldHowTheProgramEnded) {
    const struct {
        LaunchCommand command;
        int status;
    } cases[] = {
        {{"/bin/true", {}, ""}, 0},
        {{"/bin/false", {}, ""}, 1},
        {{"/bin/sh", {"-c", "exit 3"}, ""}, 3},
        {{"/bin/sh", {"-c", "kill -TERM $$"}, ""}, 128 + SIGTERM},
    };
    CProcessLauncher launcher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // A shared promise carries the status from the callback to the test, which waits up to 60
        // s for it.
        auto ended = std::make_shared<std::promise<int>>();
        std::future<int> status = ended->get_future();
        ASSERT_EQ(
            launcher.LaunchWatched(c.command, [ended](int status) { ended->set_value(status); }),
            1);
        ASSERT_EQ(status.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(status.get(), c.status);
    }
}

}  // namespace
