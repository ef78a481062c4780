#pragma once
// What an insert command works on: the editing view, as the commands see it. They know the view
// only through this, so that the view can offer them in its own menu. GUI thread only.

#include <QString>

#include "tolvane/insert_frame.h"

class QWidget;

class IInsertTarget {
public:
    virtual ~IInsertTarget() = default;

    // The widget the command's dialogs open over; it has the keyboard once the command ends.
    virtual QWidget* Widget() = 0;
    // What an insert command takes from the view before its dialog opens: the caret line's
    // indentation, the `todo` setting, the selection and the view's statement scanner (valid while
    // the view lives).
    virtual InsertContext MakeInsertContext() = 0;
    // The data statements last chosen by the insert commands of this view.
    virtual DataMemory& Memory() = 0;
    // Replaces the selection with `result`'s text as one undo step and puts the caret at its
    // offset.
    virtual void ApplyInsert(const InsertResult& result) = 0;
    // `shift`: whether Shift counts as held (the HTML toolbar and the tool window pass theirs).
    virtual void InsertHtmlTag(const QString& tag, bool shift) = 0;
};
