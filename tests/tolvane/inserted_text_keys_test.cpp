// The "one to many" recordset on a text key, run by the real quarn on SQLite and PostgreSQL over
// the ISO country and subdivision lists and hostile keys, with the names quoted as the catalog
// says: under each country the page lists exactly the subdivisions the database holds for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared/odbc_info.h"
#include "shared/script_escapes.h"
#include "tests/fixtures/iso_places.h"
#include "tests/fixtures/test_database.h"
#include "tests/tolvane/inserted_scripts_fixture.h"
#include "tolvane/insert_data_text.h"

namespace {

using Lines = std::vector<std::string>;

class InsertedTextKeysTest : public InsertedScriptsTest,
                             public testing::WithParamInterface<fixtures::DatabaseBackend> {};

// The page's lines with each country's subdivisions sorted: the database's order is not asked for.
Lines SortedWithinCountries(Lines lines) {
    auto from = lines.begin();
    while (from != lines.end()) {
        from = std::find_if(from, lines.end(),
                            [](const std::string& line) { return line.starts_with("- "); });
        auto to = std::find_if(from, lines.end(),
                               [](const std::string& line) { return !line.starts_with("- "); });
        std::sort(from, to);
        from = to;
    }
    return lines;
}

TEST_P(InsertedTextKeysTest, EveryCountryListsExactlyItsSubdivisions) {
    fixtures::IsoPlaces places;
    std::string error;
    ASSERT_TRUE(places.Read(&error)) << error;
    const fixtures::TestDatabase database(GetParam(), places.Sql());
    if (database.Skipped()) GTEST_SKIP() << database.SkipReason();
    ASSERT_TRUE(database.Ok()) << database.Error();
    COdbcInfo catalog(COdbcInfo::Strings::kPlain);
    ASSERT_EQ(catalog.ListTables(database.ConnectionString()), 1) << catalog.Message();
    const std::string quote = catalog.IdentifierQuote();

    for (const int indent : {0, 1}) {
        SCOPED_TRACE(indent);
        InsertContext ctx;
        ctx.indent = indent;
        const InsertResult insert =
            OneToManyBlock(OneToManyStatement(RecordsetFunction::kGetdata,
                                              TableForQuery("country subdivisions", quote),
                                              TableForQuery("country name", quote), "name", "T"),
                           "name", "T", ctx);
        const std::string many =
            insert.text.substr(0, insert.caret) + "- ?name?" + insert.text.substr(insert.caret);
        const std::string tabs(static_cast<std::size_t>(indent), '\t');
        Run("&datasource(\"" + EscapedFor(database.ConnectionString(), kQuotedSpecials) +
            "\")\r\n&html(\"index.html\")\r\n{\r\n&getdata(\"SELECT * FROM " +
            TableForQuery("countries", quote) + "\")\r\n{\r\n" + tabs + "?name?:\r\n" + tabs +
            many + "\r\n}\r\n}\r\n");

        Lines expected;
        for (const std::string& country : places.countries) {
            expected.push_back(country + ":");
            Lines names;
            for (const auto& place : places.Of(country))
                names.push_back("- " + place.name);
            std::sort(names.begin(), names.end());
            expected.insert(expected.end(), names.begin(), names.end());
        }
        EXPECT_EQ(SortedWithinCountries(PageLines("index.html")), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, InsertedTextKeysTest, testing::ValuesIn(fixtures::kAllBackends),
                         fixtures::BackendTestName);

}  // namespace
