/*
 * Builds the modal dialogs behind the insert commands for user variables, data assignment,
 * subroutines, gosubs, HTML pages and e-mail, and the free functions that run them. Each Insert
 * function creates its dialog on the stack and runs exec. Only when the dialog is Accepted does it
 * read the dialog's getters and hand them to a text builder that returns the InsertResult; Cancel
 * yields nullopt. Dialogs with a Prepare step are checked before exec, so an empty variable list
 * is reported instead of an empty dialog being shown. ProcessHtmlSelection needs no dialog: it
 * replaces the selection first and then shows a report.
 */
#include "tolvane/insert_other_dlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shared/widgets/buddy_label.h"
#include "shared/widgets/ui_text.h"
#include "tolvane/insert_pickers.h"
#include "tolvane/insert_statements.h"
#include "tolvane/insert_var_dlg.h"

namespace {

// Shown when OK is pressed in the HTML page dialog with an empty file name; the dialog then stays
// open.
constexpr char kNoPageName[] = "You must enter a file name for the HTML page.";
// Shown by InsertGosub when the script has no &defsub entries, before any dialog is built.
constexpr char kNoSubroutine[] =
    "You need to include a subroutine in your script before you can add a gosub.";

// The Database and User Variable buttons: each replaces the selection of the edit `target()`
// gives with what its picker returns, and gives that edit the focus again.
QHBoxLayout* PickerButtons(QDialog* dialog, const InsertContext& ctx, InsertServices& services,
                           const char* databaseTip, const char* variableTip,
                           std::function<QLineEdit*()> target) {
    auto* database = MakeButton(dialog, "1006", "&Database", databaseTip);
    auto* variable = MakeButton(dialog, "1024", "&User Variable", variableTip);
    // `put` keeps the `target` callback, not an edit, so the edit is looked up at click time. The
    // e-mail dialog relies on this, because its target changes as focus moves. If the picker
    // returns nullopt (cancelled), nothing is inserted, but focus still goes back to the edit.
    const auto put = [target](const std::optional<std::string>& text) {
        QLineEdit* edit = target();
        if (text) edit->insert(FromBytes(*text));
        edit->setFocus();
    };
    // `ctx` and `services` are captured by reference, so they must outlive the dialog; the modal,
    // stack-held dialogs in the Insert functions guarantee this. A fresh CDialogPickers is built
    // on each click.
    QObject::connect(database, &QPushButton::clicked, dialog, [dialog, &ctx, &services, put] {
        put(CDialogPickers(ctx, services).PickDatabaseField(dialog));
    });
    QObject::connect(variable, &QPushButton::clicked, dialog, [dialog, &ctx, &services, put] {
        put(CDialogPickers(ctx, services).PickUserVariable(dialog));
    });
    auto* row = new QHBoxLayout;
    row->addWidget(database);
    row->addWidget(variable);
    row->addStretch();
    return row;
}

// A button's text as it shows: "&&" as "&", and without the access key's mark.
QString ShownText(const QString& label) {
    QString shown;
    for (qsizetype at = 0; at < label.size(); ++at) {
        // An '&' is skipped and the character after it is kept as is. So "&&" becomes "&", "/&i"
        // becomes "/i", and "&&&&" becomes "&&". A lone '&' at the very end has no next character,
        // so it is kept.
        if (label[at] == '&' && at + 1 < label.size()) ++at;
        shown += label[at];
    }
    return shown;
}

// A dialog of one edit and OK/Cancel.
void OneEditLayout(QDialog* dialog, const char* label, QLineEdit* edit) {
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(BuddyLabel(label, edit));
    layout->addWidget(edit);
    // OK accepts at once with no checks, so an empty name reaches the caller.
    layout->addWidget(OkCancel(dialog, [dialog] { dialog->accept(); }));
    FitCaption(dialog);
}

}  // namespace

CNewVariableDlg::CNewVariableDlg(QWidget* parent)
    : QDialog(parent),
      m_name(MakeLineEdit(this, "1003",
                          "Enter new variable name without the enclosing ?? characters")) {
    setObjectName("170");
    setWindowTitle("Define New Variable");
    OneEditLayout(this, "&Variable name:", m_name);
}

std::string CNewVariableDlg::Name() const {
    return ToBytes(m_name->text());
}

CDataAssignDlg::CDataAssignDlg(QWidget* parent, const InsertContext& ctx, InsertServices& services)
    : QDialog(parent),
      m_variables(
          MakeCombo(this, "1008", "Select the variable to which you wish to assign the result")),
      m_value(MakeLineEdit(this, "1003", "Enter text or arithmetic expression")),
      m_functions(MakeList(this, "1002", "Double-click a function to add to expression")),
      m_prompts(services.prompts) {
    setObjectName("171");
    setWindowTitle("Data Assign");
    // Choices come from the script's &defvar entries, sorted. If there are none, the combo stays
    // empty and Prepare reports it.
    m_variables->addItems(SortedTexts(VariableEntries(Collect(ctx, "&defvar"))));
    m_functions->addItems({"abs()", "acos()", "alog10()", "asin()", "atan()", "cos()", "exp()",
                           "int()", "ln()", "log10()", "sin()", "sqrt()", "tan()"});
    connect(m_functions, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_value->insert(item->text());
        // Function entries end in "()", so the cursor steps back one place and lands between the
        // parentheses, as in "abs(|)". The user can then type the argument straight away.
        m_value->cursorBackward(false);
        m_value->setFocus();
    });
    // Texts are button labels, where '&' marks an access key and "&&" shows as one '&'. That is
    // why "&&" is the bitwise operator and "&&&&" is the logical one.
    const struct {
        const char* id;
        const char* text;
    } operators[] = {
        {"1023", "+"},  {"1000", "-"},  {"1004", "*"},    {"1001", "/"},  {"1005", "/&i"},
        {"1007", "%"},  {"1018", "~"},  {"1016", "|"},    {"1015", "&&"}, {"1017", "!"},
        {"1010", "<"},  {"1009", ">"},  {"1011", ">="},   {"1012", "<="}, {"1013", "=="},
        {"1014", "!="}, {"1020", "||"}, {"1019", "&&&&"},
    };
    auto* pad = new QGridLayout;
    int at = 0;
    for (const auto& op : operators) {
        auto* button = MakeButton(this, op.id, op.text, "");
        // The inserted text is derived from the label, so access-key marks never reach the
        // expression: the "/&i" button inserts "/i".
        const QString inserted = ShownText(op.text);
        connect(button, &QPushButton::clicked, this, [this, inserted] {
            m_value->insert(inserted);
            m_value->setFocus();
        });
        // Six buttons per row: the 18 operators fill 3 rows. For example, index 7 ("|") goes to
        // row 1, column 1.
        pad->addWidget(button, at / 6, at % 6);
        ++at;
    }

    auto* form = new QFormLayout;
    form->addRow("&Variable:", m_variables);
    form->addRow("V&alue:", m_value);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_functions);
    middle->addLayout(pad);
    layout->addLayout(middle);
    layout->addLayout(PickerButtons(this, ctx, services, "Insert database variable into expression",
                                    "Insert User variable into expression",
                                    [this] { return m_value; }));
    layout->addWidget(OkCancel(this, [this] { accept(); }));
}

bool CDataAssignDlg::Prepare() {
    // Must be called before exec. With no defined variables it shows kNeedVariable over the parent
    // and returns false, and the dialog is never shown.
    if (m_variables->count() > 0) return true;
    m_prompts.PlainMessage(parentWidget(), kNeedVariable);
    return false;
}

std::string CDataAssignDlg::Variable() const {
    return ToBytes(m_variables->currentText());
}

std::string CDataAssignDlg::Value() const {
    return ToBytes(m_value->text());
}

CHtmlPageDlg::CHtmlPageDlg(QWidget* parent, const InsertContext& ctx, InsertServices& services)
    : QDialog(parent),
      m_fileName(MakeLineEdit(this, "1003", "File name Quarn will give the HTML Page")),
      m_inSubroutine(new QCheckBox("&Place inside subroutine", this)),
      m_subroutine(MakeLineEdit(this, "1004", "Name of the new subroutine", kMaxSubroutineName)) {
    setObjectName("141");
    setWindowTitle("Insert HTML Page");
    m_inSubroutine->setObjectName("1007");
    m_inSubroutine->setToolTip("Put HTML Page inside a subroutine");
    // The subroutine name stays disabled until the check box is ticked. Ticking it enables the
    // field and moves focus there; unticking only disables it.
    m_subroutine->setEnabled(false);
    m_fileName->setMinimumWidth(280);
    connect(m_inSubroutine, &QCheckBox::toggled, this, [this](bool inside) {
        m_subroutine->setEnabled(inside);
        if (inside) m_subroutine->setFocus();
    });
    auto* form = new QFormLayout;
    form->addRow("&File name:", m_fileName);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(PickerButtons(this, ctx, services, "Insert database data into filename",
                                    "Insert User variable into filename",
                                    [this] { return m_fileName; }));
    auto* subroutine = new QFormLayout;
    subroutine->addRow(m_inSubroutine);
    subroutine->addRow("&Subroutine name:", m_subroutine);
    layout->addLayout(subroutine);
    // Only the file name is required; an empty one shows a stop message, puts focus back on that
    // field and keeps the dialog open.
    layout->addWidget(OkCancel(this, [this, &services] {
        if (m_fileName->text().isEmpty()) {
            services.prompts.StopMessage(this, kNoPageName);
            m_fileName->setFocus();
            return;
        }
        accept();
    }));
    // The picker buttons stand between the file name and the subroutine option.
    QWidget* const order[] = {m_fileName, findChild<QWidget*>("1006"), findChild<QWidget*>("1024"),
                              m_inSubroutine, m_subroutine};
    // Links each widget to the next one, so the tab order follows the array from the file name to
    // the subroutine name.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    m_fileName->setFocus();
}

HtmlPageAnswers CHtmlPageDlg::Answers() const {
    return {ToBytes(m_fileName->text()), m_inSubroutine->isChecked(),
            ToBytes(m_subroutine->text())};
}

CSubroutineDlg::CSubroutineDlg(QWidget* parent)
    : QDialog(parent),
      m_name(
          MakeLineEdit(this, "1003", "Enter a name for the new subroutine", kMaxSubroutineName)) {
    setObjectName("150");
    setWindowTitle("Insert Subroutine");
    OneEditLayout(this, "&Subroutine name:", m_name);
}

std::string CSubroutineDlg::Name() const {
    return ToBytes(m_name->text());
}

CGosubDlg::CGosubDlg(QWidget* parent, const std::vector<std::string>& names)
    : QDialog(parent),
      m_names(MakeCombo(this, "1008", "Select the subroutine you want to run from the list")) {
    setObjectName("151");
    setWindowTitle("Insert Gosub Function");
    // Choosing an entry stores it and accepts the dialog, so Name() is empty unless a choice was
    // made.
    PickOneLayout(this, m_names, "&Subroutine:", SortedTexts(names), [this](const QString& name) {
        m_strName = ToBytes(name);
        accept();
    });
    FitCaption(this);
}

CEmailDlg::CEmailDlg(QWidget* parent, const InsertContext& ctx, InsertServices& services)
    : QDialog(parent),
      m_to(MakeLineEdit(this, "1003",
                        "Enter the e-mail address to which you wish to send the e-mail")),
      m_from(MakeLineEdit(this, "1004",
                          "Enter the e-mail address that will appear in the \"From:\" field")),
      m_server(MakeLineEdit(this, "1005", "Enter the host name or IP address of your mail server")),
      m_subject(MakeLineEdit(this, "1025", "Enter the subject line for your e-mail")),
      m_formatting(new QButtonGroup(this)),
      m_target(m_server) {
    setObjectName("136");
    setWindowTitle("Insert e-mail");
    auto* none = MakeRadio(this, "1000", "&No formatting", "Send e-mail exactly as typed");
    auto* autoFormat = MakeRadio(this, "1001", "Auto-f&ormat",
                                 "Strip extraneous tabs and carriage returns from e-mail");
    m_formatting->addButton(none, 0);
    m_formatting->addButton(autoFormat, 1);
    none->setChecked(true);
    // The filter on all four edits lets a focus-out from any of them update m_target.
    for (QLineEdit* edit : {m_to, m_from, m_server, m_subject}) {
        edit->installEventFilter(this);
        edit->setMinimumWidth(320);
    }

    auto* form = new QFormLayout;
    form->addRow("&To:", m_to);
    form->addRow("F&rom:", m_from);
    form->addRow("&Mail server:", m_server);
    form->addRow("Su&bject:", m_subject);
    auto* formatting = new QGroupBox("Formatting", this);
    auto* radios = new QHBoxLayout(formatting);
    radios->addWidget(none);
    radios->addWidget(autoFormat);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(formatting);
    layout->addLayout(PickerButtons(this, ctx, services,
                                    "Select edit field and then click button to add database data",
                                    "Select edit field and then click button to add User variable",
                                    [this] { return m_target; }));
    layout->addWidget(OkCancel(this, [this] { accept(); }));
    m_to->setFocus();
}

bool CEmailDlg::eventFilter(QObject* watched, QEvent* event) {
    // Clicking a picker button takes focus from the edit being typed in, so that edit becomes the
    // target just before the click handler runs. The cast holds because the filter is installed
    // only on QLineEdits. Calling the base filter lets the event go on as normal.
    if (event->type() == QEvent::FocusOut) m_target = static_cast<QLineEdit*>(watched);
    return QDialog::eventFilter(watched, event);
}

EmailAnswers CEmailDlg::Answers() const {
    return {ToBytes(m_to->text()), ToBytes(m_from->text()), ToBytes(m_server->text()),
            ToBytes(m_subject->text()), m_formatting->checkedId() == 0};
}

std::optional<InsertResult> InsertUserVariable(QWidget* parent, const InsertContext& ctx) {
    CNewVariableDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The name is passed to UserVariableText exactly as typed, together with the context.
    return UserVariableText(dialog.Name(), ctx);
}

std::optional<InsertResult> InsertVariableData(QWidget* parent, const InsertContext& ctx,
                                               IWizardPrompts& prompts) {
    CInsertVarDlg dialog(parent, ctx, prompts);
    // The short-circuit means exec never runs when Prepare has already reported a problem.
    if (!dialog.Prepare() || dialog.exec() != QDialog::Accepted) return std::nullopt;
    return AtEnd(dialog.Variable());
}

std::optional<InsertResult> InsertDataAssign(QWidget* parent, const InsertContext& ctx,
                                             InsertServices& services) {
    CDataAssignDlg dialog(parent, ctx, services);
    // Prepare runs first, so exec is only reached when at least one &defvar entry exists.
    if (!dialog.Prepare() || dialog.exec() != QDialog::Accepted) return std::nullopt;
    return DataAssignText(dialog.Variable(), dialog.Value(), ctx);
}

std::optional<InsertResult> InsertDefsub(QWidget* parent, const InsertContext& ctx) {
    CSubroutineDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return DefsubText(dialog.Name(), ctx);
}

std::optional<InsertResult> InsertGosub(QWidget* parent, const InsertContext& ctx,
                                        IWizardPrompts& prompts) {
    // Subroutine names are taken from the script's &defsub entries. They are passed through
    // QuotedNames before display, so the combo box and Name() both carry that form to GosubText.
    const std::vector<std::string> subroutines = Collect(ctx, "&defsub");
    if (subroutines.empty()) {
        prompts.PlainMessage(parent, kNoSubroutine);
        return std::nullopt;
    }
    CGosubDlg dialog(parent, QuotedNames(subroutines));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return GosubText(dialog.Name());
}

std::optional<InsertResult> InsertHtmlPage(QWidget* parent, const InsertContext& ctx,
                                           InsertServices& services) {
    CHtmlPageDlg dialog(parent, ctx, services);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Answers carries the file name, the check box state and the subroutine name, even when the
    // box is unticked.
    return HtmlPageText(dialog.Answers(), ctx);
}

std::optional<InsertResult> InsertEmail(QWidget* parent, const InsertContext& ctx,
                                        InsertServices& services) {
    CEmailDlg dialog(parent, ctx, services);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return EmailText(dialog.Answers(), ctx);
}

void ProcessHtmlSelection(QWidget* parent, const InsertContext& ctx, IWizardPrompts& prompts,
                          const std::function<void(const InsertResult&)>& replace) {
    ProcessedHtml processed = ProcessHtml(ctx.selection);
    // The replacement happens before the message box, which blocks until it is dismissed, so the
    // user sees the processed text behind the report.
    replace(AtEnd(std::move(processed.text)));
    prompts.PlainMessage(parent, FromBytes(processed.report));
}
