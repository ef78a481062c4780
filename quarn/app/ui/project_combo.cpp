/*
 * A combo box whose navigation, Enter and Return keys open its popup list instead of changing the
 * current item directly.
 */
#include "quarn/app/ui/project_combo.h"

#include <QKeyEvent>

void CProjectCombo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            showPopup();
            event->accept();
            return;
        default:
            // Any other key, typed letters included, keeps QComboBox's own handling.
            QComboBox::keyPressEvent(event);
    }
}
