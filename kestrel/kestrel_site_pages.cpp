// The web sites' last steps: the category pages' links, the fields to publish, the data pages'
// format, and the finish.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_page_groups.h"
#include "kestrel/kestrel_page_kinds.h"
#include "kestrel/page_flow.h"
#include "shared/odbc_catalog.h"
#include "shared/widgets/ui_text.h"

using namespace kestrel_page;

namespace {

// 150: the category pages' links.
class CPage18 : public CKestrelPage {
public:
    // The two boxes are built in the initializer list in the order the members are declared, so
    // the links box is added before the back-link box. Their states reach the app only when Next
    // is accepted.
    explicit CPage18(CKestrelSheet& sheet)
        : CKestrelPage(sheet, kCategoryFormat, "Category page formatting",
                       "Kestrel can add links to allow you to move through the category pages, "
                       "as well as a link to the top-level document."),
          m_nav(AddCheck(1019, "Include Forward/Backward &links")),
          m_back(AddCheck(1009, "Include link back to &top-level page")) {}
    // Copies both boxes into the app each time Next is pressed. It never refuses, so this page
    // never holds the wizard back.
    bool validatePage() override {
        App().m_bCategoryNavLinks = m_nav->isChecked();
        App().m_bCategoryBackLink = m_back->isChecked();
        return true;
    }

private:
    QCheckBox* m_nav;
    QCheckBox* m_back;
};

// 134: the field chooser. Fields move between the available list and the chosen one, which
// keep the order of the moves; the answer holds the chosen ones last first.
class CPage6 : public CKestrelPage {
public:
    // The lists and buttons are parented to the page, so Qt deletes them with it. The row puts the
    // available list on the left, the two buttons stacked between stretches in the middle, and the
    // chosen list on the right.
    explicit CPage6(CKestrelSheet& sheet)
        : CKestrelPage(sheet, kFields, "Choose table fields",
                       "Move all the datasource fields you wish to use in your script into the "
                       "list box on the right.") {
        auto* row = new QHBoxLayout;
        // Made in the order they stand, which is the order Tab takes.
        m_available = MakeList(1002);
        auto* add = MakeButton(1004, ">>");
        auto* remove = MakeButton(1016, "<<");
        m_chosen = MakeList(1003);
        auto* buttons = new QVBoxLayout;
        buttons->addStretch();
        buttons->addWidget(add);
        buttons->addWidget(remove);
        buttons->addStretch();
        row->addWidget(m_available);
        row->addLayout(buttons);
        row->addWidget(m_chosen);
        Controls()->addLayout(row);
        // Both buttons share the static Move and differ only in which list gives and which takes.
        connect(add, &QPushButton::clicked, this, [this] { Move(m_available, m_chosen); });
        connect(remove, &QPushButton::clicked, this, [this] { Move(m_chosen, m_available); });
    }
    // The field list is emptied before the check, so a refused page leaves m_arrFields empty
    // rather than holding an earlier answer.
    bool validatePage() override {
        App().m_arrFields.clear();
        if (m_chosen->count() == 0)
            return Refuse(
                "You must include at least one table field. If none are displayed, "
                "there may be a problem with your chosen datasource.");
        // Reads the chosen list from its last row up. Chosen rows A, B, C are stored as C, B, A.
        for (int row = m_chosen->count() - 1; row >= 0; --row)
            App().m_arrFields.push_back(ToBytes(m_chosen->item(row)->text()));
        return true;
    }
    // QWizard calls this when the user goes Back from this page. It empties the chosen list and
    // clears m_bLoaded, so the next visit reloads the columns of whatever table is then stored.
    void cleanupPage() override {
        m_chosen->clear();
        m_bLoaded = false;
    }

protected:
    // Loads the columns only once between cleanups. A return to this page keeps the moves already
    // made.
    void OnSetActive() override {
        if (m_bLoaded) return;
        m_available->clear();
        // The catalog is held by a unique_ptr and freed when this method returns.
        const std::unique_ptr<IOdbcCatalog> catalog = ColumnsOf(App().m_strTable);
        for (const std::string& name : catalog->Names())
            m_available->addItem(FromBytes(name));
        // Making the first column current gives the >> button something to move at once.
        if (m_available->count() > 0) m_available->setCurrentRow(0);
        m_bLoaded = true;
    }

private:
    QListWidget* MakeList(int id) {
        auto* list = new QListWidget(this);
        list->setObjectName(QString::number(id));
        return list;
    }
    QPushButton* MakeButton(int id, const char* text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::number(id));
        return button;
    }
    // Moves nothing unless the current item is also selected. The text is appended to the end of
    // `to`, so the target keeps the order of the moves. takeItem hands back ownership, hence the
    // delete. The first remaining row is then made current.
    static void Move(QListWidget* from, QListWidget* to) {
        QListWidgetItem* item = from->currentItem();
        if (item == nullptr || !item->isSelected()) return;
        to->addItem(item->text());
        delete from->takeItem(from->row(item));
        if (from->count() > 0) from->setCurrentRow(0);
    }

    QListWidget* m_available;
    QListWidget* m_chosen;
    // True from the first load until cleanupPage resets it.
    bool m_bLoaded = false;
};

// 135: the data pages' format and links.
class CPage7 : public CKestrelPage {
public:
    explicit CPage7(CKestrelSheet& sheet)
        : CKestrelPage(sheet, kDataFormat, "Data Page formatting",
                       "Kestrel can format your data as a HTML table, as well as including "
                       "useful links on your data page."),
          m_table(AddCheck(1009, "Format data as &Table")),
          m_nav(AddCheck(1019, "Include Forward/Backward &links")),
          m_back(AddCheck(1020, "Include link back to top-level/&category page")) {}
    // All three states are stored even when the link boxes are disabled, so a disabled box still
    // passes on its last checked state.
    bool validatePage() override {
        App().m_bFormatTable = m_table->isChecked();
        App().m_bDataNavLinks = m_nav->isChecked();
        App().m_bDataBackLink = m_back->isChecked();
        return true;
    }

protected:
    // Script type 1 is the single page web site (the first radio of the script-type page), which
    // has no other pages to link. Both link boxes are greyed for it. This runs on every visit, so
    // a changed script type takes effect.
    void OnSetActive() override {
        const bool links = App().m_nScriptType != 1;
        m_nav->setEnabled(links);
        m_back->setEnabled(links);
    }

private:
    QCheckBox* m_table;
    QCheckBox* m_nav;
    QCheckBox* m_back;
};

// A finish page with its closing text and one check box; it adds no behaviour of its own.
class CPage8 : public CFinishPage {
public:
    explicit CPage8(CKestrelSheet& sheet)
        : CFinishPage(sheet, kFinished,
                      "That's it! Click finish to create your script. The script will be stored "
                      "in the current project directory, and although it will run straight "
                      "away, you may want to add some HTML to generate the appearance you "
                      "require.\n\nClick help for further info on editing and running your "
                      "script.",
                      "&Open script file for editing on exit from Kestrel") {}
};

}  // namespace

// The page pointers are not kept here; each page is handed the sheet in its constructor.
void AddSitePages(CKestrelSheet& sheet) {
    new CPage18(sheet);
    new CPage6(sheet);
    new CPage7(sheet);
    new CPage8(sheet);
}
