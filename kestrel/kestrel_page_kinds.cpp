/*
 * Implements the shared page kinds. CListPage fills its list from names, sorted with the first one
 * selected, and reads the selection back. CTablePage lists the data source's tables on activation
 * and stores the chosen table, quoted, in an app field named by a member pointer. CFinishPage
 * checks its open box on activation and stores its state on Finish.
 */
#include "kestrel/kestrel_page_kinds.h"

#include <QCheckBox>
#include <QListWidget>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_pages.h"
#include "shared/odbc_catalog.h"
#include "shared/sql_name.h"
#include "shared/widgets/driver_dlg.h"
#include "shared/widgets/ui_text.h"

CListPage::CListPage(CKestrelSheet& sheet, int id, const char* caption, const char* text)
    : CKestrelPage(sheet, id, caption, text), m_list(AddList(1002)) {}

void CListPage::Show(const std::vector<std::string>& names) {
    // Cleared first, so showing the page again does not append a second copy of the names.
    m_list->clear();
    QStringList shown;
    for (const std::string& name : names)
        shown << FromBytes(name);
    m_list->addItems(SortedForList(shown));
    // An empty list leaves no current row; Choice then returns nothing and the page refuses.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

void CListPage::ShowTables() {
    std::unique_ptr<IOdbcCatalog> catalog = Catalog();
    // Here Refuse only shows the message; its false result is discarded, and the quote and names
    // are still read from the catalog.
    if (!catalog->ListTables(App().m_strConnect)) Refuse(FromBytes(catalog->Message()));
    m_strIdentifierQuote = catalog->IdentifierQuote();
    Show(catalog->Names());
}

void CListPage::ShowColumns(const std::string& table) {
    const std::unique_ptr<IOdbcCatalog> catalog = ColumnsOf(table);
    m_columns = catalog->Names();
    m_kinds = catalog->Kinds();
    Show(m_columns);
}

std::optional<std::string> CListPage::Choice() const {
    const QListWidgetItem* item = m_list->currentItem();
    // The current item must also be selected; a current row that is not selected counts as no
    // choice.
    if (item == nullptr || !item->isSelected()) return std::nullopt;
    return ToBytes(item->text());
}

std::string CListPage::KindOf(const std::string& name) const {
    // Walks both vectors only up to the shorter one's length; a name that is not found, or has no
    // kind, gives "T".
    for (std::size_t i = 0; i < m_columns.size() && i < m_kinds.size(); ++i)
        if (m_columns[i] == name) return m_kinds[i];
    return "T";
}

CTablePage::CTablePage(CKestrelSheet& sheet, int id, const char* caption, const char* text,
                       std::string CKestrelApp::*answer)
    : CListPage(sheet, id, caption, text), m_answer(answer) {}

bool CTablePage::validatePage() {
    const std::optional<std::string> table = Choice();
    if (!table) return Refuse(kNoTableMessage);
    // Stored as the statements name it; the generators quote the fields the same way.
    App().m_strIdentifierQuote = m_strIdentifierQuote;
    // The identifier quote goes to the app before the name is stored, so the stored table name and
    // the generated statements use the same quoting.
    App().*m_answer = SqlName(*table, m_strIdentifierQuote);
    return true;
}

CFinishPage::CFinishPage(CKestrelSheet& sheet, int id, const char* text, const char* check)
    : CKestrelPage(sheet, id, "Finished!", text), m_open(AddCheck(1019, check)) {}

bool CFinishPage::validatePage() {
    App().m_bOpenOnExit = m_open->isChecked();
    return true;
}

void CFinishPage::OnSetActive() {
    // The box is checked again each time the page is shown, so an earlier unchecking is not kept.
    m_open->setChecked(true);
}
