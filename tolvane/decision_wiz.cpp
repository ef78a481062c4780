/*
 * A wizard gathers a DecisionAnswers record for an if-style test and turns it into text. Page 1
 * picks the data source and test type; its nextId goes to page 4 for a user variable or page 2 for
 * a database field. Those pages store sourceName. The test pages 3 and 5 share CIfTestPage and
 * store the value, choice and case flag. TestPageId maps the chosen test to its page. Every page
 * writes into the wizard's MutableAnswers only in validatePage, so RunDataDecisionWizard reads the
 * answers only after the dialog is accepted and passes them to DataDecisionText.
 */
#include "tolvane/decision_wiz.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shared/widgets/buddy_label.h"
#include "shared/widgets/ui_text.h"
#include "tolvane/insert_dialog_kit.h"
#include "tolvane/insert_statements.h"

namespace {

// Shown as a plain message, not a stop message, when either group on page 1 has nothing checked.
constexpr char kNoChoice[] = "You must select a data source and a data type";
// An empty field list (the catalog failed) keeps the page open rather than testing no field.
constexpr char kNoField[] = "You must select a database field.";

// `value` is the id checkedId() returns for this button; a null `tip` becomes an empty tooltip.
QRadioButton* AddRadio(QWidget* parent, QButtonGroup* group, int value, const char* id,
                       const char* text, const char* tip = nullptr) {
    QRadioButton* radio = MakeRadio(parent, id, text, tip != nullptr ? tip : "");
    group->addButton(radio, value);
    return radio;
}

}  // namespace

// The context is moved into the wizard, `services` is copied, and `pickers` is held by reference,
// so it must outlive the wizard.
CIfWiz::CIfWiz(QWidget* parent, InsertContext ctx, InsertServices services, IInsertPickers& pickers)
    : QWizard(parent), m_ctx(std::move(ctx)), m_services(services), m_pickers(pickers) {
    setObjectName("decision");
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setPage(kPage1, new CIfDlg1(this));
    setPage(kPage2, new CIfDlg2(this));
    setPage(kPage3, new CIfDlg3(this));
    setPage(kPage4, new CIfDlg4(this));
    setPage(kPage5, new CIfDlg5(this));
    setStartId(kPage1);
    // As a property sheet does, the window carries the caption of the page it shows.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (QWizardPage* shown = page(id)) setWindowTitle(shown->windowTitle());
    });
}

// A numeric test leads to kPage5 and a text test to kPage3. Any other value, including the logical
// test or none, gives -1, which QWizard takes as no next page.
int CIfWiz::TestPageId() const {
    switch (m_answers.test) {
        case DecisionAnswers::kNumeric:
            return kPage5;
        case DecisionAnswers::kText:
            return kPage3;
        default:
            return -1;
    }
}

CIfDlg1::CIfDlg1(CIfWiz* wizard)
    : QWizardPage(wizard),
      m_wizard(wizard),
      m_source(new QButtonGroup(this)),
      m_test(new QButtonGroup(this)) {
    setObjectName("162");
    setWindowTitle("Insert Data Decision");
    auto* sourceBox = new QGroupBox("Data Source", this);
    auto* sources = new QVBoxLayout(sourceBox);
    // Source ids are 0 for a database field and 1 for a user variable; nextId compares the checked
    // one with DecisionAnswers::kVariable.
    sources->addWidget(AddRadio(sourceBox, m_source, 0, "1000", "&Database field",
                                "Test data from a database field"));
    sources->addWidget(AddRadio(sourceBox, m_source, 1, "1001", "&User-defined variable",
                                "Test data from a User variable"));
    auto* testBox = new QGroupBox("Test Type", this);
    auto* tests = new QVBoxLayout(testBox);
    // Test ids 0, 1 and 2 go unchanged into answers.test, which TestPageId reads.
    tests->addWidget(
        AddRadio(testBox, m_test, 0, "1020", "&Logical (Yes/No) value", "Boolean test"));
    tests->addWidget(
        AddRadio(testBox, m_test, 1, "1016", "Nu&meric value", "Test value against a number"));
    tests->addWidget(
        AddRadio(testBox, m_test, 2, "1017", "&Text value", "Test value against a text string"));
    // Made after the radio buttons, so that Tab reaches it after them, as it stands below them.
    m_else = new QCheckBox("Include &&&else function", this);
    m_else->setObjectName("1007");
    m_else->setToolTip("Include code for handling \"test not true\"");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sourceBox);
    layout->addWidget(testBox);
    layout->addWidget(m_else);
    layout->addStretch();
}

int CIfDlg1::nextId() const {
    // Any value but the variable id, even -1 before validation, points to the field page.
    return m_source->checkedId() == DecisionAnswers::kVariable ? CIfWiz::kPage4 : CIfWiz::kPage2;
}

bool CIfDlg1::validatePage() {
    // Both groups need a checked button; the else box is optional and is stored as it stands.
    if (m_source->checkedId() < 0 || m_test->checkedId() < 0) {
        m_wizard->Prompts().PlainMessage(this, kNoChoice);
        return false;
    }
    DecisionAnswers& answers = m_wizard->MutableAnswers();
    answers.source = m_source->checkedId();
    answers.test = m_test->checkedId();
    answers.includeElse = m_else->isChecked();
    return true;
}

CIfDlg2::CIfDlg2(CIfWiz* wizard)
    : QWizardPage(wizard),
      m_wizard(wizard),
      m_datasources(
          MakeCombo(this, "1008", "Select the data connection you wish your data to come from")),
      m_recordsets(
          MakeCombo(this, "1009", "Select the Quarn recordset that contains the data you want")),
      m_fields(MakeList(this, "1002", "Select the database field that contains the data you want")),
      m_current(new QCheckBox("Data will be placed &within the current recordset", this)),
      m_index(MakeSpinEdit(this, "1021", "1003",
                           "Select the index to the recordset above from current point in script",
                           -100, 100)) {
    setObjectName("163");
    setWindowTitle("Select Test Field");
    m_current->setObjectName("1007");
    m_current->setToolTip("Clear if data is not within the scope of the above recordset");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuddyLabel("Data &connection", m_datasources));
    layout->addWidget(m_datasources);
    layout->addWidget(BuddyLabel("&Recordset", m_recordsets));
    layout->addWidget(m_recordsets);
    layout->addWidget(BuddyLabel("&Database field", m_fields));
    layout->addWidget(m_fields, 1);
    layout->addWidget(m_current);
    auto* index = new QHBoxLayout;
    index->addWidget(BuddyLabel("Recordset &index:", m_index));
    index->addWidget(m_index);
    index->addStretch();
    layout->addLayout(index);

    // activated fires only on a user's choice, so the combos that initializePage fills do not
    // trigger this; it calls FillFieldList itself.
    connect(m_datasources, &QComboBox::activated, this, &CIfDlg2::FillFieldList);
    connect(m_recordsets, &QComboBox::activated, this, &CIfDlg2::FillFieldList);
    // The index applies only outside the current recordset, so it is enabled just while the box is
    // clear.
    connect(m_current, &QCheckBox::toggled, m_index,
            [this](bool current) { m_index->setEnabled(!current); });
}

// Every forward entry resets the scope to the current recordset, with index -1 and disabled. The
// combos preselect the last connection and recordset remembered on the wizard.
void CIfDlg2::initializePage() {
    const DataMemory& remembered = m_wizard->Remembered();
    FillCombo(m_datasources, Collect(m_wizard->Context(), "&datasource"),
              remembered.lastDatasource);
    FillCombo(m_recordsets, CollectRecordsets(m_wizard->Context()), remembered.lastRecordset);
    m_current->setChecked(true);
    m_index->setValue(-1);
    m_index->setEnabled(false);
    m_fields->clear();
    if (m_datasources->currentText().isEmpty() || m_recordsets->currentText().isEmpty()) {
        m_wizard->Prompts().PlainMessage(
            this, m_datasources->currentText().isEmpty() ? kNeedConnection : kNeedRecordset);
        CancelWizardLater(m_wizard);
        return;
    }
    FillFieldList();
}

// Stores the choices in the wizard's memory before listing fields, so later entries preselect
// them. The field list comes from FillRecordsetFields, which gets the prompts to report failures.
void CIfDlg2::FillFieldList() {
    DataMemory& remembered = m_wizard->Remembered();
    remembered.lastDatasource = ToBytes(m_datasources->currentText());
    remembered.lastRecordset = ToBytes(m_recordsets->currentText());
    FillRecordsetFields(m_fields, remembered, m_wizard->Catalog(), m_wizard->Prompts(), this);
}

bool CIfDlg2::validatePage() {
    const std::string field = SelectedText(m_fields);
    if (field.empty()) {
        m_wizard->Prompts().StopMessage(this, kNoField);
        return false;
    }
    DecisionAnswers& answers = m_wizard->MutableAnswers();
    answers.sourceName = field;
    answers.currentRecordset = m_current->isChecked();
    // The index is stored even while disabled; it then holds the -1 that initializePage set.
    answers.index = m_index->value();
    return true;
}

// Builds the part the two test pages share: the value edit with Database and User variable insert
// buttons, and a radio group. Each subclass constructor then adds its choices with AddChoices and
// may append more widgets to the same vertical layout.
CIfTestPage::CIfTestPage(CIfWiz* wizard, const char* pageId, const char* caption,
                         const char* valueTip, const char* databaseTip, const char* variableId,
                         const char* variableTip)
    : QWizardPage(wizard),
      m_wizard(wizard),
      m_value(new QLineEdit(this)),
      m_choice(new QButtonGroup(this)) {
    setObjectName(pageId);
    setWindowTitle(caption);
    m_value->setObjectName("1003");
    m_value->setToolTip(valueTip);
    auto* database = MakeButton(this, "1006", "&Database", databaseTip);
    auto* variable = MakeButton(this, variableId, "&User variable", variableTip);
    // The pickers return an empty optional when nothing is picked; InsertReference then only
    // returns focus to the value.
    connect(database, &QPushButton::clicked, this,
            [this] { InsertReference(m_wizard->Pickers().PickDatabaseField(this)); });
    connect(variable, &QPushButton::clicked, this,
            [this] { InsertReference(m_wizard->Pickers().PickUserVariable(this)); });

    auto* layout = new QVBoxLayout(this);
    auto* value = new QHBoxLayout;
    value->addWidget(m_value, 1);
    value->addWidget(database);
    value->addWidget(variable);
    layout->addLayout(value);
}

// Choices are numbered from 0 in array order, and that number becomes answers.testChoice. layout()
// is the QVBoxLayout made in the base constructor, so the cast holds, and the group lands below
// the value row.
void CIfTestPage::AddChoices(std::span<const Choice> choices, QWidget* group) {
    auto* radios = new QVBoxLayout(group);
    int value = 0;
    for (const Choice& choice : choices)
        radios->addWidget(AddRadio(group, m_choice, value++, choice.id, choice.text));
    static_cast<QVBoxLayout*>(layout())->addWidget(group);
}

void CIfTestPage::InsertReference(const std::optional<std::string>& reference) {
    // insert() puts the reference at the cursor and replaces any selected text, so a reference can
    // go in the middle of a phrase.
    if (reference) m_value->insert(FromBytes(*reference));
    m_value->setFocus();
}

void CIfTestPage::initializePage() {
    // Each entry checks choice 0. This needs AddChoices to have added at least one button, or
    // button(0) would be null.
    m_choice->button(0)->setChecked(true);
}

// Never refuses; an empty value is accepted. Page 5 has no case box, so caseSensitive is false
// there.
bool CIfTestPage::validatePage() {
    DecisionAnswers& answers = m_wizard->MutableAnswers();
    answers.testValue = ToBytes(m_value->text());
    answers.testChoice = m_choice->checkedId();
    answers.caseSensitive = m_caseSensitive != nullptr && m_caseSensitive->isChecked();
    return true;
}

CIfDlg3::CIfDlg3(CIfWiz* wizard)
    : CIfTestPage(wizard, "164", "Test Data",
                  "Word or phrase that you wish to compare your data against",
                  "Insert database data into your test phrase", "1023",
                  "Insert User variable into your test phrase") {
    // The order sets testChoice: "same" is 0, and "does not contain" is 5.
    static constexpr Choice kChoices[] = {
        {"1016", "Is the &same as this word/phrase"},
        {"1017", "Is d&ifferent to this word/phrase"},
        {"1018", "Is &contained somewhere in this word/phrase"},
        {"1019", "C&ontains this word/phrase somewhere"},
        {"1000", "Is no&t contained somewhere in this word/phrase"},
        {"1001", "Does not cont&ain this word/phrase somewhere"},
    };
    // The case box is added after the choices group, so it sits below it and Tab reaches it last.
    AddChoices(kChoices, new QGroupBox("Test", this));
    m_caseSensitive = new QCheckBox("Cas&e sensitive", this);
    m_caseSensitive->setObjectName("1013");
    m_caseSensitive->setToolTip("Comparison is case-sensitive");
    static_cast<QVBoxLayout*>(layout())->addWidget(m_caseSensitive);
}

CIfDlg5::CIfDlg5(CIfWiz* wizard)
    : CIfTestPage(wizard, "166", "Test Data",
                  "Number or expression that you wish to compare your data against",
                  "Insert database variable into expression", "1024",
                  "Insert User variable into expression") {
    // Laid out two per line, but numbered in reading order: Equals is 0 and "Larger than or equal"
    // is 5.
    static constexpr Choice kChoices[] = {
        {"1000", "&Equals"},      {"1001", "Does no&t equal"},
        {"1020", "&Less than"},   {"1016", "Less than &or equal"},
        {"1017", "Lar&ger than"}, {"1018", "Larger than o&r equal"},
    };
    AddChoices(kChoices, new QGroupBox("Test", this));
}

CIfDlg4::CIfDlg4(CIfWiz* wizard)
    : QWizardPage(wizard), m_wizard(wizard), m_variables(MakeList(this, "1002", "")) {
    setObjectName("165");
    setWindowTitle("Select Test Variable");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuddyLabel("&User variables", m_variables));
    layout->addWidget(m_variables);
}

// The list is filled from the context's "&defvar" entries. With none, the user is told and the
// wizard is ended rather than left on an empty list.
void CIfDlg4::initializePage() {
    m_variables->clear();
    const std::vector<std::string> entries =
        VariableEntries(Collect(m_wizard->Context(), "&defvar"));
    if (entries.empty()) {
        m_wizard->Prompts().PlainMessage(this, kNeedVariable);
        CancelWizardLater(m_wizard);
        return;
    }
    FillSortedList(m_variables, entries);
}

// Fewer than two characters, including no selection, keeps the page without any message. Otherwise
// the first and last characters are dropped, so an entry "(total)" stores "total".
bool CIfDlg4::validatePage() {
    const std::string entry = SelectedText(m_variables);
    if (entry.size() < 2) return false;
    m_wizard->MutableAnswers().sourceName = entry.substr(1, entry.size() - 2);
    return true;
}

// The context is copied into the wizard and also passed to DataDecisionText after the wizard
// closes; Cancel gives nullopt.
std::optional<InsertResult> RunDataDecisionWizard(QWidget* parent, const InsertContext& ctx,
                                                  InsertServices services,
                                                  IInsertPickers& pickers) {
    CIfWiz wizard(parent, ctx, services, pickers);
    if (wizard.exec() != QDialog::Accepted) return std::nullopt;
    return DataDecisionText(wizard.Answers(), ctx);
}
