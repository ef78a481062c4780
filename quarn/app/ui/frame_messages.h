#pragma once
// The main window's message boxes: over the window, captioned with the program's title, shown
// through the dialogs seam so that tests answer them. GUI thread only.

#include <QString>
#include <string_view>

class IFrameDialogs;
class QWidget;

class CFrameMessages {
public:
    // `owner` and `dialogs` outlive this.
    CFrameMessages(QWidget* owner, IFrameDialogs& dialogs) : m_owner(owner), m_dialogs(dialogs) {}

    // The program's title, the caption of the main window and of its boxes.
    static QString Caption();
    // A box of style `type` (the prompt interface's styles) showing `text` as it is; the button
    // pressed.
    int Show(std::string_view text, int type) const;
    // An error box showing `text` with the program's title put in for its name.
    void Error(std::string_view text) const;

private:
    QWidget* m_owner;
    IFrameDialogs& m_dialogs;
};
