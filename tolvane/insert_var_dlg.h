#pragma once
// The Insert Variable dialog, which picks one of the script's user variables: the insert command
// of that name and the editors' User Variable button show it. Modal, GUI thread only.

#include <QDialog>
#include <string>

#include "tolvane/insert_dialog_kit.h"

class QComboBox;

// Dialog 169: picks a variable; choosing an entry or Enter ends it.
class CInsertVarDlg : public QDialog {
    Q_OBJECT
public:
    CInsertVarDlg(QWidget* parent, const InsertContext& ctx, IWizardPrompts& prompts);
    bool Prepare();
    // "?name?" as chosen or typed; valid after OK.
    std::string Variable() const { return m_strVariable; }

private:
    void Choose(const QString& entry);

    IWizardPrompts& m_prompts;
    QComboBox* m_variables;
    std::string m_strVariable;
};
