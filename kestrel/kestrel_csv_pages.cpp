// The CSV export's steps: the output files' name and form, and the key field that names each
// file.
#include <QCheckBox>
#include <QLineEdit>
#include <optional>
#include <string>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_page_groups.h"
#include "kestrel/kestrel_page_kinds.h"
#include "kestrel/kestrel_pages.h"
#include "kestrel/page_flow.h"
#include "shared/widgets/ui_text.h"

using namespace kestrel_page;

namespace {

// 151: the CSV files' name and form.
class CPage19 : public CKestrelPage {
public:
    // Each control is created through the base page, which appends it to the control column, so
    // the page shows the name edit, then multi-file, then sequential naming, then the index box.
    explicit CPage19(CKestrelSheet& sheet)
        : CKestrelPage(sheet, kCsvOutput, "CSV output file details",
                       "Enter the name you wish Quarn to use when creating the CSV output "
                       "files."),
          m_name(AddEdit(1000, nullptr)),
          m_multi(AddCheck(1019, "&Multi-file output")),
          m_sequential(AddCheck(1009, "Name files &sequentially")),
          m_index(AddCheck(1020, "Create &index file")) {
        // Clicking multi-file re-runs UpdateEnabling at once, so the two dependent boxes follow it
        // without waiting for the page to be shown again.
        connect(m_multi, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    }
    // An empty name keeps the user on this page with a message, and nothing is stored. Any other
    // name stores all four answers before moving on.
    bool validatePage() override {
        if (m_name->text().isEmpty())
            return Refuse("You cannot continue without giving the file a name.");
        Store();
        return true;
    }
    // Back also stores the answers, so they are still there when the user returns to this page.
    void cleanupPage() override { Store(); }

protected:
    // Refills the controls from the app's stored answers, then sets the enabling from the
    // multi-file state just loaded.
    void OnSetActive() override {
        m_name->setText(FromBytes(App().m_strCsvName));
        m_multi->setChecked(App().m_bCsvMultiFile);
        m_sequential->setChecked(App().m_bCsvSequential);
        m_index->setChecked(App().m_bCsvIndex);
        UpdateEnabling();
    }

private:
    // The sequential and index boxes are enabled only while multi-file is checked. Their checked
    // state is still kept and stored while they are disabled.
    void UpdateEnabling() {
        m_sequential->setEnabled(m_multi->isChecked());
        m_index->setEnabled(m_multi->isChecked());
    }
    void Store() {
        App().m_strCsvName = ToBytes(m_name->text());
        App().m_bCsvMultiFile = m_multi->isChecked();
        App().m_bCsvSequential = m_sequential->isChecked();
        App().m_bCsvIndex = m_index->isChecked();
    }

    QLineEdit* m_name;
    QCheckBox* m_multi;
    QCheckBox* m_sequential;
    QCheckBox* m_index;
};

// 152: the field that names each CSV file.
class CPage20 : public CListPage {
public:
    explicit CPage20(CKestrelSheet& sheet)
        : CListPage(sheet, kCsvKey, "Select key field",
                    "Select the table key field. The data from this field will be combined with "
                    "the CSV file name to create a unique name for each file.") {}
    // With no selected item, Choice is empty: the page refuses and leaves m_strCsvKey unchanged.
    bool validatePage() override {
        const std::optional<std::string> key = Choice();
        if (!key) return Refuse(kNoFieldMessage);
        App().m_strCsvKey = *key;
        return true;
    }

protected:
    // Lists the field names the app already holds, sorted by Show, with the first one selected.
    void OnSetActive() override { Show(App().m_arrFields); }
};

}  // namespace

void AddCsvPages(CKestrelSheet& sheet) {
    new CPage19(sheet);
    new CPage20(sheet);
}
