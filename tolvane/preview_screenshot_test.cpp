// The preview page as the user's browser shows it: a script's page extracted and written as the
// preview command writes it, opened by headless Chromium, which saves a PNG beside the windows'
// screenshots. Skipped where Chromium is not installed (`make screenshots` installs it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/fixtures/chromium.h"
#include "tests/fixtures/run_command.h"
#include "tests/fixtures/temp_dir.h"
#include "tolvane/preview_extractor.h"
#include "tolvane/preview_file.h"

namespace {

// The script holds a subroutine call, a row loop, an &if/&else, an escaped entity and a "#"
// comment. The DOM checks expect the subroutine's heading, the first &if branch, and none of the
// text after "#".
constexpr const char* kScript =
    "&datasource(\"Driver=SQLite3;Database=shop.db\")\n"
    "&defsub(\"header\"){\n"
    "\t<h1>Shop and Co</h1>\n"
    "\t<p>Prices of ?date? # the date is set by the caller\n"
    "\t</p>\n"
    "}\n"
    "&html(\"index.html\"){\n"
    "\t<html><body style=\"font-family: sans-serif\">\n"
    "\t&header()\n"
    "\t<table border=\"1\" cellpadding=\"4\">\n"
    "\t<tr><th>Name</th><th>Price</th></tr>\n"
    "\t&foreachrow(\"SELECT name, price FROM items\"){\n"
    "\t\t<tr><td>?name?</td><td>?price? \\&euro;</td></tr>\n"
    "\t}\n"
    "\t</table>\n"
    "\t&if(?count? > 10){<p>Many items in stock</p>}&else{<p>Few items in stock</p>}\n"
    "\t</body></html>\n"
    "}\n";

TEST(PreviewScreenshotTest, ChromiumShowsThePreviewFile) {
    const std::string chromium = fixtures::ChromiumProgram();
    // Skipped rather than failed, so machines without Chromium still pass.
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
    fixtures::TempDir dir("preview_shot");
    ASSERT_TRUE(dir.Ok()) << dir.Error();
    std::filesystem::create_directory(dir.File("html"));

    CPreviewExtractor extractor;
    ASSERT_TRUE(extractor.BuildPage(kScript, "index.html"));
    CPreviewFile preview;
    const std::string file = preview.Write(PreviewDirectory(dir.Path(), "", "default", "html"),
                                           extractor.Output().GetWrittenText(), false);
    // The preview file is always named quarntmp.html inside the html root given to
    // PreviewDirectory.
    ASSERT_EQ(file, dir.File("html/quarntmp.html"));

    const char* shots = std::getenv("QUARN_SCREENSHOT_DIR");
    // With QUARN_SCREENSHOT_DIR set and not empty, the PNG goes beside the other screenshots.
    // Otherwise it stays in the temporary directory.
    const std::string png = shots != nullptr && *shots != '\0'
                                ? std::string(shots) + "/tolvane_preview_page.png"
                                : dir.File("preview.png");
    std::filesystem::create_directories(std::filesystem::path(png).parent_path());
    // The old PNG is removed, so a stale file cannot satisfy the read at 712.
    std::filesystem::remove(png);
    const std::vector<std::string> browser =
        fixtures::HeadlessChromium(chromium, dir.File("profile"), 1024, 768);
    std::string output;
    std::vector<std::string> dump = browser;
    // "--dump-dom" prints the page as loaded, which is what the text checks below search.
    dump.insert(dump.end(), {"--dump-dom", "file://" + file});
    ASSERT_EQ(fixtures::RunCommand(dump, &output), 0) << output;
    EXPECT_NE(output.find("<h1>Shop and Co</h1>"), std::string::npos) << output;
    EXPECT_NE(output.find("Many items in stock"), std::string::npos);
    EXPECT_EQ(output.find("Few items"), std::string::npos);
    EXPECT_EQ(output.find("the date is set"), std::string::npos);

    std::vector<std::string> shot = browser;
    shot.insert(shot.end(), {"--screenshot=" + png, "file://" + file});
    ASSERT_EQ(fixtures::RunCommand(shot, &output), 0) << output;
    const std::optional<std::string> bytes = fixtures::ReadTextFile(png);
    ASSERT_TRUE(bytes) << output;
    // The PNG must match the 1024 by 768 window passed to HeadlessChromium.
    EXPECT_EQ(fixtures::PngSize(*bytes), std::make_pair(1024u, 768u));
}

}  // namespace
