// Generated sites with navigation links, run by the real quarn and crawled from their top page:
// every picture a page shows is there, and says in words where its link goes.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tests/fixtures/sqlite_database.h"
#include "tests/kestrel/generated_scripts_fixture.h"

namespace {

// Three kinds and five items that share kindid. Tools holds Hammer, Saw and Drill, while Food and
// Toys hold one item each, so kinds and data pages have neighbours to link back and forward to.
constexpr std::string_view kShop =
    "CREATE TABLE kinds (kindid INTEGER, kind TEXT);"
    "INSERT INTO kinds VALUES (1, 'Tools'), (2, 'Food'), (3, 'Toys');"
    "CREATE TABLE items (kindid INTEGER, item TEXT);"
    "INSERT INTO items VALUES (1, 'Hammer'), (2, 'Bread'), (1, 'Saw'), (1, 'Drill'), (3, 'Kite');";

class SiteCrawlTest : public GeneratedScriptsFixture {};

TEST_F(SiteCrawlTest, EveryPictureAPageShowsIsThere) {
    const fixtures::SqliteDatabase database(kShop);
    ASSERT_TRUE(database.Ok()) << database.Error();
    const std::map<std::string, std::string> alt = {{"back.gif", "Back"},
                                                    {"forward.gif", "Forward"}};
    // Each kind restarts from the same database and sets every answer again, so the three runs are
    // checked apart and one trace names the kind that failed.
    for (const int type : {2, 3, 4}) {
        SCOPED_TRACE(type);
        StartOver(database.ConnectionString());
        m_app.m_strTable = "items";
        m_app.m_arrFields = {"item"};
        m_app.m_strLinkField = "item";
        m_app.m_strCategoryTable = "kinds";
        m_app.m_strCategoryLinkField = "kind";
        m_app.m_strCategoryKey = "kindid";
        m_app.m_strTableKey = "kindid";
        m_app.m_bNumericKey = 1;
        m_app.m_bDataNavLinks = 1;
        m_app.m_bCategoryNavLinks = 1;
        m_app.m_bDataBackLink = 1;
        m_app.m_bCategoryBackLink = 1;
        const std::vector<std::string> lines = GenerateAndRun(type);
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines.back(), "Script execution complete.") << testing::PrintToString(lines);

        const std::map<std::string, PageItems> pages = ParsedPages();
        // Breadth-first crawl from the top page. `seen` starts with that page, so links back to it
        // do not queue it again.
        std::set<std::string> seen = {m_app.m_strHtmlFile};
        std::deque<std::string> queue = {m_app.m_strHtmlFile};
        std::size_t pictures = 0;
        while (!queue.empty()) {
            const auto page = pages.find(queue.front());
            queue.pop_front();
            // Every link target must be a page the run wrote; a link to a missing page stops this
            // kind here.
            ASSERT_NE(page, pages.end());
            for (const auto& [source, text] : page->second.images) {
                ++pictures;
                EXPECT_TRUE(std::filesystem::is_regular_file(Html() + "/" + source))
                    << page->first << " shows " << source;
                // Only the two navigation pictures carry words; any other picture must report
                // "(none)".
                EXPECT_EQ(text, alt.count(source) ? alt.at(source) : "(none)") << source;
            }
            for (const auto& [target, text] : page->second.links)
                if (seen.insert(target).second) queue.push_back(target);
        }
        // A crawl that met no picture would pass the loop above without checking anything.
        EXPECT_GT(pictures, 0u);
        // `seen` only holds pages that were found, since the assertion above stops on any other.
        // Equal sizes therefore mean every written page is reachable from the top page.
        EXPECT_EQ(seen.size(), pages.size());
    }
}

}  // namespace
