#pragma once
// The kinds of wizard page that several steps share: a list of names from the catalog, a table of
// the data source, and the finish page.

#include <optional>
#include <string>
#include <vector>

#include "kestrel/kestrel_sheet.h"

class QCheckBox;
class QListWidget;

// A page whose list 1002 shows names from the catalog (sorted), the first one selected.
class CListPage : public CKestrelPage {
public:
    CListPage(CKestrelSheet& sheet, int id, const char* caption, const char* text);

protected:
    void Show(const std::vector<std::string>& names);
    // Lists the data source's tables and keeps how it quotes names; on failure shows why and
    // leaves the list empty.
    void ShowTables();
    // Lists the columns of `table`, keeping each one's kind; on failure as ShowTables.
    void ShowColumns(const std::string& table);
    std::optional<std::string> Choice() const;
    // The kind ("I" numeric, "T" other) of the first listed column named `name`.
    std::string KindOf(const std::string& name) const;

    QListWidget* m_list;
    std::string m_strIdentifierQuote;

private:
    std::vector<std::string> m_columns;
    std::vector<std::string> m_kinds;
};

// 133, 139, 157: a table of the data source.
class CTablePage : public CListPage {
public:
    CTablePage(CKestrelSheet& sheet, int id, const char* caption, const char* text,
               std::string CKestrelApp::*answer);
    bool validatePage() override;

protected:
    void OnSetActive() override { ShowTables(); }

private:
    std::string CKestrelApp::*m_answer;
};

// 136, 160: the last page; Finish stores whether to open the result.
class CFinishPage : public CKestrelPage {
public:
    CFinishPage(CKestrelSheet& sheet, int id, const char* text, const char* check);
    bool validatePage() override;

protected:
    void OnSetActive() override;

private:
    QCheckBox* m_open;
};
