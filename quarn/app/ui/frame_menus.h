#pragma once
// The main window's menu bar and the icons of its commands.

#include <QIcon>
#include <functional>

class QAction;
class QMenuBar;
class QStyle;

// The icon of command `id` on the toolbars, in the platform's style; none for a command that has
// no icon.
QIcon FrameCommandIcon(const QStyle& style, int id);
// The main window's menus on `bar`, each item the action `command` gives for the item's id.
void AddFrameMenus(QMenuBar& bar, const std::function<QAction*(int)>& command);
