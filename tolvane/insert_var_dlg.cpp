#include "tolvane/insert_var_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/widgets/buddy_label.h"
#include "shared/widgets/ui_text.h"
#include "tolvane/insert_statements.h"

CInsertVarDlg::CInsertVarDlg(QWidget* parent, const InsertContext& ctx, IWizardPrompts& prompts)
    : QDialog(parent),
      m_prompts(prompts),
      m_variables(MakeCombo(this, "1008", "Select User variable from the list")) {
    setObjectName("169");
    setWindowTitle("Insert Variable");
    m_variables->addItems(SortedTexts(VariableEntries(Collect(ctx, "&defvar"))));
    m_variables->setCurrentIndex(-1);
    connect(m_variables, &QComboBox::activated, this,
            [this](int index) { Choose(m_variables->itemText(index)); });
    connect(m_variables->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { Choose(m_variables->currentText()); });
    auto* cancel = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    cancel->button(QDialogButtonBox::Cancel)->setObjectName("2");
    connect(cancel, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuddyLabel("&User variable:", m_variables));
    layout->addWidget(m_variables);
    layout->addWidget(cancel);
    FitCaption(this);
}

bool CInsertVarDlg::Prepare() {
    if (m_variables->count() > 0) return true;
    m_prompts.PlainMessage(parentWidget(), kNeedVariable);
    return false;
}

void CInsertVarDlg::Choose(const QString& entry) {
    m_strVariable = ToBytes(entry);
    accept();
}
