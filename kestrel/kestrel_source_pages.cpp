// The wizard's data-source step: a DSN or a database file, and the connection string built from
// either.
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_page_groups.h"
#include "kestrel/kestrel_page_kinds.h"
#include "kestrel/page_flow.h"
#include "shared/connection_string.h"
#include "shared/odbc_catalog.h"
#include "shared/widgets/driver_dlg.h"
#include "shared/widgets/radio_arrows.h"
#include "shared/widgets/ui_text.h"
#include "shared/widgets/wizard_prompts.h"

using namespace kestrel_page;

namespace {

// A Qt file-dialog filter: two entries separated by ";;", the second matching any file.
constexpr const char* kDataFileFilter =
    "Microsoft data files (*.xls *.mdb *.db *.dbf *.dbc *.txt *.sqlite *.sqlite3);;All Files (*)";

// 145: DSN or file; a click stores it at once.
class CPage15 : public CKestrelPage {
public:
    // A click stores the type at once: 2 for a file, 1 for a DSN. The choice is therefore kept
    // even when the user leaves by Back. The button group makes the two radios exclusive.
    explicit CPage15(CKestrelSheet& sheet)
        : CKestrelPage(sheet, kSourceType, "Select datasource type",
                       "Quarn can work with data from an ODBC Data Source Name (DSN) or directly "
                       "with your database/spreadsheet file.") {
        QRadioButton* file = AddRadio(1013, "&Database/Spreadsheet file");
        QRadioButton* dsn = AddRadio(1012, "&ODBC DSN");
        connect(file, &QRadioButton::clicked, this, [this] { App().m_nSourceType = 2; });
        connect(dsn, &QRadioButton::clicked, this, [this] { App().m_nSourceType = 1; });
        auto* group = new QButtonGroup(this);
        group->addButton(file);
        group->addButton(dsn);
        CheckRadioOnArrowKeys(*group);
    }
    // Passes whenever the stored type is not 0. Refuse is called only when it is 0, and its result
    // then becomes the page's.
    bool validatePage() override {
        return App().m_nSourceType != 0 || Refuse("Please select a datasource type.");
    }
};

// 146: the database file; Next builds the connection string.
class CPage16 : public CKestrelPage {
public:
    // The line edit and browse button sit in one row above the logon fields.
    explicit CPage16(CKestrelSheet& sheet)
        : CKestrelPage(sheet, kSourceFile, "Enter datasource file path",
                       "Enter the full path to your database/spreadsheet file, along with logon "
                       "name and password. (If required)") {
        // The browse button stands beside the path it fills.
        auto* row = new QHBoxLayout;
        m_path = new QLineEdit(this);
        m_path->setObjectName("1000");
        auto* browse = new QPushButton("...", this);
        browse->setObjectName("1004");
        row->addWidget(m_path);
        row->addWidget(browse);
        Controls()->addLayout(row);
        // A cancelled dialog gives no path and leaves the text as it was.
        connect(browse, &QPushButton::clicked, this, [this] {
            if (const std::optional<QString> path = Prompts().OpenFile(this, kDataFileFilter))
                m_path->setText(*path);
        });
        m_login = AddEdit(1017, "&Logon name");
        m_password = AddEdit(1018, "&Password");
        // The password is hidden as it is typed.
        m_password->setEchoMode(QLineEdit::Password);
        m_manual = AddCheck(1019, "Select ODBC driver &manually");
    }
    // An empty path is refused before any catalog is made. The driver is worked out from the file
    // unless manual choice is checked. If that gives nothing, or manual is checked, the user picks
    // one, and a cancelled pick keeps the page open with no message. m_strConnect is replaced only
    // when the page passes.
    bool validatePage() override {
        const std::string path = ToBytes(m_path->text());
        if (path.empty()) return Refuse("You cannot continue without selecting a file.");
        std::string driver =
            m_manual->isChecked() ? std::string() : DriverPartForFile(path, *Catalog());
        if (driver.empty()) {
            const std::optional<QString> chosen = ChooseDriver();
            if (!chosen) return false;
            driver = DriverPart(ToBytes(*chosen));
        }
        App().m_strConnect = FileConnectionString(path, driver, ToBytes(m_login->text()),
                                                  ToBytes(m_password->text()));
        return true;
    }

private:
    // When the drivers cannot be listed, the catalog's message is shown and the dialog still
    // opens, with an empty list.
    std::optional<QString> ChooseDriver() {
        std::unique_ptr<IOdbcCatalog> catalog = Catalog();
        QStringList drivers;
        if (catalog->ListDrivers()) {
            for (const std::string& name : catalog->Names())
                drivers << FromBytes(name);
        } else {
            Refuse(FromBytes(catalog->Message()));
        }
        return Prompts().ChooseDriver(this, SortedForList(drivers));
    }

    QLineEdit* m_path;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QCheckBox* m_manual;
};

// 132: an ODBC data source; Next builds the connection string.
class CPage4 : public CListPage {
public:
    explicit CPage4(CKestrelSheet& sheet)
        : CListPage(sheet, kDsn, "Select ODBC DSN",
                    "Select the ODBC DSN which you would like Quarn to work with. A Secure "
                    "database will also need user and password information.") {
        m_logon = AddEdit(1000, "&Logon name");
        m_password = AddEdit(1017, "&Password");
    }
    // Choice gives nothing when no DSN is selected, and the page then refuses. Otherwise the logon
    // and password go into the connection string as typed, empty ones included.
    bool validatePage() override {
        const std::optional<std::string> dsn = Choice();
        if (!dsn)
            return Refuse(
                "You must select an ODBC DSN. If none are displayed, you will need to "
                "define one. See Quarn help for more information on setting up ODBC.");
        App().m_strConnect =
            DsnConnectionString(*dsn, ToBytes(m_logon->text()), ToBytes(m_password->text()));
        return true;
    }

protected:
    // The DSNs are listed afresh on every visit. When listing fails, the message is shown and Show
    // still receives whatever Names holds.
    void OnSetActive() override {
        std::unique_ptr<IOdbcCatalog> catalog = Catalog();
        if (!catalog->ListDataSources()) Refuse(FromBytes(catalog->Message()));
        Show(catalog->Names());
    }

private:
    QLineEdit* m_logon;
    QLineEdit* m_password;
};

}  // namespace

void AddSourcePages(CKestrelSheet& sheet) {
    new CPage15(sheet);
    new CPage16(sheet);
    new CPage4(sheet);
}
