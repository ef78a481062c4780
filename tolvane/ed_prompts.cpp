/*
 * Shows the editor's questions in Qt's standard message boxes and file dialogs, mapping the button
 * pressed to the answer enum that callers act on. Closing a question box without one of its named
 * answers yields the cancel answer. CEdWizardPrompts forwards the wizards' messages and file
 * choice to an IEdPrompts, so the same fake can answer them in window tests, and it uses the
 * editor's driver dialog for the driver choice.
 */
#include "tolvane/ed_prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "shared/widgets/driver_dlg.h"

void CQtEdPrompts::MessageBox(QWidget* owner, const QString& text, Icon icon,
                              const QString& caption) {
    // kNone, and any value not listed, shows no icon.
    const QMessageBox::Icon shown = icon == Icon::kStop          ? QMessageBox::Critical
                                    : icon == Icon::kInformation ? QMessageBox::Information
                                    : icon == Icon::kExclamation ? QMessageBox::Warning
                                                                 : QMessageBox::NoIcon;
    QMessageBox box(shown, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

IEdPrompts::SaveAnswer CQtEdPrompts::AskSaveChanges(QWidget* owner, const QString& title) {
    // Yes is the default. Escape or closing the box gives Cancel, which, like any other button,
    // falls through to kCancel.
    const auto answer = QMessageBox::question(
        owner, QStringLiteral("Tolvane"), QStringLiteral("Save changes to %1?").arg(title),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) return SaveAnswer::kSave;
    if (answer == QMessageBox::No) return SaveAnswer::kDiscard;
    return SaveAnswer::kCancel;
}

IEdPrompts::DiskChangeAnswer CQtEdPrompts::AskChangedOnDisk(QWidget* owner, const QString& title) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tolvane"),
                    QStringLiteral("%1 has been changed by another program since it was opened or "
                                   "last saved.\n\nReload it (your changes here are lost), "
                                   "overwrite it with your version, or cancel?")
                        .arg(title),
                    QMessageBox::NoButton, owner);
    QPushButton* reload = box.addButton(QStringLiteral("&Reload"), QMessageBox::DestructiveRole);
    QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
    // Cancel is the default, so Enter neither reloads nor overwrites. Escape or closing the box
    // ends on neither custom button, giving kCancel.
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.exec();
    if (box.clickedButton() == reload) return DiskChangeAnswer::kReload;
    if (box.clickedButton() == overwrite) return DiskChangeAnswer::kOverwrite;
    return DiskChangeAnswer::kCancel;
}

bool CQtEdPrompts::AskSaveDeleted(QWidget* owner, const QString& title) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tolvane"),
                    QStringLiteral("%1 has been deleted by another program since it was opened or "
                                   "last saved.\n\nSave it again?")
                        .arg(title),
                    QMessageBox::Save | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Save);
    // exec returns the standard button pressed; anything but Save, Escape included, gives false.
    return box.exec() == QMessageBox::Save;
}

std::optional<QString> CQtEdPrompts::ChooseFile(QWidget* owner, const QString& filter, bool save) {
    const QString path = save ? QFileDialog::getSaveFileName(owner, QString(), QString(), filter)
                              : QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
    // Both dialogs return an empty path when cancelled, which becomes nullopt.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void CEdWizardPrompts::StopMessage(QWidget* owner, const QString& text) {
    // kStop shows the Critical icon under the default caption.
    m_prompts.MessageBox(owner, text, IEdPrompts::Icon::kStop);
}

void CEdWizardPrompts::PlainMessage(QWidget* owner, const QString& text) {
    // kNone shows the text with no icon.
    m_prompts.MessageBox(owner, text, IEdPrompts::Icon::kNone);
}

std::optional<QString> CEdWizardPrompts::OpenFile(QWidget* owner, const QString& filter) {
    return m_prompts.ChooseFile(owner, filter, false);
}

std::optional<QString> CEdWizardPrompts::ChooseDriver(QWidget* owner, const QStringList& drivers) {
    CDriverDlg dialog(owner, drivers, kEditorDriverDialog);
    // Anything but Accepted, closing the dialog included, gives nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Driver();
}
