/*
 * A three-page wizard builds a connection string and returns it. The type page's nextId sends the
 * user to either the DSN page or the file page. The chosen page's validatePage builds the string
 * with the connection_string helpers and stores it on the wizard through SetConnectionString.
 * RunConnectionWizard shows the wizard modally and reads that string only when the dialog was
 * accepted. The catalog and prompts come in as interfaces, so tests can pass fakes. The
 * one-argument overload passes COdbcInfo and CQtWizardPrompts instead.
 */
#include "tolvane/datacon_wiz.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shared/connection_string.h"
#include "shared/odbc_info.h"
#include "shared/widgets/buddy_label.h"
#include "shared/widgets/driver_dlg.h"
#include "shared/widgets/radio_arrows.h"
#include "shared/widgets/ui_text.h"

namespace {

// The open-file dialog's filter: the database and spreadsheet files the wizard knows, or any.
constexpr char kDataFileFilter[] =
    "Microsoft data files (*.xls *.mdb *.db *.dbf *.dbc *.txt *.sqlite *.sqlite3);;All Files (*)";

// The object name is the id that tests look controls up by. With `secret` set, the text is masked
// as a password. The parent widget owns the edit.
QLineEdit* MakeEdit(QWidget* parent, const char* id, const char* tip, bool secret = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(id);
    edit->setToolTip(tip);
    if (secret) edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Keeps the catalog's order; each byte string goes through FromBytes.
QStringList FromNames(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names)
        list.push_back(FromBytes(name));
    return list;
}

}  // namespace

// The wizard keeps references to `catalog` and `prompts`, so both must outlive it.
// NoBackButtonOnStartPage is why the type page shows only Next.
CDataconWiz::CDataconWiz(QWidget* parent, IOdbcCatalog& catalog, IWizardPrompts& prompts)
    : QWizard(parent), m_catalog(catalog), m_prompts(prompts) {
    setObjectName("datacon");
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setPage(kTypePage, new CDataconDlg1(this));
    setPage(kDsnPage, new CDataconDlg2(this));
    setPage(kFilePage, new CDataconDlg3(this));
    setStartId(kTypePage);
    // As a property sheet does, the window carries the caption of the page it shows.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        // page() gives null for an id that has no page, so the title changes only when a real page
        // is shown.
        if (QWizardPage* shown = page(id)) setWindowTitle(shown->windowTitle());
    });
}

CDataconDlg1::CDataconDlg1(CDataconWiz* wizard)
    : QWizardPage(wizard), m_wizard(wizard), m_type(new QButtonGroup(this)) {
    // The numeric object names are ids that the tests find controls by; they are not display text.
    setObjectName("131");
    setWindowTitle("Choose Data Connection Type");
    auto* file = new QRadioButton("&Database/spreadsheet file", this);
    file->setObjectName("1000");
    file->setToolTip("Extract data from a database file");
    auto* dsn = new QRadioButton("&ODBC DSN", this);
    dsn->setObjectName("1001");
    dsn->setToolTip("Extract data from an ODBC DSN");
    // Choice() relies on these ids: 0 for file, 1 for DSN. Neither button starts checked, so
    // checkedId() is -1 until the user picks one.
    m_type->addButton(file, 0);
    m_type->addButton(dsn, 1);
    // Lets an arrow key check the button it moves to, even when none was checked before, as
    // ArrowKeysCheckTheType shows.
    CheckRadioOnArrowKeys(*m_type);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addWidget(dsn);
    layout->addStretch();
}

// Returns -1 while no button is checked.
int CDataconDlg1::Choice() const {
    return m_type->checkedId();
}

// Only the DSN id leads to the DSN page; anything else, -1 included, leads to the file page.
// validatePage stops -1 before the wizard moves.
int CDataconDlg1::nextId() const {
    return Choice() == 1 ? CDataconWiz::kDsnPage : CDataconWiz::kFilePage;
}

// Keeps the wizard on this page and reports the missing choice through the injected prompts.
bool CDataconDlg1::validatePage() {
    if (Choice() != -1) return true;
    m_wizard->Prompts().StopMessage(this, "You must select a data type");
    return false;
}

CDataconDlg2::CDataconDlg2(CDataconWiz* wizard)
    : QWizardPage(wizard),
      m_wizard(wizard),
      m_sources(new QListWidget(this)),
      m_user(MakeEdit(this, "1003", "Enter database user name (if any)")),
      m_password(MakeEdit(this, "1004", "Enter database password (if any)", true)) {
    setObjectName("132");
    setWindowTitle("Select ODBC DSN");
    m_sources->setObjectName("1002");
    m_sources->setToolTip("Select the ODBC DSN you wish to work with");
    // A double-click accepts the dialog directly. The double-click test still gets a connection
    // string, so the page is validated on the way.
    connect(m_sources, &QListWidget::itemDoubleClicked, wizard, &QWizard::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuddyLabel("ODBC data &sources", m_sources));
    layout->addWidget(m_sources);
    auto* login = new QFormLayout;
    login->addRow("&User name:", m_user);
    login->addRow("&Password:", m_password);
    layout->addLayout(login);
}

// Runs each time the page is entered going forward, so the list is cleared and read again;
// returning after Back shows a changed catalog. When listing fails, the list stays empty and
// validatePage later refuses.
void CDataconDlg2::initializePage() {
    m_sources->clear();
    IOdbcCatalog& catalog = m_wizard->Catalog();
    if (!catalog.ListDataSources()) {
        m_wizard->Prompts().StopMessage(this, FromBytes(catalog.Message()));
        return;
    }
    // Sorting ignores case, as the test shows: {"shop","Accounts","billing"} lists as Accounts,
    // billing, shop. Row 0 is made current so Finish works without a click.
    m_sources->addItems(SortedForList(FromNames(catalog.Names())));
    if (m_sources->count() > 0) m_sources->setCurrentRow(0);
}

bool CDataconDlg2::validatePage() {
    // A current item may be unselected, and an empty list has no current item; both cases are
    // refused.
    const QListWidgetItem* chosen = m_sources->currentItem();
    if (chosen == nullptr || !chosen->isSelected()) {
        m_wizard->Prompts().StopMessage(this, "You must select a ODBC DSN.");
        return false;
    }
    // The tests show that an empty user is left out ("DSN=shop;PWD=pw") and that a password
    // holding ';' is braced ("PWD={p;w}").
    m_wizard->SetConnectionString(DsnConnectionString(
        ToBytes(chosen->text()), ToBytes(m_user->text()), ToBytes(m_password->text())));
    return true;
}

CDataconDlg3::CDataconDlg3(CDataconWiz* wizard)
    : QWizardPage(wizard),
      m_wizard(wizard),
      m_path(MakeEdit(this, "1003", "Path to your database or spreadsheet file")),
      m_user(MakeEdit(this, "1004", "Database user name (if any)")),
      m_password(MakeEdit(this, "1005", "Database password (if any)", true)),
      m_manualDriver(new QCheckBox("Select ODBC driver &manually", this)) {
    setObjectName("133");
    setWindowTitle("Select Database File");
    m_manualDriver->setObjectName("1007");
    m_manualDriver->setToolTip("Check to select ODBC driver from a list");
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("1006");
    browse->setToolTip("Browse for file");
    connect(browse, &QPushButton::clicked, this, &CDataconDlg3::Browse);
    // The browse button stands right of the path, before the fields below it.
    setTabOrder(m_path, browse);

    auto* file = new QHBoxLayout;
    file->addWidget(m_path, 1);
    file->addWidget(browse);
    auto* form = new QFormLayout(this);
    form->addRow(BuddyLabel("&Database file:", m_path), file);
    form->addRow("&User name:", m_user);
    form->addRow("&Password:", m_password);
    form->addRow(m_manualDriver);
}

void CDataconDlg3::Browse() {
    // An empty optional means the dialog was cancelled, and the typed path is kept.
    if (const std::optional<QString> path = m_wizard->Prompts().OpenFile(this, kDataFileFilter)) {
        m_path->setText(*path);
    }
}

// Lists the installed drivers and lets the user pick one. It returns nullopt both when listing
// fails (after showing the catalog's message) and when the user cancels, so the caller stays on
// the page in either case.
std::optional<std::string> CDataconDlg3::ChooseDriverPart() {
    IOdbcCatalog& catalog = m_wizard->Catalog();
    if (!catalog.ListDrivers()) {
        m_wizard->Prompts().StopMessage(this, FromBytes(catalog.Message()));
        return std::nullopt;
    }
    const std::optional<QString> driver =
        m_wizard->Prompts().ChooseDriver(this, FromNames(catalog.Names()));
    if (!driver) return std::nullopt;
    return DriverPart(ToBytes(*driver));
}

// An empty path is refused first. Then the driver comes from the file itself, unless 1007 is
// checked. For example, "shop.mdb" with an Access driver in the catalog gives "Driver={Microsoft
// Access Driver (*.mdb)}" without any dialog.
bool CDataconDlg3::validatePage() {
    const std::string path = ToBytes(m_path->text());
    if (path.empty()) {
        m_wizard->Prompts().StopMessage(this, "You must enter the path to the database file.");
        return false;
    }
    std::string driverPart =
        m_manualDriver->isChecked() ? std::string() : DriverPartForFile(path, m_wizard->Catalog());
    // An empty part means no driver could be matched, or the manual box forced the choice, so the
    // driver dialog decides.
    if (driverPart.empty()) {
        std::optional<std::string> chosen = ChooseDriverPart();
        if (!chosen) return false;
        driverPart = std::move(*chosen);
    }
    m_wizard->SetConnectionString(FileConnectionString(path, driverPart, ToBytes(m_user->text()),
                                                       ToBytes(m_password->text())));
    return true;
}

// The wizard lives on the stack for the length of the modal exec. Cancel or close gives nullopt
// rather than an empty string.
std::optional<std::string> RunConnectionWizard(QWidget* parent, IOdbcCatalog& catalog,
                                               IWizardPrompts& prompts) {
    CDataconWiz wizard(parent, catalog, prompts);
    if (wizard.exec() != QDialog::Accepted) return std::nullopt;
    return wizard.ConnectionString();
}

// Uses the real ODBC catalog and Qt dialogs; the three-argument overload is the one tests drive
// with fakes.
std::optional<std::string> RunConnectionWizard(QWidget* parent) {
    COdbcInfo catalog;
    CQtWizardPrompts prompts("Tolvane", kEditorDriverDialog);
    return RunConnectionWizard(parent, catalog, prompts);
}
