/*
 * Builds the main window's menu bar from command ids and picks toolbar icons from the platform
 * style. The caller's `command` function supplies the action for each id; the menus only place
 * those actions.
 */
#include "quarn/app/ui/frame_menus.h"

#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <initializer_list>

#include "quarn/app/ui/frame_commands.h"

using namespace frame_command;

QIcon FrameCommandIcon(const QStyle& style, int id) {
    // A short linear table: an id not listed gets an empty icon.
    static constexpr struct {
        int id;
        QStyle::StandardPixmap icon;
    } kIcons[] = {
        {kPublish, QStyle::SP_DialogApplyButton},
        {kOpenRunScript, QStyle::SP_MediaPlay},
        {kFtp, QStyle::SP_ArrowUp},
        {kCancel, QStyle::SP_BrowserStop},
        {kOpenEditScript, QStyle::SP_FileDialogDetailedView},
        {kPreview, QStyle::SP_DirHomeIcon},
        {kListOutput, QStyle::SP_FileDialogContentsView},
        {kNewProject, QStyle::SP_FileDialogNewFolder},
        {kDeleteProject, QStyle::SP_TrashIcon},
        {kEventLog, QStyle::SP_FileDialogInfoView},
        {kContextHelp, QStyle::SP_TitleBarContextHelpButton},
    };
    for (const auto& entry : kIcons)
        if (entry.id == id) return style.standardIcon(entry.icon);
    return {};
}

void AddFrameMenus(QMenuBar& bar, const std::function<QAction*(int)>& command) {
    const auto add = [&command](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids) {
            // Id 0 marks a separator, so no command can be placed here under that id.
            if (id == 0) {
                menu->addSeparator();
            } else {
                menu->addAction(command(id));
            }
        }
    };
    add(bar.addMenu("&File"),
        {kOpenRunScript, kOpenEditScript, kEditOutputFiles, kOpenDatabase, 0, kExit});
    QMenu* project = bar.addMenu("&Project");
    add(project, {kPreview, kPublish});
    // Upload is a submenu of Project; its three commands are reached only through it.
    add(project->addMenu("&Upload"), {kUploadChanged, kUploadAllOutput, kUploadDirectory});
    add(project,
        {kResetUpload, 0, kNewProject, kSelectProject, kDeleteProject, 0, kProjectSettings});
    add(bar.addMenu("&View"),
        {kShowMainBar, kShowProjectBar, kShowStatusBar, kShowScripts, 0, kListOutput, kEventLog});
    // kFtp, kCancel and kContextHelp appear in none of the menus built here.
    add(bar.addMenu("&Tools"), {kWizard, kTolvane, 0, kClearError, kProgramSettings});
    add(bar.addMenu("&Help"), {kHelpTopics});
}
