/*
 * Dialogs and entry functions for inserting data statements into a script. Each Insert or Pick
 * function builds its dialog from the statements collected from the script and calls Prepare.
 * Prepare preselects the view's remembered connection and recordset, reports a missing statement,
 * and fills the list. Only then does the function run exec and turn the accepted choice into text.
 * The dialogs write every choice back into the shared DataMemory, so the next dialog of the same
 * view opens on it. The table or field list is refilled from the catalog each time the user
 * activates a connection or recordset.
 */
#include "tolvane/insert_data_dlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shared/widgets/buddy_label.h"
#include "shared/widgets/ui_text.h"
#include "tolvane/datacon_wiz.h"
#include "tolvane/insert_statements.h"

namespace {

// Shared by the Insert Recordset and Insert Database Data dialogs, whose connection combos both
// have id 1008.
constexpr char kDatasourceTip[] = "Select the data connection you wish your data to come from";

}  // namespace

// The connection combo holds every &datasource statement of the script, sorted; the table list
// stays empty until Prepare or a user choice fills it.
CRecordsetDlg::CRecordsetDlg(QWidget* parent, const InsertContext& ctx, InsertServices& services)
    : QDialog(parent),
      m_services(services),
      m_datasource(MakeCombo(this, "1008", kDatasourceTip)),
      m_tables(MakeList(this, "1002",
                        "Select the database table/query that contains the data you want")),
      m_function(new QButtonGroup(this)) {
    // The object name is how the command table and the tests find this dialog.
    setObjectName("142");
    setWindowTitle("Insert Recordset");
    AddEntries(m_datasource, SortedTexts(Collect(ctx, "&datasource")));
    // "&&" shows a literal ampersand and the next "&" marks the access key, so the button reads
    // "&getdata" with g as its key.
    auto* getdata = MakeRadio(this, "1000", "&&&getdata", "Build a getdata recordset");
    auto* sql = MakeRadio(this, "1001", "&&&sql", "Build an sql recordset");
    // The button ids are what Function reads: 1 means sql, anything else getdata.
    m_function->addButton(getdata, 0);
    m_function->addButton(sql, 1);
    getdata->setChecked(true);
    // activated fires only on a user's choice, not on Preselect's, which is why Prepare calls
    // FillTableList itself.
    connect(m_datasource, &QComboBox::activated, this, &CRecordsetDlg::FillTableList);
    connect(m_tables, &QListWidget::itemDoubleClicked, this, &CRecordsetDlg::Ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuddyLabel("Data &connection:", m_datasource));
    layout->addWidget(m_datasource);
    layout->addWidget(BuddyLabel("&Table or query:", m_tables));
    layout->addWidget(m_tables);
    auto* functions = new QGroupBox("Recordset function", this);
    auto* row = new QHBoxLayout(functions);
    row->addWidget(getdata);
    row->addWidget(sql);
    layout->addWidget(functions);
    layout->addWidget(OkCancel(this, [this] { Ok(); }));
}

// Must run before exec: false means the message is already shown and the caller skips the dialog.
// An empty current text after Preselect means the script has no connection statement.
bool CRecordsetDlg::Prepare() {
    Preselect(m_datasource, m_services.memory.lastDatasource);
    if (m_datasource->currentText().isEmpty()) {
        m_services.prompts.PlainMessage(parentWidget(), kNeedConnection);
        return false;
    }
    FillTableList();
    return true;
}

// With no button checked, checkedId is -1, which also gives getdata.
RecordsetFunction CRecordsetDlg::Function() const {
    return m_function->checkedId() == 1 ? RecordsetFunction::kSql : RecordsetFunction::kGetdata;
}

// The chosen statement is remembered even when listing fails, and the list is cleared first, so a
// failed listing leaves it empty and Ok then rejects. The catalog gets only the text between the
// statement's quotes.
void CRecordsetDlg::FillTableList() {
    const std::string statement = ToBytes(m_datasource->currentText());
    m_services.memory.lastDatasource = statement;
    m_tables->clear();
    IOdbcCatalog& catalog = m_services.catalog;
    if (!catalog.ListTables(TextBetweenQuotes(statement))) {
        m_services.prompts.StopMessage(this, FromBytes(catalog.Message()));
        return;
    }
    // Kept for Ok, so the table name is quoted the way the driver that listed it quotes names.
    m_strQuote = catalog.IdentifierQuote();
    FillSortedList(m_tables, catalog.Names());
}

void CRecordsetDlg::Ok() {
    const QListWidgetItem* chosen = m_tables->currentItem();
    // Without a table the statement would be one the script engine refuses: nothing to insert.
    if (chosen == nullptr) {
        reject();
        return;
    }
    // With the SQLite driver's double quote, Items becomes "Items" inside the statement, as the
    // test expects.
    m_strTable = TableForQuery(ToBytes(chosen->text()), m_strQuote);
    accept();
}

// offerFormat is false when only a field reference is wanted (PickDatabaseField), which leaves the
// Format button disabled.
CInsertDataDlg::CInsertDataDlg(QWidget* parent, const InsertContext& ctx, InsertServices& services,
                               bool offerFormat)
    : QDialog(parent),
      m_services(services),
      m_datasource(MakeCombo(this, "1008", kDatasourceTip)),
      m_recordset(
          MakeCombo(this, "1009", "Select the Quarn recordset that contains the data you want")),
      m_fields(MakeList(this, "1002", "Select the database field that contains the data you want")),
      m_index(MakeSpinEdit(this, "1012", "1004",
                           "Select the index to the recordset above from current point in script",
                           -100, 100)),
      m_inRecordset(new QCheckBox("Data used in c&urrent recordset", this)),
      m_formatButton(
          MakeButton(this, "1006", "&Format...", "Apply data formatting to the database data")) {
    setObjectName("143");
    setWindowTitle("Insert Database Data");
    AddEntries(m_datasource, SortedTexts(Collect(ctx, "&datasource")));
    // getdata statements come first, then sql ones, but SortedTexts orders the combo over both
    // kinds together.
    std::vector<std::string> recordsets = Collect(ctx, "&getdata");
    for (std::string& statement : Collect(ctx, "&sql"))
        recordsets.push_back(std::move(statement));
    AddEntries(m_recordset, SortedTexts(recordsets));
    // The index (range -100 to 100) only matters for data outside the current recordset, so it
    // starts at -1 and stays disabled while the check box is set.
    m_index->setValue(-1);
    m_index->setEnabled(false);
    m_inRecordset->setObjectName("1007");
    m_inRecordset->setToolTip("Clear if data is not within the scope of the above recordset");
    m_inRecordset->setChecked(true);
    m_formatButton->setEnabled(offerFormat);
    connect(m_datasource, &QComboBox::activated, this, &CInsertDataDlg::FillFieldList);
    connect(m_recordset, &QComboBox::activated, this, &CInsertDataDlg::FillFieldList);
    connect(m_inRecordset, &QCheckBox::toggled, this,
            [this](bool inScope) { m_index->setEnabled(!inScope); });
    // The format dialog opens on the current format; only an accepted dialog changes m_format, so
    // Cancel keeps the earlier choice.
    connect(m_formatButton, &QPushButton::clicked, this, [this] {
        CDataFormatDlg format(this, m_format);
        if (format.exec() == QDialog::Accepted) m_format = format.Format();
    });
    connect(m_fields, &QListWidget::itemDoubleClicked, this, &CInsertDataDlg::Ok);

    auto* form = new QFormLayout;
    form->addRow("Data &connection:", m_datasource);
    form->addRow("&Recordset:", m_recordset);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(BuddyLabel("&Database field:", m_fields));
    layout->addWidget(m_fields);
    auto* index = new QHBoxLayout;
    index->addWidget(m_inRecordset);
    index->addStretch();
    index->addWidget(BuddyLabel("&Index:", m_index));
    index->addWidget(m_index);
    layout->addLayout(index);
    // The index, made before the check box, stands right of it.
    setTabOrder(m_inRecordset, m_index);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_formatButton);
    bottom->addStretch();
    bottom->addWidget(OkCancel(this, [this] { Ok(); }));
    layout->addLayout(bottom);
}

// The connection is checked before the recordset, so a script with neither reports only the
// missing connection.
bool CInsertDataDlg::Prepare() {
    Preselect(m_datasource, m_services.memory.lastDatasource);
    Preselect(m_recordset, m_services.memory.lastRecordset);
    if (m_datasource->currentText().isEmpty()) {
        m_services.prompts.PlainMessage(parentWidget(), kNeedConnection);
        return false;
    }
    if (m_recordset->currentText().isEmpty()) {
        m_services.prompts.PlainMessage(parentWidget(), kNeedRecordset);
        return false;
    }
    FillFieldList();
    return true;
}

// Both current texts go into memory on every fill, Prepare's included, so opening the dialog and
// then cancelling still remembers the preselected pair.
void CInsertDataDlg::FillFieldList() {
    DataMemory& memory = m_services.memory;
    memory.lastDatasource = ToBytes(m_datasource->currentText());
    memory.lastRecordset = ToBytes(m_recordset->currentText());
    FillRecordsetFields(m_fields, memory, m_services.catalog, m_services.prompts, this);
}

// No chosen field rejects the dialog, so the caller inserts nothing.
void CInsertDataDlg::Ok() {
    const QListWidgetItem* chosen = m_fields->currentItem();
    if (chosen == nullptr) {
        reject();
        return;
    }
    m_strField = ToBytes(chosen->text());
    accept();
}

// The field name, whether it lies in the current recordset and the index together make the
// reference text; the index is read even while it is disabled.
std::string CInsertDataDlg::Reference() const {
    return FieldReference(m_strField, m_inRecordset->isChecked(), m_index->value());
}

// The buttons get ids 0 to 4 in table order, and the given format is cast to one of those ids, so
// DataFormat values must follow that order; Format casts back the same way.
CDataFormatDlg::CDataFormatDlg(QWidget* parent, DataFormat format)
    : QDialog(parent), m_choice(new QButtonGroup(this)) {
    setObjectName("167");
    setWindowTitle("Data format");
    const struct {
        const char* id;
        const char* text;
        const char* tip;
    } choices[] = {
        {"1000", "&No format", "No format code added"},
        {"1001", "Format as &date", "Add code to format data as date"},
        {"1020", "Format as &time", "Add code to format data as time"},
        {"1016", "Format as &currency", "Add code to format data as currency"},
        {"1017", "Format as MS Access &hyperlink",
         "Add code to format data as MS Access hyperlink"},
    };
    auto* layout = new QVBoxLayout(this);
    int index = 0;
    for (const auto& choice : choices) {
        auto* radio = MakeRadio(this, choice.id, choice.text, choice.tip);
        m_choice->addButton(radio, index++);
        layout->addWidget(radio);
    }
    m_choice->button(static_cast<int>(format))->setChecked(true);
    layout->addWidget(OkCancel(this, [this] { accept(); }));
}

DataFormat CDataFormatDlg::Format() const {
    return static_cast<DataFormat>(m_choice->checkedId());
}

// The wizard yields a connection string, or nothing when it was cancelled, in which case nothing
// is inserted.
std::optional<InsertResult> InsertDataSource(QWidget* parent, const InsertContext& ctx,
                                             InsertServices& services) {
    const std::optional<std::string> connection =
        RunConnectionWizard(parent, services.catalog, services.prompts);
    if (!connection) return std::nullopt;
    return DataSourceText(*connection, ctx);
}

// The statement is remembered only after an accepted dialog, so a later Insert Database Data
// preselects the recordset just inserted.
std::optional<InsertResult> InsertRecordset(QWidget* parent, const InsertContext& ctx,
                                            InsertServices& services) {
    CRecordsetDlg dialog(parent, ctx, services);
    if (!dialog.Prepare() || dialog.exec() != QDialog::Accepted) return std::nullopt;
    const std::string statement = RecordsetStatement(dialog.Function(), dialog.Table());
    services.memory.lastRecordset = statement;
    return RecordsetBlock(statement, ctx);
}

// Here the Format button is offered, and the chosen format shapes the inserted text.
std::optional<InsertResult> InsertDatabaseData(QWidget* parent, const InsertContext& ctx,
                                               InsertServices& services) {
    CInsertDataDlg dialog(parent, ctx, services, true);
    if (!dialog.Prepare() || dialog.exec() != QDialog::Accepted) return std::nullopt;
    return DatabaseDataText(dialog.Reference(), dialog.Format(), ctx);
}

// Returns only the bare reference, for dialogs that insert a field into their own text.
std::optional<std::string> PickDatabaseField(QWidget* parent, const InsertContext& ctx,
                                             InsertServices& services) {
    CInsertDataDlg dialog(parent, ctx, services, false);
    if (!dialog.Prepare() || dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Reference();
}
