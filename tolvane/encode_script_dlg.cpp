/*
 * Builds the encode dialog, a group of two path rows above Encode! and Cancel, with the rows
 * filled from the remembered CEncodePaths. The input's browse button uses the prompts' open
 * chooser. The output's uses the save chooser, whose name SaveFileName completes with the chosen
 * filter's extension. Encode! runs the callback set with SetEncode on Paths() and closes only when
 * it succeeds or no callback is set.
 */
#include "tolvane/encode_script_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tolvane/ed_prompts.h"
#include "tolvane/save_name.h"

// The prompts are held by reference and must outlive the dialog.
CEncodeScriptDlg::CEncodeScriptDlg(const CEncodePaths& paths, IEdPrompts& prompts, QWidget* parent)
    : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Runtime Encode Script"));
    // Fixed object names let tests find widgets, as Click(&dialog, "1024") finds the output's
    // browse button.
    setObjectName(QStringLiteral("137"));
    auto* group = new QGroupBox(QStringLiteral("Script Files"), this);
    auto* grid = new QGridLayout(group);
    // Each row takes two grid rows (label, then edit and button), so the second row starts at grid
    // row 2.
    m_input = AddPathRow(grid, 0, QStringLiteral("Input script file"), "1003",
                         QStringLiteral("Enter the path to the script file you wish to encode"),
                         "1006", QStringLiteral("Script files (*.scp);;All Files (*)"), false);
    m_output =
        AddPathRow(grid, 2, QStringLiteral("Output (runtime encoded) script file"), "1004",
                   QStringLiteral("Enter the path Tolvane will use to write the encoded script"),
                   "1024", QStringLiteral("Runtime Script files (*.sce);;All Files (*)"), true);
    m_input->setText(QString::fromStdString(paths.input));
    m_output->setText(QString::fromStdString(paths.output));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* encode =
        buttons->addButton(QStringLiteral("Encode!"), QDialogButtonBox::AcceptRole);
    encode->setObjectName(QStringLiteral("1"));
    // Return triggers Encode!; the browse buttons are set not to auto-default, so that a focused
    // one does not take Return instead.
    encode->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("2"));
    // QDialog::accept is virtual, so this reaches the override below and the encode runs first.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumWidth(440);
}

QLineEdit* CEncodeScriptDlg::AddPathRow(QGridLayout* grid, int row, const QString& label,
                                        const char* editId, const QString& tip,
                                        const char* buttonId, const QString& filter, bool save) {
    grid->addWidget(new QLabel(label, this), row, 0, 1, 2);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(editId));
    edit->setToolTip(tip);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QString::fromLatin1(buttonId));
    browse->setToolTip(QStringLiteral("Browse for file"));
    browse->setAutoDefault(false);
    // The button is as wide as the "..." text plus 24 pixels.
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    grid->addWidget(edit, row + 1, 0);
    grid->addWidget(browse, row + 1, 1);
    // The edit is a child of this dialog, and the connection's context is the dialog, so the
    // captured pointer is valid whenever the lambda runs.
    connect(browse, &QPushButton::clicked, this, [this, edit, filter, save] {
        // A cancelled chooser returns nothing and leaves the typed text as it was.
        if (!save) {
            if (const std::optional<QString> path = m_prompts.ChooseFile(this, filter, false))
                edit->setText(*path);
            return;
        }
        // The output is a file to be written: a save dialog, which may name a new file.
        if (const std::optional<IEdPrompts::SaveChoice> chosen =
                m_prompts.ChooseSaveFile(this, filter, edit->text()))
            edit->setText(QString::fromStdString(
                SaveFileName(chosen->path.toStdString(), chosen->filter.toStdString())));
    });
    return edit;
}

CEncodePaths CEncodeScriptDlg::Paths() const {
    return {m_input->text().toStdString(), m_output->text().toStdString()};
}

void CEncodeScriptDlg::accept() {
    // A false result returns before QDialog::accept, keeping both paths on screen to be corrected.
    if (m_encode && !m_encode(Paths())) return;
    QDialog::accept();
}
