/*
 * Builds the modal dialogs behind the Insert > HTML commands that ask questions (FONT, IMG, A and
 * TABLE) and runs each one, turning its answers into text through FontTag, ImageTag, HyperlinkTag
 * and TableText. Each Run function constructs its dialog on the stack, calls exec and reads the
 * controls only after Accepted; Cancel yields std::nullopt. When shift is down, the font and
 * hyperlink commands return a bare tag without opening a dialog. Three commands return a tag
 * string for the view's tag routine, while the table command returns an InsertResult built against
 * the caller's InsertContext.
 */
#include "tolvane/html_tag_dlgs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shared/widgets/ui_text.h"
#include "tolvane/insert_dialog_kit.h"
#include "tolvane/insert_statements.h"

namespace {

// Gives the edit an object name and a tool tip; the tests find each control by its object name.
QLineEdit* MakeEdit(QWidget* parent, const char* id, const char* tip) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(id);
    edit->setToolTip(tip);
    return edit;
}

// A spin box limited to 0 through 1000 that starts at 2, which matches the defaults of
// TableAnswers; with 0 rows or columns, TableText writes no row or cell lines.
QSpinBox* MakeCount(QWidget* parent, const char* spinId, const char* editId, const char* tip) {
    QSpinBox* spin = MakeSpinEdit(parent, spinId, editId, tip, 0, 1000);
    spin->setValue(2);
    return spin;
}

// OK and Cancel under `layout`, wired to the dialog.
void AddButtons(QDialog* dialog, QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// Converts the edit's text with ToBytes into the std::string that the tag builders take.
std::string Text(const QLineEdit* edit) {
    return ToBytes(edit->text());
}

}  // namespace

// The three edits are created with the dialog as parent in the initializer list, so Qt frees them
// with it; the form only places them.
CFontTagDlg::CFontTagDlg(QWidget* parent)
    : QDialog(parent),
      m_face(MakeEdit(this, "1003", "Font Face name (leave blank if not required)")),
      m_color(MakeEdit(this, "1004", "Font color (leave blank if not required)")),
      m_size(MakeEdit(this, "1005", "Font size (leave blank if not required)")) {
    setObjectName("161");
    setWindowTitle("Insert Font Tag");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("&Face:", m_face);
    form->addRow("&Color:", m_color);
    form->addRow("&Size:", m_size);
    layout->addLayout(form);
    AddButtons(this, layout);
}

// A blank edit gives no attribute, so an empty dialog yields "<FONT>", the same text that shift
// gives without a dialog.
std::string CFontTagDlg::Tag() const {
    return FontTag(Text(m_face), Text(m_color), Text(m_size));
}

CImageTagDlg::CImageTagDlg(QWidget* parent)
    : QDialog(parent),
      m_file(MakeEdit(this, "1003", ".jpg or .gif file name")),
      m_alt(MakeEdit(this, "1004", "Image ALT text")),
      m_align(new QButtonGroup(this)) {
    setObjectName("153");
    setWindowTitle("Insert Image Tag");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("&Image file:", m_file);
    form->addRow("&ALT text:", m_alt);
    layout->addLayout(form);
    auto* group = new QGroupBox("Align", this);
    auto* radios = new QGridLayout(group);
    const std::pair<const char*, const char*> choices[] = {
        {"1016", "&None"}, {"1017", "&Left"},   {"1018", "&Right"},
        {"1019", "&Top"},  {"1000", "&Middle"}, {"1001", "&Bottom"},
    };
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(choices[i].second, group);
        radio->setObjectName(choices[i].first);
        // The button id is the index into ImageTag's alignment list, so the choices must stay in
        // the order None, Left, Right, Top, Middle, Bottom.
        m_align->addButton(radio, i);
        // Places three buttons per row: i / 3 is the row and i % 3 the column, so Middle (i = 4)
        // sits at row 1, column 1.
        radios->addWidget(radio, i / 3, i % 3);
    }
    // None starts checked, so checkedId holds a valid index from the start; ImageTag also maps -1
    // or any out-of-range id to no alignment.
    m_align->button(0)->setChecked(true);
    layout->addWidget(group);
    AddButtons(this, layout);
    // Focus goes to the file name when the dialog opens, and the test checks this.
    m_file->setFocus();
}

std::string CImageTagDlg::Tag() const {
    return ImageTag(Text(m_file), m_align->checkedId(), Text(m_alt));
}

CHyperlinkDlg::CHyperlinkDlg(QWidget* parent, const std::vector<std::string>& pages)
    : QDialog(parent), m_url(MakeCombo(this, "1008", "Enter a URL or select one from the list")) {
    setObjectName("152");
    setWindowTitle("Insert Hyperlink");
    // The list holds the page names of the script's "&html" statements, as HyperlinkEntries gives
    // them.
    FillCombo(m_url, HyperlinkEntries(pages), {});
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("&URL:", m_url);
    layout->addLayout(form);
    AddButtons(this, layout);
    // Choosing an entry from the list accepts the dialog at once, without OK.
    connect(m_url, &QComboBox::activated, this, &QDialog::accept);
}

std::string CHyperlinkDlg::Tag() const {
    // Reads currentText rather than the chosen item, so a URL typed into the edit is used as well.
    return HyperlinkTag(ToBytes(m_url->currentText()));
}

CTableDlg::CTableDlg(QWidget* parent)
    : QDialog(parent),
      m_padding(MakeEdit(this, "1003", "Cellpadding value (leave blank if not required)")),
      m_spacing(MakeEdit(this, "1004", "Cellspacing value (leave blank if not required)")),
      m_border(MakeEdit(this, "1028", "Border value (leave blank if not required)")),
      m_columns(MakeCount(this, "1021", "1005", "Number of columns in table")),
      m_rows(MakeCount(this, "1012", "1025", "Number of rows in table")) {
    setObjectName("172");
    setWindowTitle("Insert Table");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("Cell&padding:", m_padding);
    form->addRow("Cell&spacing:", m_spacing);
    form->addRow("&Border:", m_border);
    form->addRow("&Columns:", m_columns);
    form->addRow("&Rows:", m_rows);
    layout->addLayout(form);
    AddButtons(this, layout);
}

TableAnswers CTableDlg::Answers() const {
    return {Text(m_padding), Text(m_spacing), Text(m_border), m_columns->value(), m_rows->value()};
}

std::optional<std::string> RunFontTagCommand(QWidget* parent, bool shiftDown) {
    // Shift inserts the bare tag with no dialog.
    if (shiftDown) return "<FONT>";
    CFontTagDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Tag();
}

// Takes no shift flag, so the image dialog always opens.
std::optional<std::string> RunImageTagCommand(QWidget* parent) {
    CImageTagDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Tag();
}

std::optional<std::string> RunHyperlinkCommand(QWidget* parent, bool shiftDown,
                                               const InsertContext& ctx) {
    if (shiftDown) return "<A>";
    // Collects the "&html" statements from the context to fill the URL list.
    CHyperlinkDlg dialog(parent, Collect(ctx, "&html"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Tag();
}

std::optional<InsertResult> RunTableCommand(QWidget* parent, const InsertContext& ctx) {
    CTableDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Unlike the other commands, the table comes back as an InsertResult, laid out by TableText at
    // the context's indent.
    return TableText(dialog.Answers(), ctx);
}
