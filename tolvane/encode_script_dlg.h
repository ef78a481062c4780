#pragma once
// Runtime Encode Script: the input script and the output path, each with a browse button. The
// dialog only collects the two paths; Encode! hands them to the frame's encoding, and the dialog
// closes only when that succeeded, so a failure leaves both paths to be corrected.

#include <QDialog>
#include <functional>

#include "tolvane/encode_command.h"

class IEdPrompts;
class QLineEdit;

class CEncodeScriptDlg : public QDialog {
    Q_OBJECT
public:
    CEncodeScriptDlg(const CEncodePaths& paths, IEdPrompts& prompts, QWidget* parent = nullptr);
    CEncodePaths Paths() const;
    // What Encode! runs before the dialog closes; false keeps the dialog open.
    void SetEncode(std::function<bool(const CEncodePaths&)> encode) {
        m_encode = std::move(encode);
    }

    void accept() override;

private:
    QLineEdit* AddPathRow(class QGridLayout* grid, int row, const QString& label,
                          const char* editId, const QString& tip, const char* buttonId,
                          const QString& filter, bool save);

    IEdPrompts& m_prompts;
    QLineEdit* m_input;
    QLineEdit* m_output;
    std::function<bool(const CEncodePaths&)> m_encode;
};
