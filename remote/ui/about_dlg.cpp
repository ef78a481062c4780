/*
 * Builds the fixed-size About box: a 32-pixel picture beside the version text, above an OK button
 * that accepts the dialog, with a width floor so that the title bar has room for the whole
 * caption.
 */
#include "remote/ui/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "remote/ui/remote_icon.h"
#include "shared/widgets/caption_width.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("100");
    setWindowTitle("About remote");
    auto* icon = new QLabel;
    icon->setObjectName("icon");
    icon->setPixmap(RemotePicture(32));
    auto* text = new QLabel("Quarn remote V1.2");
    text->setObjectName("version");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    const QMargins margins = layout->contentsMargins();
    // The strut sets the width inside the margins, so taking both margins off makes the whole
    // window exactly CaptionWidth wide; for example, with a caption width of 200 and margins of 11
    // each, the strut is 178.
    layout->addStrut(CaptionWidth(*this, windowTitle()) - margins.left() - margins.right());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
