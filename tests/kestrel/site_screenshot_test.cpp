// A generated page with its navigation pictures as a browser shows it: a multiple-page site run by
// the real quarn, opened by headless Chromium, which decodes both pictures and saves a PNG of a
// page beside the windows' screenshots. Skipped where Chromium is not installed (`make
// screenshots` installs it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/fixtures/chromium.h"
#include "tests/fixtures/run_command.h"
#include "tests/fixtures/sqlite_database.h"
#include "tests/kestrel/generated_scripts_fixture.h"

namespace {

class SiteScreenshotTest : public GeneratedScriptsFixture {};

TEST_F(SiteScreenshotTest, ChromiumShowsTheNavigationPictures) {
    const std::string chromium = fixtures::ChromiumProgram();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
    const fixtures::SqliteDatabase database(
        "CREATE TABLE items (item TEXT, price TEXT);"
        "INSERT INTO items VALUES ('Hammer', '9.50'), ('Saw', '12.25'), ('Drill', '48.00');");
    ASSERT_TRUE(database.Ok()) << database.Error();
    StartOver(database.ConnectionString());
    m_app.m_strTable = "items";
    m_app.m_arrFields = {"price", "item"};
    m_app.m_strLinkField = "item";
    m_app.m_bFormatTable = 1;
    m_app.m_bDataNavLinks = 1;
    m_app.m_bDataBackLink = 1;
    const std::vector<std::string> lines = GenerateAndRun(2);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "Script execution complete.") << testing::PrintToString(lines);

    // A probe beside the pages names the size the browser decoded of each picture.
    std::string error;
    ASSERT_TRUE(fixtures::WriteTextFile(
        Html() + "/probe.html",
        "<html><body><img id=\"b\" src=\"back.gif\"><img id=\"f\" src=\"forward.gif\">"
        "<script>window.onload = function () { document.title = [b.naturalWidth, "
        "b.naturalHeight, f.naturalWidth, f.naturalHeight].join('x'); };</script>"
        "</body></html>",
        &error))
        << error;
    const std::vector<std::string> browser =
        fixtures::HeadlessChromium(chromium, m_runtimeDir.File("profile"), 480, 240);
    std::string output;
    std::vector<std::string> dump = browser;
    dump.insert(dump.end(), {"--dump-dom", "file://" + Html() + "/probe.html"});
    ASSERT_EQ(fixtures::RunCommand(dump, &output), 0) << output;
    EXPECT_NE(output.find("<title>24x24x24x24</title>"), std::string::npos) << output;

    const char* shots = std::getenv("QUARN_SCREENSHOT_DIR");
    const std::string png = shots != nullptr && *shots != '\0'
                                ? std::string(shots) + "/kestrel_navigation_page.png"
                                : m_runtimeDir.File("page.png");
    std::filesystem::create_directories(std::filesystem::path(png).parent_path());
    std::filesystem::remove(png);
    std::vector<std::string> shot = browser;
    shot.insert(shot.end(), {"--screenshot=" + png, "file://" + Html() + "/content2.html"});
    ASSERT_EQ(fixtures::RunCommand(shot, &output), 0) << output;
    const std::optional<std::string> bytes = fixtures::ReadTextFile(png);
    ASSERT_TRUE(bytes) << output;
    EXPECT_EQ(fixtures::PngSize(*bytes), std::make_pair(480u, 240u));
}

}  // namespace
