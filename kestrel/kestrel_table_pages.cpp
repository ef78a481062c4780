// The wizard's table step: the category table and its fields, the main table, its key and the
// field that links to the second-level pages.
#include <string>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_page_groups.h"
#include "kestrel/kestrel_page_kinds.h"
#include "kestrel/kestrel_pages.h"
#include "kestrel/page_flow.h"

using namespace kestrel_page;

namespace {

// Its answer, m_strTable, supplies the columns for the table key and link field pages, and for the
// field chooser.
class CPage5 : public CTablePage {
public:
    explicit CPage5(CKestrelSheet& sheet)
        : CTablePage(sheet, kTable, "Select datasource table",
                     "Select the datasource table that contains the primary data you wish to "
                     "publish.",
                     &CKestrelApp::m_strTable) {}
};

// Its answer, m_strCategoryTable, supplies the columns for the category link and category key
// pages.
class CPage11 : public CTablePage {
public:
    explicit CPage11(CKestrelSheet& sheet)
        : CTablePage(sheet, kCategoryTable, "Select category table",
                     "Select the table used to generate the top-level category.",
                     &CKestrelApp::m_strCategoryTable) {}
};

// 138, 140, 141, 142: a field of the main or the category table.
class CFieldPage : public CListPage {
public:
    // `table` names the stored table whose columns are listed; `answer` names where the chosen
    // column goes.
    CFieldPage(CKestrelSheet& sheet, int id, const char* caption, const char* text,
               std::string CKestrelApp::*table, std::string CKestrelApp::*answer)
        : CListPage(sheet, id, caption, text), m_table(table), m_answer(answer) {}
    // Stored runs only after the answer has been written, and only when the page passes. By
    // default it does nothing.
    bool validatePage() override {
        const std::optional<std::string> field = Choice();
        if (!field) return Refuse(kNoFieldMessage);
        App().*m_answer = *field;
        Stored(*field);
        return true;
    }

protected:
    // The columns are listed on every visit from the table chosen earlier, so a changed table
    // shows its own fields.
    void OnSetActive() override { ShowColumns(App().*m_table); }
    virtual void Stored(const std::string&) {}

private:
    std::string CKestrelApp::*m_table;
    std::string CKestrelApp::*m_answer;
};

class CPage10 : public CFieldPage {
public:
    explicit CPage10(CKestrelSheet& sheet)
        : CFieldPage(sheet, kLinkField, "Choose link table field",
                     "Select the table field that you'd like to use as a link to the "
                     "second-level HTML documents.",
                     &CKestrelApp::m_strTable, &CKestrelApp::m_strLinkField) {}
};

class CPage12 : public CFieldPage {
public:
    explicit CPage12(CKestrelSheet& sheet)
        : CFieldPage(sheet, kCategoryLinkField, "Select link table field",
                     "Select the field that you wish to be used on the top-level page as a link "
                     "to the contents pages.",
                     &CKestrelApp::m_strCategoryTable, &CKestrelApp::m_strCategoryLinkField) {}
};

// 141: the category key; a column that is not text makes the key numeric.
class CPage13 : public CFieldPage {
public:
    explicit CPage13(CKestrelSheet& sheet)
        : CFieldPage(sheet, kCategoryKey, "Select key field",
                     "Select the field that forms the relational key to the second table.",
                     &CKestrelApp::m_strCategoryTable, &CKestrelApp::m_strCategoryKey) {}

protected:
    // Recomputed each time Next is accepted. Any kind other than "T" sets m_bNumericKey.
    void Stored(const std::string& field) override { App().m_bNumericKey = KindOf(field) != "T"; }
};

class CPage14 : public CFieldPage {
public:
    explicit CPage14(CKestrelSheet& sheet)
        : CFieldPage(sheet, kTableKey, "Select key field",
                     "Select the field that forms the relational key to the first table.",
                     &CKestrelApp::m_strTable, &CKestrelApp::m_strTableKey) {}
};

}  // namespace

// The category table and its two fields are asked before the main table, its key and its link
// field.
void AddTablePages(CKestrelSheet& sheet) {
    new CPage11(sheet);
    new CPage12(sheet);
    new CPage13(sheet);
    new CPage5(sheet);
    new CPage14(sheet);
    new CPage10(sheet);
}
