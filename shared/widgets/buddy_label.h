#pragma once
// A field's label whose access key (the letter after '&') moves the focus to the field.

class QLabel;
class QString;
class QWidget;

// Made as a child of `field`'s parent; the caller puts it into a layout.
QLabel* BuddyLabel(const QString& text, QWidget* field);
