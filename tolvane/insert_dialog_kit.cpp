/*
 * Builds the controls, lists and button rows that the insert dialogs and wizards share. Statement
 * texts come from the context's scanner through Collect; SortedTexts turns them into a sorted
 * string list, and FillCombo or FillSortedList loads them into a control. FillRecordsetFields asks
 * the catalog for the columns of the remembered recordset. Each Make function gives its control
 * the object name that the dialogs and tests look it up by. OkCancel and PickOneLayout build the
 * bottom rows, where OK is named "1" and Cancel "2".
 */
#include "tolvane/insert_dialog_kit.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWizard>

#include "shared/widgets/buddy_label.h"
#include "shared/widgets/driver_dlg.h"
#include "shared/widgets/ui_text.h"
#include "tolvane/insert_statements.h"

std::vector<std::string> Collect(const InsertContext& ctx, std::string_view keyword) {
    // Without a scanner the list is empty, so a command treats the script as holding none of the
    // statements it needs.
    return ctx.collect ? ctx.collect(keyword) : std::vector<std::string>{};
}

std::vector<std::string> CollectRecordsets(const InsertContext& ctx) {
    // The &getdata statements come first and then the &sql ones, each in scan order; the fill
    // functions sort them later.
    std::vector<std::string> recordsets = Collect(ctx, "&getdata");
    for (std::string& statement : Collect(ctx, "&sql"))
        recordsets.push_back(std::move(statement));
    return recordsets;
}

QStringList SortedTexts(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names)
        list.push_back(FromBytes(name));
    return SortedForList(list);
}

QComboBox* MakeCombo(QWidget* parent, const char* id, const char* tip) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(id);
    combo->setToolTip(tip);
    // The combo is editable so a statement can be typed, but NoInsert keeps typed text out of the
    // entries. The 40-character minimum leaves room for long connection strings.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(40);
    return combo;
}

QLineEdit* MakeLineEdit(QWidget* parent, const char* id, const char* tip, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(id);
    edit->setToolTip(tip);
    // A maxLength of zero or less leaves the QLineEdit's own limit in place.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

QListWidget* MakeList(QWidget* parent, const char* id, const char* tip) {
    auto* list = new QListWidget(parent);
    list->setObjectName(id);
    list->setToolTip(tip);
    // Sorting stays off so FillList keeps the caller's order; FillSortedList sorts its entries
    // before adding them.
    list->setSortingEnabled(false);
    return list;
}

QPushButton* MakeButton(QWidget* parent, const char* id, const QString& text, const char* tip) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setToolTip(tip);
    // With autoDefault off, a focused button does not become the default that Enter presses.
    button->setAutoDefault(false);
    return button;
}

QRadioButton* MakeRadio(QWidget* parent, const char* id, const QString& text, const char* tip) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(id);
    radio->setToolTip(tip);
    return radio;
}

QSpinBox* MakeSpinEdit(QWidget* parent, const char* spinId, const char* editId, const char* tip,
                       int min, int max) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(spinId);
    // The spin box's inner line edit gets its own id, so it can be found on its own; the tests
    // find edit 1004 inside spin 1012 this way.
    spin->findChild<QLineEdit*>()->setObjectName(editId);
    spin->setToolTip(tip);
    spin->setRange(min, max);
    return spin;
}

void Preselect(QComboBox* combo, const std::string& wanted) {
    // An empty `wanted` skips the search. If the text is not found, the first entry is chosen, or
    // -1 on an empty combo. For example, a missing text among three entries selects index 0.
    const int found = wanted.empty() ? -1 : combo->findText(FromBytes(wanted));
    combo->setCurrentIndex(found >= 0 ? found : (combo->count() > 0 ? 0 : -1));
    // A statement is read from its keyword on.
    combo->lineEdit()->setCursorPosition(0);
}

void AddEntries(QComboBox* combo, const QStringList& entries) {
    for (const QString& entry : entries) {
        combo->addItem(entry);
        // Each entry's tooltip is its whole text, since the field cuts long entries.
        combo->setItemData(combo->count() - 1, entry, Qt::ToolTipRole);
    }
}

void FillCombo(QComboBox* combo, const std::vector<std::string>& entries,
               const std::string& preferred) {
    // The blocker silences the combo's signals during clear, refill and preselection, so no
    // handler reacts to the half-filled states. It is released at the end of the scope.
    const QSignalBlocker quiet(combo);
    combo->clear();
    AddEntries(combo, SortedTexts(entries));
    Preselect(combo, preferred);
}

void FillList(QListWidget* list, const std::vector<std::string>& entries) {
    list->clear();
    for (const std::string& entry : entries)
        list->addItem(FromBytes(entry));
    if (list->count() > 0) list->setCurrentRow(0);
}

void FillSortedList(QListWidget* list, const std::vector<std::string>& entries) {
    list->clear();
    list->addItems(SortedTexts(entries));
    if (list->count() > 0) list->setCurrentRow(0);
}

void FillRecordsetFields(QListWidget* fields, const DataMemory& memory, IOdbcCatalog& catalog,
                         IWizardPrompts& prompts, QWidget* parent) {
    fields->clear();
    // The columns come from the remembered connection and from the remembered query cut before its
    // where clause. For example, "&getdata(\"SELECT * FROM [Order Lines] where Name='x'\")" is
    // listed as the columns of SELECT * FROM [Order Lines].
    if (!catalog.ListColumns(TextBetweenQuotes(memory.lastDatasource),
                             QueryBeforeWhere(TextBetweenQuotes(memory.lastRecordset)))) {
        prompts.StopMessage(parent, FromBytes(catalog.Message()));
        return;
    }
    std::vector<std::string> names = catalog.Names();
    // The three counters are appended before sorting, so they mix in with the column names:
    // Cost#1, Link, Name, numcolumns, recordsetsize, rownumber.
    names.insert(names.end(), {"rownumber", "recordsetsize", "numcolumns"});
    FillSortedList(fields, names);
}

std::string SelectedText(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    // A list can have a current row that is not selected; that case also gives "".
    if (item == nullptr || !item->isSelected()) return {};
    return ToBytes(item->text());
}

void CancelWizardLater(QWizard* wizard) {
    // The queued call makes reject run from the event loop after the current call returns, not
    // during the page's activation.
    QMetaObject::invokeMethod(wizard, &QWizard::reject, Qt::QueuedConnection);
}

void FitCaption(QDialog* dialog) {
    // Room for the title bar's icon and buttons beside the text.
    constexpr int kTitleBarExtras = 160;
    // Window managers draw captions in their own font, often bold.
    QFont font = dialog->font();
    font.setBold(true);
    // The minimum width is the caption measured in bold plus 160. A 240-pixel caption needs 400,
    // and std::max keeps any larger minimum already set.
    const int caption = QFontMetrics(font).horizontalAdvance(dialog->windowTitle());
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(), caption + kTitleBarExtras));
}

QDialogButtonBox* OkCancel(QDialog* dialog, std::function<void()> ok) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // The ids "1" and "2" are how the dialogs' tests find and click OK and Cancel.
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    // OK runs `ok` instead of accepting, so `ok` decides whether the dialog closes.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, std::move(ok));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void PickOneLayout(QDialog* dialog, QComboBox* list, const char* label, const QStringList& entries,
                   const std::function<void(const QString&)>& chosen) {
    list->addItems(entries);
    // Nothing is preselected, so the user's first choice is what triggers `chosen`.
    list->setCurrentIndex(-1);
    QObject::connect(list, &QComboBox::activated, dialog,
                     [list, chosen](int index) { chosen(list->itemText(index)); });
    // lineEdit() exists only for an editable combo, so `list` must be editable, as MakeCombo makes
    // it. Enter passes the typed text, which need not be an entry.
    QObject::connect(list->lineEdit(), &QLineEdit::returnPressed, dialog,
                     [list, chosen] { chosen(list->currentText()); });
    // Only a Cancel button is added; choosing an entry is what takes the place of OK.
    auto* cancel = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    cancel->button(QDialogButtonBox::Cancel)->setObjectName("2");
    QObject::connect(cancel, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(BuddyLabel(label, list));
    layout->addWidget(list);
    layout->addWidget(cancel);
}
