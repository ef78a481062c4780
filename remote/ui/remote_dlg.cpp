/*
 * Implements the main window: it builds the menus and the three job buttons, then runs the log-on
 * and every job as exchanges on one worker thread that owns no state of its own. StartExchange
 * starts the worker only when no exchange is running, and SetBusy decides whether the buttons stay
 * enabled and which cursor shows. The worker posts its result back to the GUI thread as a queued
 * call to FinishExchange, and it posts the log-on delay the same way to ShowLogOnDelayed.
 * m_bLoggingOn is set only by OnInitDialog and cleared by the first FinishExchange after it.
 */
#include "remote/ui/remote_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "remote/ui/about_dlg.h"
#include "remote/ui/remote_icon.h"
#include "remote/ui/remote_message_box.h"
#include "remote/ui/remote_settings_dlg.h"

namespace {

QPushButton* Button(const char* id, const char* text) {
    auto* button = new QPushButton(text);
    button->setObjectName(id);
    // With auto-default off, pressing Return while a button has focus does not click that button.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CRemoteDlg::CRemoteDlg(CRemoteSettingsStore& settings, IRemoteMessages& messages, QWidget* parent)
    : QDialog(parent),
      m_settings(settings),
      m_messages(messages),
      // The menus take F, T and H, so Publish gives its P to FTP.
      m_publish(Button("1006", "P&ublish")),
      m_run(Button("1000", "&Run")),
      m_ftp(Button("1007", "FT&P")),
      m_status(new QLabel) {
    setObjectName("102");
    setWindowTitle("Quarn Remote");
    setWindowIcon(RemoteIcon());

    auto* menus = new QMenuBar;
    QMenu* file = menus->addMenu("&File");
    file->addAction("E&xit", this, &QDialog::reject)->setObjectName("exit");
    QMenu* tools = menus->addMenu("&Tools");
    tools->addAction("&Settings", this, &CRemoteDlg::OnSettings)->setObjectName("settings");
    QMenu* help = menus->addMenu("&Help");
    // There is no help file to open on Linux.
    QAction* helpTopics = help->addAction("&Help");
    helpTopics->setObjectName("help");
    helpTopics->setEnabled(false);
    help->addAction("&About", this, &CRemoteDlg::OnAbout)->setObjectName("about");

    auto* picture = new QLabel;
    picture->setObjectName("picture");
    picture->setPixmap(RemotePicture(96));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_publish, m_run, m_ftp})
        buttons->addWidget(button);
    buttons->addStretch();
    connect(m_publish, &QPushButton::clicked, this, &CRemoteDlg::OnPublish);
    connect(m_run, &QPushButton::clicked, this, &CRemoteDlg::OnRun);
    connect(m_ftp, &QPushButton::clicked, this, &CRemoteDlg::OnFtp);

    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addSpacing(16);
    row->addLayout(buttons);
    m_status->setObjectName("status");
    m_status->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addLayout(row);
    layout->addWidget(m_status);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    OnInitDialog();
}

CRemoteDlg::~CRemoteDlg() {
    // Abort ends a wait for a reply in progress, so the join can return. The queued FinishExchange
    // that the worker then posts is dropped along with the dialog it is addressed to, so nothing
    // is shown.
    m_session.Abort();
    if (m_worker.joinable()) m_worker.join();
}

void CRemoteDlg::OnInitDialog() {
    const RemoteSettings settings = m_settings.Load();
    // Set before StartExchange so that SetBusy keeps the buttons enabled and picks the busy cursor
    // for the log-on.
    m_bLoggingOn = true;
    StartExchange([this, settings](CRemoteSession& session) {
        return session.LogOn(settings.serverIp, settings.serverPort, settings.userName,
                             settings.password, [this] {
                                 // The delay callback runs on the worker thread, so the change to
                                 // the label is queued onto the GUI thread.
                                 QMetaObject::invokeMethod(
                                     this, [this] { ShowLogOnDelayed(); }, Qt::QueuedConnection);
                             });
    });
}

void CRemoteDlg::ShowLogOnDelayed() {
    m_bLogOnDelayed = true;
    m_status->setText(QString::fromUtf8(kLogOnDelayedStatus.data(),
                                        static_cast<qsizetype>(kLogOnDelayedStatus.size())));
    m_status->show();
}

void CRemoteDlg::OnRun() {
    SendCommand("run");
}

void CRemoteDlg::OnPublish() {
    SendCommand("publish");
}

void CRemoteDlg::OnFtp() {
    SendCommand("ftp");
}

void CRemoteDlg::SendCommand(std::string_view command) {
    // Without this check, clicks during the log-on would be dropped silently by StartExchange's
    // busy test; here they get a message instead.
    if (m_bLoggingOn) {
        m_messages.Show(this, remote_message::StillLoggingOn(m_bLogOnDelayed));
        return;
    }
    // Project and script take effect at the next command.
    const RemoteSettings settings = m_settings.Load();
    // The command is copied into a string because the view may not outlive the worker; the
    // settings are copied for the same reason.
    StartExchange([command = std::string(command), settings](CRemoteSession& session) {
        return std::optional(session.SendCommand(command, settings.project, settings.script));
    });
}

void CRemoteDlg::StartExchange(Exchange exchange) {
    // Drops the request while another exchange runs, so m_session is only ever used by one worker
    // at a time.
    if (m_bBusy) return;
    SetBusy(true);
    // The previous worker has already posted its result, so this join returns at once. Assigning
    // to a thread that is still joinable would end the program.
    if (m_worker.joinable()) m_worker.join();
    m_worker = std::thread([this, exchange = std::move(exchange)] {
        const std::optional<RemoteMessage> message = exchange(m_session);
        QMetaObject::invokeMethod(
            this, [this, message] { FinishExchange(message); }, Qt::QueuedConnection);
    });
}

void CRemoteDlg::FinishExchange(const std::optional<RemoteMessage>& message) {
    // Only the log-on's result passes this test, since nothing else sets m_bLoggingOn.
    if (m_bLoggingOn) {
        m_bLoggingOn = false;
        m_bLogOnDelayed = false;
        m_status->hide();
        m_status->clear();
    }
    SetBusy(false);
    if (message) m_messages.Show(this, *message);
}

void CRemoteDlg::SetBusy(bool busy) {
    m_bBusy = busy;
    // During the log-on a click is answered with a message, so the buttons stay usable.
    for (QPushButton* button : {m_publish, m_run, m_ftp})
        button->setEnabled(!busy || m_bLoggingOn);
    if (!busy)
        unsetCursor();
    else
        setCursor(m_bLoggingOn ? Qt::BusyCursor : Qt::WaitCursor);
}

void CRemoteDlg::OnSettings() {
    CRemoteSettingsDlg dialog(m_messages, this);
    dialog.SetSettings(m_settings.Load());
    if (dialog.exec() != QDialog::Accepted) return;
    // A failed save shows the store's own message with an exclamation icon; the dialog's values
    // are then lost.
    if (!m_settings.Save(dialog.Settings()))
        m_messages.Show(this, {m_settings.m_strMessage, RemoteIcon::kExclamation, false});
}

void CRemoteDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}
