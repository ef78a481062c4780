#include "shared/sql_name.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// A name goes between the driver's identifier quotes, each one inside doubled; a driver without
// one gets the old square brackets, and only around names that need them.
TEST(SqlNameTest, SqlNamesUseTheDriversIdentifierQuote) {
    const struct {
        std::string_view name;
        std::string_view quote;
        std::string_view sql;
    } cases[] = {
        {"Produkt Liste", "\"", "\"Produkt Liste\""},
        {"orders", "\"", "\"orders\""},
        {"we\"ird\"", "\"", "\"we\"\"ird\"\"\""},
        {"Preis \xE2\x82\xAC", "`", "`Preis \xE2\x82\xAC`"},
        {"a``b", "``", "``a````b``"},
        {"Kat Nr", " ", "[Kat Nr]"},
        {"Kat Nr", "", "[Kat Nr]"},
        {"Kat_Nr2", "", "Kat_Nr2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SqlName(c.name, c.quote), c.sql);
    }
    EXPECT_EQ(ScriptSqlName("n\"#1", "\""), "\\\"n\\\"\\\"\\#1\\\"");
}

}  // namespace
