/*
 * A modal dialog for choosing one user variable. Its combo lists the sorted entries of the
 * script's &defvar lists. Prepare must pass before exec; choosing an entry stores it and accepts.
 */
#include "tolvane/insert_var_dlg.h"

#include <QComboBox>

#include "shared/widgets/ui_text.h"
#include "tolvane/insert_statements.h"

CInsertVarDlg::CInsertVarDlg(QWidget* parent, const InsertContext& ctx, IWizardPrompts& prompts)
    : QDialog(parent),
      m_prompts(prompts),
      m_variables(MakeCombo(this, "1008", "Select User variable from the list")) {
    setObjectName("169");
    setWindowTitle("Insert Variable");
    PickOneLayout(this, m_variables,
                  "&User variable:", SortedTexts(VariableEntries(Collect(ctx, "&defvar"))),
                  [this](const QString& entry) { Choose(entry); });
    FitCaption(this);
}

bool CInsertVarDlg::Prepare() {
    // If the script defines no variables, the user is told so, and false lets the caller skip
    // exec.
    if (m_variables->count() > 0) return true;
    m_prompts.PlainMessage(parentWidget(), kNeedVariable);
    return false;
}

void CInsertVarDlg::Choose(const QString& entry) {
    // Choosing closes the dialog at once, so the chosen entry is what Variable returns.
    m_strVariable = ToBytes(entry);
    accept();
}
