/*
 * Builds the two start-up dialogs in code and runs the readme prompt. Every dialog, button and
 * checkbox gets its numeric id as its object name (161, 137, 1, 2, 1004), so callers can find them
 * with findChild by that number. CReadmeDlg keeps a pointer to its checkbox, which DontShowAgain
 * reads after the modal loop has ended. OfferReadme asks ReadmeWanted first, runs the prompt with
 * exec, and hands the answer and the tick to AnswerReadme along with the launcher. It shows a
 * message box only when AnswerReadme fails and returns text.
 */
#include "quarn/app/ui/startup_dlgs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "quarn/app/readme_offer.h"
#include "quarn/app/startup.h"
#include "quarn/app/ui/frame_dialogs.h"
#include "quarn/services/program_context.h"
#include "shared/widgets/ui_text.h"

namespace {

constexpr int kReadmeDlgId = 161;
constexpr int kAlreadyRunningDlgId = 137;
constexpr int kDontShowId = 1004;
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr int kTextWidth = 360;
// Passed as the message box type when the readme cannot be opened.
constexpr int kErrorIcon = 16;

// Wraps long sentences and keeps them at least kTextWidth pixels wide, so the dialog does not
// shrink to a narrow, tall column.
QLabel* Text(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setMinimumWidth(kTextWidth);
    return label;
}

// The object name is the id in decimal: id 2 gives "2", which findChild<QPushButton*>("2") finds.
QPushButton* Button(const QString& text, int id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

// Buttons centred in a row below the dialog's text.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    // The stretches on both sides take up the spare width, so the buttons stay together in the
    // middle.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addStretch();
    return row;
}

}  // namespace

// The checkbox is a child of the dialog, so it lives and dies with it; it starts unticked.
CReadmeDlg::CReadmeDlg(QWidget* parent)
    : QDialog(parent), m_dontShow(new QCheckBox("&Don't show me this message again", this)) {
    setObjectName(QString::number(kReadmeDlgId));
    setWindowTitle("Quarn");
    m_dontShow->setObjectName(QString::number(kDontShowId));
    QPushButton* yes = Button("YES", kOkId, this);
    QPushButton* no = Button("NO", kCancelId, this);
    // As the default button, YES is what Enter presses.
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        Text("Walked-through examples are provided in \"readme.txt\" to help you "
             "evaluate this software.",
             this));
    layout->addWidget(Text("View readme now?", this));
    layout->addWidget(m_dontShow);
    layout->addLayout(ButtonRow({yes, no}));
}

// Valid after exec() returns, because the dialog object, and so the checkbox, still exists on the
// caller's stack.
bool CReadmeDlg::DontShowAgain() const {
    return m_dontShow->isChecked();
}

CAlreadyRunningDlg::CAlreadyRunningDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(kAlreadyRunningDlgId));
    // The title comes from the program title at construction time, unlike the readme prompt's
    // fixed "Quarn".
    setWindowTitle(FromBytes(g_strProgramTitle.Get()));
    QPushButton* ok = Button("OK", kOkId, this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text(FromBytes(kAlreadyRunningNotice), this));
    layout->addLayout(ButtonRow({ok}));
}

void OfferReadme(QWidget* owner, ILauncher& launcher, IFrameDialogs& dialogs) {
    if (!ReadmeWanted()) return;
    CReadmeDlg prompt(owner);
    // Only YES accepts; NO, Escape and the close box all reject, so any of them gives view ==
    // false.
    const bool view = prompt.exec() == QDialog::Accepted;
    std::string message;
    // A failure that leaves `message` empty shows no box.
    if (!AnswerReadme(view, prompt.DontShowAgain(), launcher, &message) && !message.empty())
        dialogs.MessageBox(owner, FromBytes(message), FromBytes(g_strProgramTitle.Get()),
                           kErrorIcon);
}
