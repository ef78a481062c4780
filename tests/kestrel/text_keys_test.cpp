// The relational kinds joined on a text key, run by the real quarn on SQLite and PostgreSQL over
// the ISO country and subdivision lists and hostile keys: each country's pages list exactly the
// subdivisions the database holds for that country's name.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "shared/odbc_info.h"
#include "shared/sql_name.h"
#include "tests/fixtures/iso_places.h"
#include "tests/fixtures/test_database.h"
#include "tests/kestrel/generated_scripts_fixture.h"

namespace {

using Names = std::vector<std::string>;

class TextKeysTest : public GeneratedScriptsFixture,
                     public testing::WithParamInterface<fixtures::DatabaseBackend> {
protected:
    // The answers of a relational site over the places, joined on the country's name.
    void Answer(const std::string& connect) {
        COdbcInfo catalog(COdbcInfo::Strings::kPlain);
        ASSERT_EQ(catalog.ListTables(connect), 1) << catalog.Message();
        StartOver(connect);
        m_app.m_strIdentifierQuote = catalog.IdentifierQuote();
        m_app.m_strCategoryTable = SqlName("countries", catalog.IdentifierQuote());
        m_app.m_strCategoryLinkField = "name";
        m_app.m_strCategoryKey = "name";
        m_app.m_strTable = SqlName("country subdivisions", catalog.IdentifierQuote());
        m_app.m_strTableKey = "country name";
        m_app.m_strLinkField = "name";
        m_app.m_arrFields = {"name", "code"};
        m_app.m_bFormatTable = 1;
    }
    // Runs the kind `type`, which must complete; every page it wrote.
    std::map<std::string, PageItems> Run(int type) {
        const std::vector<std::string> lines = GenerateAndRun(type);
        EXPECT_FALSE(lines.empty());
        EXPECT_EQ(lines.empty() ? "" : lines.back(), "Script execution complete.")
            << testing::PrintToString(lines);
        return ParsedPages();
    }
    // The names of the subdivisions of `country`, sorted: the database's order is not asked for.
    Names NamesOf(const std::string& country) const {
        Names names;
        for (const auto& place : m_places.Of(country))
            names.push_back(place.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    fixtures::IsoPlaces m_places;
};

Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(TextKeysTest, EveryCountryListsExactlyItsSubdivisions) {
    std::string error;
    ASSERT_TRUE(m_places.Read(&error)) << error;
    const fixtures::TestDatabase database(GetParam(), m_places.Sql());
    if (database.Skipped()) GTEST_SKIP() << database.SkipReason();
    ASSERT_TRUE(database.Ok()) << database.Error();

    {
        SCOPED_TRACE("basic relational");
        Answer(database.ConnectionString());
        if (HasFatalFailure()) return;
        const std::map<std::string, PageItems> pages = Run(3);
        const auto top = pages.find("index.html");
        ASSERT_NE(top, pages.end());
        Names countries;
        for (const auto& [page, country] : top->second.links) {
            countries.push_back(country);
            const auto data = pages.find(page);
            ASSERT_NE(data, pages.end()) << page;
            // Two cells a row: the name, then the code.
            Names names;
            for (std::size_t i = 0; i < data->second.cells.size(); i += 2)
                names.push_back(data->second.cells[i]);
            EXPECT_EQ(Sorted(names), NamesOf(country)) << country;
        }
        EXPECT_EQ(countries, m_places.countries);
    }
    {
        SCOPED_TRACE("advanced relational");
        Answer(database.ConnectionString());
        if (HasFatalFailure()) return;
        const std::map<std::string, PageItems> pages = Run(4);
        const auto top = pages.find("index.html");
        ASSERT_NE(top, pages.end());
        Names countries;
        for (const auto& [page, country] : top->second.links) {
            countries.push_back(country);
            const auto category = pages.find(page);
            ASSERT_NE(category, pages.end()) << page;
            Names names;
            for (const auto& [target, name] : category->second.links) {
                names.push_back(name);
                const auto data = pages.find(target);
                ASSERT_NE(data, pages.end()) << target;
                EXPECT_EQ(data->second.cells.at(0), name) << target;
            }
            EXPECT_EQ(Sorted(names), NamesOf(country)) << country;
        }
        EXPECT_EQ(countries, m_places.countries);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, TextKeysTest, testing::ValuesIn(fixtures::kAllBackends),
                         fixtures::BackendTestName);

}  // namespace
