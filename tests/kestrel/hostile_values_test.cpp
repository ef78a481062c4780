// Hostile values and awkward names through every kind of generated script, run by the real quarn
// on SQLite and on PostgreSQL. The pages are read back by an HTML parser (the CSV file by a CSV
// reader), and every cell, link and field is compared with what the database holds.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shared/odbc_info.h"
#include "shared/sql_name.h"
#include "tests/fixtures/postgres_cluster.h"
#include "tests/fixtures/run_command.h"
#include "tests/fixtures/sqlite_database.h"
#include "tests/kestrel/generated_scripts_fixture.h"

namespace {

// One row of "Produkt Liste": what the database holds in each text column (nullopt: NULL) and
// the text a page shows of it. `latin1` rows hold bytes that are not UTF-8, which only SQLite
// stores.
struct Product {
    const char* what;
    std::optional<std::string> value;
    std::string shown;
    bool latin1 = false;
};

const std::string kLongText = [] {
    std::string text;
    while (text.size() < 6000)
        text += "Lorem <b>&amp;</b> \"ipsum\" #{?x?} ";
    return text;
}();

const std::vector<Product>& Products() {
    static const std::vector<Product> products = {
        {"markup", "Tom & Jerry <Edition>", "Tom & Jerry <Edition>"},
        {"a table's end", "</TD></TR></TABLE>", "</TD></TR></TABLE>"},
        {"a script", "<script>alert(1)</script>", "<script>alert(1)</script>"},
        {"the script language's specials", "# {x} }{ ?a? \\n &html(\"x\")",
         "# {x} }{ ?a? \\n &html(\"x\")"},
        {"quotes and references", "\"q\" 'single' &amp; &#65;", "\"q\" 'single' &amp; &#65;"},
        {"backslashes", "C:\\dir\\ \\\\ \\", "C:\\dir\\ \\\\ \\"},
        {"NULL", std::nullopt, ""},
        {"UTF-8", "Größe 5 € – Ærø", "Größe 5 € – Ærø"},
        {"Latin-1 bytes",
         "caf\xE9 \xFC"
         "ber \xA9",
         "café über ©", true},
        {"a long text", kLongText, kLongText},
    };
    return products;
}

// Two categories; product i belongs to category 1 + i % 2.
const std::vector<std::string> kCategories = {"<b>Werkzeug</b> & Co", "Öl \"fein\" #2 {x}"};

std::string SqlLiteral(const Product& product) {
    if (!product.value) return "NULL";
    std::string literal;
    if (product.latin1) {
        // The bytes as they are; a text literal of the statement would be read as UTF-8.
        constexpr char kHex[] = "0123456789ABCDEF";
        for (unsigned char byte : *product.value)
            literal += std::string{kHex[byte >> 4], kHex[byte & 15]};
        return "CAST(X'" + literal + "' AS TEXT)";
    }
    for (char c : *product.value)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    return "'" + literal + "'";
}

// The tables, named with blanks, a quote and non-ASCII letters; with `latin1`, Latin-1 rows too.
std::string ShopSql(bool latin1) {
    std::string sql =
        "CREATE TABLE \"Kategorie Liste\" (\"Kat Nr\" INTEGER, \"Kat Name\" TEXT);"
        "CREATE TABLE \"Produkt Liste\" (\"Kat Nr\" INTEGER, \"Preis €\" TEXT, "
        "\"Größe \"\"q\"\"\" TEXT, \"Name\" TEXT);";
    for (std::size_t i = 0; i < kCategories.size(); ++i)
        sql += "INSERT INTO \"Kategorie Liste\" VALUES (" + std::to_string(i + 1) + ", " +
               SqlLiteral({"", kCategories[i], ""}) + ");";
    for (std::size_t i = 0; i < Products().size(); ++i) {
        const Product& product = Products()[i];
        if (product.latin1 && !latin1) continue;
        const std::string value = SqlLiteral(product);
        sql += "INSERT INTO \"Produkt Liste\" VALUES (" + std::to_string(1 + i % 2) + ", " + value +
               ", " + value + ", " + value + ");";
    }
    return sql;
}

// A database with the shop, and how its driver quotes names.
struct Shop {
    std::string connect;
    bool latin1 = false;
    // How the wizard's table page stores a table's name: quoted as the real driver quotes.
    std::string quote;
};

class HostileValuesTest : public GeneratedScriptsFixture {
protected:
    // The products the shop holds, with their row numbers (from 1) within `category` (0: all).
    std::vector<const Product*> Rows(const Shop& shop, int category) const {
        std::vector<const Product*> rows;
        for (std::size_t i = 0; i < Products().size(); ++i) {
            const Product& product = Products()[i];
            if (product.latin1 && !shop.latin1) continue;
            if (category == 0 || static_cast<int>(1 + i % 2) == category) rows.push_back(&product);
        }
        return rows;
    }
    // The cells of a table of the three columns of `rows`.
    static std::vector<std::string> Cells(const std::vector<const Product*>& rows) {
        std::vector<std::string> cells;
        for (const Product* row : rows)
            cells.insert(cells.end(), 3, row->shown);
        return cells;
    }
    void Answer(const Shop& shop) {
        StartOver(shop.connect);
        m_app.m_strIdentifierQuote = shop.quote;
        m_app.m_strTable = SqlName("Produkt Liste", shop.quote);
        m_app.m_arrFields = {"Name", "Größe \"q\"", "Preis €"};
        m_app.m_strLinkField = "Name";
        m_app.m_strCategoryTable = SqlName("Kategorie Liste", shop.quote);
        m_app.m_strCategoryLinkField = "Kat Name";
        m_app.m_strCategoryKey = "Kat Nr";
        m_app.m_strTableKey = "Kat Nr";
        m_app.m_bNumericKey = 1;
        m_app.m_bFormatTable = 1;
        m_app.m_bDataBackLink = 1;
        m_app.m_bCategoryBackLink = 1;
        m_app.m_strHtmlFile = "Start Seite #1 & Co.html";
        m_app.m_strCsvKey = "Name";
        m_app.m_bCsvMultiFile = 0;
    }
    // Runs the kind `type` and reads every page it wrote.
    void Run(int type) {
        m_pages.clear();
        const std::vector<std::string> lines = GenerateAndRun(type);
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines.back(), "Script execution complete.") << testing::PrintToString(lines);
        m_pages = ParsedPages();
    }
    // Every page's links name a page the run wrote.
    void ExpectLinksUsable() const {
        for (const auto& [name, page] : m_pages)
            for (const auto& [target, text] : page.links)
                EXPECT_TRUE(m_pages.contains(target)) << name << " links to " << target;
    }
    PageItems Page(const std::string& name) const {
        const auto page = m_pages.find(name);
        EXPECT_NE(page, m_pages.end()) << name;
        return page == m_pages.end() ? PageItems() : page->second;
    }

    void EveryKindShowsTheDatabasesText(const Shop& shop) {
        using Links = std::vector<std::pair<std::string, std::string>>;
        const std::string top = "Start Seite #1 & Co.html";
        const auto categoryLinks = [&](const std::string& prefix) {
            return Links{{prefix + "1.html", kCategories[0]}, {prefix + "2.html", kCategories[1]}};
        };
        {
            SCOPED_TRACE("single page");
            Answer(shop);
            Run(1);
            EXPECT_EQ(Page(top).cells, Cells(Rows(shop, 0)));
        }
        {
            SCOPED_TRACE("multiple page");
            Answer(shop);
            Run(2);
            Links links;
            const std::vector<const Product*> rows = Rows(shop, 0);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const std::string page = "content" + std::to_string(i + 1) + ".html";
                links.emplace_back(page, rows[i]->shown);
                EXPECT_EQ(Page(page).cells, Cells({rows[i]})) << page;
                EXPECT_EQ(Page(page).links, (Links{{top, "Back"}})) << page;
            }
            EXPECT_EQ(Page(top).links, links);
            ExpectLinksUsable();
        }
        {
            SCOPED_TRACE("basic relational");
            Answer(shop);
            Run(3);
            EXPECT_EQ(Page(top).links, categoryLinks("content"));
            for (int category : {1, 2})
                EXPECT_EQ(Page("content" + std::to_string(category) + ".html").cells,
                          Cells(Rows(shop, category)))
                    << category;
            ExpectLinksUsable();
        }
        {
            SCOPED_TRACE("advanced relational");
            Answer(shop);
            Run(4);
            EXPECT_EQ(Page(top).links, categoryLinks("category"));
            for (int category : {1, 2}) {
                const std::string n = std::to_string(category);
                Links links;
                const std::vector<const Product*> rows = Rows(shop, category);
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const std::string page = "content" + std::to_string(i + 1) + "n" + n + ".html";
                    links.emplace_back(page, rows[i]->shown);
                    EXPECT_EQ(Page(page).cells, Cells({rows[i]})) << page;
                }
                links.emplace_back(top, "Back");
                EXPECT_EQ(Page("category" + n + ".html").links, links) << category;
            }
            ExpectLinksUsable();
        }
        {
            SCOPED_TRACE("CSV");
            Answer(shop);
            Run(5);
            std::vector<std::vector<std::string>> expected;
            for (const Product* row : Rows(shop, 0))
                expected.push_back({"row", row->value.value_or(""), row->value.value_or(""),
                                    row->value.value_or("")});
            const std::string file = Html() + "/table.txt";
            EXPECT_EQ(ParsedItems("csv", {file})[file], expected);
        }
    }

    // The form of "Produkt Liste" posted with `query`, the mail carried by a real POP3 server into
    // the collecting script.
    void PostTheFormOfTheTableWithBlanks(const Shop& shop, const std::string& query) {
        fixtures::DovecotServer pop3;
        if (!pop3.IsRunning()) GTEST_SKIP() << pop3.FailureReason();
        Answer(shop);
        m_app.m_arrFields = {"Größe \"q\"", "Preis €", "Kat Nr"};
        WriteFormProject(pop3);
        if (HasFatalFailure()) return;
        // The form names its fields as the columns are named.
        std::vector<std::vector<std::string>> inputs;
        const std::string form = Project() + "/webform.html";
        const auto parsed = ParsedItems("html", {form});
        for (const auto& item : parsed.at(form))
            if (item[0] == "input") inputs.push_back(item);
        EXPECT_EQ(inputs, (std::vector<std::vector<std::string>>{{"input", "Kat Nr"},
                                                                 {"input", "Preis €"},
                                                                 {"input", "Größe \"q\""},
                                                                 {"input", ""}}));
        std::string error;
        ASSERT_TRUE(pop3.AddMessage("form", PostForm(query), &error)) << error;
        CollectMails();
        EXPECT_TRUE(pop3.Messages().empty());
    }

    // The shop in `database`, its names quoted as the SQLite driver quotes them.
    static Shop SqliteShop(const fixtures::SqliteDatabase& database, bool latin1) {
        EXPECT_TRUE(database.Ok()) << database.Error();
        COdbcInfo catalog(COdbcInfo::Strings::kPlain);
        EXPECT_EQ(catalog.ListTables(database.ConnectionString()), 1) << catalog.Message();
        return {database.ConnectionString(), latin1, catalog.IdentifierQuote()};
    }

    // A new database of the shared cluster holding the shop (its name in `database`), quoted as
    // the PostgreSQL driver quotes; skips when no cluster runs.
    Shop PostgreSqlShop(std::string* database) {
        auto& cluster = fixtures::PostgresCluster::Shared();
        if (!cluster.IsRunning()) {
            [&] { GTEST_SKIP() << cluster.FailureReason(); }();
            return {};
        }
        std::string error;
        *database = cluster.CreateDatabase(ShopSql(false), &error);
        EXPECT_FALSE(database->empty()) << error;
        COdbcInfo catalog(COdbcInfo::Strings::kPlain);
        EXPECT_EQ(catalog.ListTables(cluster.ConnectionString(*database)), 1) << catalog.Message();
        EXPECT_EQ(catalog.IdentifierQuote(), "\"");
        return {cluster.ConnectionString(*database), false, catalog.IdentifierQuote()};
    }

    // The pages of the last run, by name relative to the HTML root.
    std::map<std::string, PageItems> m_pages;
};

// Every reserved character of the form's encoding, and the script's and SQL's specials.
const std::string kTyped = "Tom & Jerry <Edition> #1 {x} \"q\" 'it''s' C:\\dir ?a? 50% + Größe €";
// Posted in "Kat Nr", "Preis €" (kTyped) and "Größe "q"" ("<q>").
const std::string kTypedQuery =
    "Kat+Nr=7&Gr%C3%B6%C3%9Fe+%22q%22=%3Cq%3E&Preis+%E2%82%AC=Tom+%26+Jerry+%3CEdition%3E+%231+%"
    "7Bx%7D+%22q%22+%27it%27%27s%27+"
    "C%3A%5Cdir+%3Fa%3F+50%25+%2B+Gr%C3%B6%C3%9Fe+%E2%82%AC";

// The row the form stored, and what it must hold (NULL as "-").
const std::string kTypedRowQuery =
    "SELECT \"Kat Nr\", \"Preis €\", \"Größe \"\"q\"\"\", \"Name\" FROM \"Produkt Liste\" "
    "WHERE \"Kat Nr\" = 7";
const std::vector<std::string> kTypedRows = {"7|" + kTyped + "|<q>|-"};

TEST_F(HostileValuesTest, SqlitePagesShowEveryValueAsText) {
    const fixtures::SqliteDatabase database(ShopSql(true));
    const Shop shop = SqliteShop(database, true);
    if (HasFailure()) return;
    EveryKindShowsTheDatabasesText(shop);
}

TEST_F(HostileValuesTest, PostgreSqlPagesShowEveryValueAsText) {
    std::string database;
    const Shop shop = PostgreSqlShop(&database);
    if (HasFailure() || IsSkipped()) return;
    EveryKindShowsTheDatabasesText(shop);
}

TEST_F(HostileValuesTest, SqliteFormStoresWhatWasTypedInColumnsNamedWithBlanks) {
    const fixtures::SqliteDatabase database(ShopSql(false));
    const Shop shop = SqliteShop(database, false);
    if (HasFailure()) return;
    PostTheFormOfTheTableWithBlanks(shop, kTypedQuery);
    if (HasFatalFailure() || IsSkipped()) return;
    std::vector<std::string> rows;
    ASSERT_TRUE(SqliteRows(database.Path(), kTypedRowQuery, &rows));
    EXPECT_EQ(rows, kTypedRows);
}

TEST_F(HostileValuesTest, PostgreSqlFormStoresWhatWasTypedInColumnsNamedWithBlanks) {
    std::string database;
    const Shop shop = PostgreSqlShop(&database);
    if (HasFailure() || IsSkipped()) return;
    PostTheFormOfTheTableWithBlanks(shop, kTypedQuery);
    if (HasFatalFailure() || IsSkipped()) return;
    std::vector<std::string> rows;
    std::string error;
    ASSERT_TRUE(fixtures::PostgresCluster::Shared().Query(database, kTypedRowQuery, &rows, &error))
        << error;
    EXPECT_EQ(rows, kTypedRows);
}

}  // namespace
