/*
 * Shows upload progress as a 0 to 100 bar with a Cancel button; SetProgress moves the bar, puts
 * the caption in the title and fits the window to it. Cancel and Escape reach reject, which only
 * sets g_bCancelRequested and leaves the dialog open.
 */
#include "quarn/app/ui/progress_dlg.h"

#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "quarn/services/program_context.h"
#include "shared/widgets/caption_width.h"

CProgressDlg::CProgressDlg(QWidget* parent) : QDialog(parent), m_bar(new QProgressBar(this)) {
    setObjectName("160");
    setWindowTitle("Uploading");
    m_bar->setObjectName("1028");
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setMinimumWidth(320);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    // Not auto-default, and keyPressEvent drops Return and Enter, so neither key cancels or closes
    // the dialog.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &CProgressDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
}

void CProgressDlg::SetProgress(int position, const QString& caption) {
    m_bar->setValue(position);
    setWindowTitle(caption);
    FitCaption(*this);
}

int CProgressDlg::Position() const {
    return m_bar->value();
}

void CProgressDlg::reject() {
    g_bCancelRequested = true;
}

void CProgressDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
