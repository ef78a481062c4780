/*
 * Creates a label beside the field whose access key focuses it.
 */
#include "shared/widgets/buddy_label.h"

#include <QLabel>

QLabel* BuddyLabel(const QString& text, QWidget* field) {
    auto* label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    return label;
}
