/*
 * Lists the project's output file names, either all of them or only the changed ones, and opens
 * the selected name with the list file viewer helper. The view check box writes its project key on
 * each click and reloads the list. The mark-as-changed check box is written only when OK accepts.
 * Edit takes the current item, may append it to the change list, resolves its path and starts the
 * viewer. Each failure along the way is reported through the frame dialogs.
 */
#include "quarn/app/ui/output_files_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "quarn/app/helper_programs.h"
#include "quarn/app/launch_commands.h"
#include "quarn/app/output_files.h"
#include "quarn/app/ui/control_identity.h"
#include "quarn/app/ui/frame_dialogs.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "shared/widgets/ui_text.h"

namespace {

// Each id becomes an object name, the dialog's through setObjectName and the widgets' through
// Identify, and the tests find the widgets by these names.
constexpr int kDialogId = 148;
constexpr int kListId = 1011;
constexpr int kChangedOnlyId = 1004;
constexpr int kMarkChangedId = 1005;
constexpr int kEditId = 1012;
constexpr int kOkId = 1013;
// Icon type passed to MessageBox for every error this dialog reports.
constexpr int kErrorIcon = 16;

}  // namespace

COutputFilesDlg::COutputFilesDlg(QWidget* parent, IFrameDialogs& dialogs, ILauncher& launcher)
    : QDialog(parent),
      m_dialogs(dialogs),
      m_launcher(launcher),
      m_list(new QListWidget(this)),
      m_changedOnly(Identify(new QCheckBox("&View changed files only", this), kChangedOnlyId,
                             "Only view files that have changed since last upload")),
      m_markChanged(Identify(new QCheckBox("&Mark opened files as changed", this), kMarkChangedId,
                             "Add edited files to Quarn changed files upload list")) {
    setObjectName(QString::number(kDialogId));
    setWindowTitle(FromBytes(g_strProgramTitle.Get()));
    Identify(m_list, kListId, "Double-click filename to edit");
    m_list->setMinimumSize(320, 240);
    auto* edit = Identify(new QPushButton("&Edit", this), kEditId, "Edit selected file");
    auto* ok = Identify(new QPushButton("OK", this), kOkId, "");
    // With Edit never becoming the default button on focus, Enter keeps triggering OK.
    edit->setAutoDefault(false);
    ok->setDefault(true);
    connect(edit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(ok, &QPushButton::clicked, this, &COutputFilesDlg::accept);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Edit(); });
    // The view key is saved on the click itself, not on OK, so it holds even when the dialog is
    // then cancelled.
    connect(m_changedOnly, &QCheckBox::clicked, this, [this](bool checked) {
        g_settings.Set(g_strProject.Get(), project_key::sco, checked ? 1 : 0);
        LoadList();
    });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(edit);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Output Files", this), 0, 0);
    layout->addWidget(m_list, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(m_changedOnly, 2, 0);
    layout->addWidget(m_markChanged, 3, 0);

    // The boxes are set before the first LoadList so the list starts in the saved view; setChecked
    // does not emit clicked, so this does not write the key back.
    const std::string project = g_strProject.Get();
    m_changedOnly->setChecked(g_settings.Get(project, project_key::sco) != 0);
    m_markChanged->setChecked(g_settings.Get(project, project_key::addedit2chg) != 0);
    LoadList();
}

// Reads the names afresh on each call, so a change file removed meanwhile shows up as an empty
// changed view on the next reload.
void COutputFilesDlg::LoadList() {
    m_list->clear();
    for (const std::string& name : OutputFileNames(m_changedOnly->isChecked()))
        m_list->addItem(FromBytes(name));
}

void COutputFilesDlg::Edit() {
    const QListWidgetItem* item = m_list->currentItem();
    // A current item can exist with its selection cleared; then Edit does nothing.
    if (item == nullptr || !item->isSelected()) return;
    const std::string name = ToBytes(item->text());
    std::string message;
    // A change list that cannot be written is reported; the file still opens.
    if (m_markChanged->isChecked() && !AddToChangeList(name, message)) ShowError(message);
    std::string path;
    // A name whose path cannot be resolved stops here, before any launch, so the user sees only
    // this one error for it.
    if (!OutputFilePath(name, path, message)) {
        ShowError(message);
        return;
    }
    // The 88 is the number the failure text carries ("ERROR 88- ..."); the command is the global
    // listviewer setting with the file path as its only argument.
    if (!StartHelper(m_launcher, 88, kListFileViewer,
                     SettingCommand(g_settings.GetGlobal(global_key::listviewer), {path}, ""),
                     &message))
        ShowError(message);
}

void COutputFilesDlg::ShowError(const std::string& text) {
    m_dialogs.MessageBox(this, FromBytes(text), windowTitle(), kErrorIcon);
}

// Only OK writes addedit2chg; closing or rejecting leaves the stored value as it was.
void COutputFilesDlg::accept() {
    g_settings.Set(g_strProject.Get(), project_key::addedit2chg,
                   m_markChanged->isChecked() ? 1 : 0);
    QDialog::accept();
}
