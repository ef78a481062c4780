/*
 * A dialog for editing the remote settings as six line edits in three titled groups, each edit
 * named by an id string. SetSettings fills the edits and also stores the port as a number in
 * m_nPort. Settings() builds its result from the edit texts plus m_nPort, not from the port edit's
 * text. OK goes through accept(), which parses the port text into m_nPort and closes the dialog
 * only if parsing succeeds, so a bad port keeps the dialog open.
 */
#include "remote/ui/remote_settings_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "remote/ui/remote_message_box.h"

namespace {

// The labels of every group get one width, so that the edits line up down the dialog.
QGroupBox* Group(const char* title, std::initializer_list<std::pair<const char*, QLineEdit*>> rows,
                 int labelWidth) {
    // Each label is made the buddy of its edit, so the label's '&' mnemonic moves focus to that
    // edit.
    auto* group = new QGroupBox(title);
    auto* form = new QFormLayout(group);
    for (const auto& [text, edit] : rows) {
        auto* label = new QLabel(text);
        label->setBuddy(edit);
        label->setMinimumWidth(labelWidth);
        form->addRow(label, edit);
    }
    return group;
}

}  // namespace

// The edits are created by AddEdit during member initialisation; the QDialog base is already built
// by then, so each edit can take this dialog as its parent.
CRemoteSettingsDlg::CRemoteSettingsDlg(IRemoteMessages& messages, QWidget* parent)
    : QDialog(parent),
      m_messages(messages),
      m_server(AddEdit("1001")),
      m_port(AddEdit("1002")),
      m_user(AddEdit("1003")),
      m_password(AddEdit("1004")),
      m_project(AddEdit("1008")),
      m_script(AddEdit("1005")) {
    setObjectName("130");
    setWindowTitle("Quarn Remote Settings");
    m_password->setEchoMode(QLineEdit::Password);
    m_server->setMinimumWidth(220);
    // OK goes to the overriding accept() so the port is checked first; Cancel goes straight to
    // QDialog::reject and leaves m_nPort as it was.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRemoteSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The width is the widest label text with its '&' removed, since the mnemonic marker is not
    // drawn; "Server &name or IP address" is measured as "Server name or IP address".
    int labelWidth = 0;
    const char* const labels[] = {"Server &name or IP address",
                                  "Server p&ort",
                                  "&Username",
                                  "&Password",
                                  "P&roject",
                                  "&Script"};
    for (const char* text : labels)
        labelWidth =
            std::max(labelWidth, fontMetrics().horizontalAdvance(QString(text).remove('&')));
    layout->addWidget(
        Group("Quarn Server Details", {{labels[0], m_server}, {labels[1], m_port}}, labelWidth));
    layout->addWidget(
        Group("Logon Details", {{labels[2], m_user}, {labels[3], m_password}}, labelWidth));
    layout->addWidget(
        Group("Quarn Project", {{labels[4], m_project}, {labels[5], m_script}}, labelWidth));
    layout->addWidget(buttons);
    // With a fixed size constraint the dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLineEdit* CRemoteSettingsDlg::AddEdit(const char* id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(id);
    return edit;
}

void CRemoteSettingsDlg::SetSettings(const RemoteSettings& settings) {
    m_server->setText(QString::fromStdString(settings.serverIp));
    m_port->setText(QString::number(settings.serverPort));
    m_user->setText(QString::fromStdString(settings.userName));
    m_password->setText(QString::fromStdString(settings.password));
    m_project->setText(QString::fromStdString(settings.project));
    m_script->setText(QString::fromStdString(settings.script));
    // The number is stored as well as the text, so Settings() returns this port if accept() never
    // runs.
    m_nPort = settings.serverPort;
}

RemoteSettings CRemoteSettingsDlg::Settings() const {
    // The fields go in the order server, port, user, password, script, project. The port comes
    // from m_nPort, so a port typed but not yet accepted is not returned.
    return {m_server->text().toStdString(), m_nPort,
            m_user->text().toStdString(),   m_password->text().toStdString(),
            m_script->text().toStdString(), m_project->text().toStdString()};
}

void CRemoteSettingsDlg::accept() {
    std::string message;
    // On failure the parser's message is shown and the dialog stays open, with the port text
    // selected so the next keystrokes replace it.
    if (!ParseRemotePort(m_port->text().toStdString(), &m_nPort, &message)) {
        // Captioned as every message of remote but the socket one.
        m_messages.Show(this, {message, RemoteIcon::kExclamation});
        m_port->setFocus();
        m_port->selectAll();
        return;
    }
    QDialog::accept();
}
