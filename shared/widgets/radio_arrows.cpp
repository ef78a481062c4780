/*
 * Makes arrow keys check the radio button they move the focus to: one event filter, owned by the
 * group and shared by its buttons, lets each button handle the key first and then clicks the group
 * member that received the focus.
 */
#include "shared/widgets/radio_arrows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>

namespace {

bool IsArrowKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// Lets the button move the focus first, then checks where it went.
class CArrowChecks : public QObject {
public:
    explicit CArrowChecks(QButtonGroup& group) : QObject(&group), m_group(group) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !IsArrowKey(static_cast<QKeyEvent*>(event)->key()))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button == nullptr) return false;
        // Delivering the key to the button first makes it move the focus; returning true keeps the
        // event from reaching the button a second time.
        static_cast<QObject*>(button)->event(event);
        auto* reached = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (reached != nullptr && reached != button && m_group.buttons().contains(reached) &&
            !reached->isChecked())
            reached->click();
        return true;
    }

private:
    QButtonGroup& m_group;
};

}  // namespace

void CheckRadioOnArrowKeys(QButtonGroup& group) {
    auto* filter = new CArrowChecks(group);
    for (QAbstractButton* button : group.buttons())
        button->installEventFilter(filter);
}
