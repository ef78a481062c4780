#include "quarn/app/ui/frame_menus.h"

#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <initializer_list>

#include "quarn/app/ui/frame_commands.h"

using namespace frame_command;

QIcon FrameCommandIcon(const QStyle& style, int id) {
    switch (id) {
        case kPublish:
            return style.standardIcon(QStyle::SP_DialogApplyButton);
        case kOpenRunScript:
            return style.standardIcon(QStyle::SP_MediaPlay);
        case kFtp:
            return style.standardIcon(QStyle::SP_ArrowUp);
        case kCancel:
            return style.standardIcon(QStyle::SP_BrowserStop);
        case kOpenEditScript:
            return style.standardIcon(QStyle::SP_FileDialogDetailedView);
        case kPreview:
            return style.standardIcon(QStyle::SP_DirHomeIcon);
        case kListOutput:
            return style.standardIcon(QStyle::SP_FileDialogContentsView);
        case kNewProject:
            return style.standardIcon(QStyle::SP_FileDialogNewFolder);
        case kDeleteProject:
            return style.standardIcon(QStyle::SP_TrashIcon);
        case kEventLog:
            return style.standardIcon(QStyle::SP_FileDialogInfoView);
        case kContextHelp:
            return style.standardIcon(QStyle::SP_TitleBarContextHelpButton);
        default:
            return {};
    }
}

void AddFrameMenus(QMenuBar& bar, const std::function<QAction*(int)>& command) {
    const auto add = [&command](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids) {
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
    add(project->addMenu("&Upload"), {kUploadChanged, kUploadAllOutput, kUploadDirectory});
    add(project,
        {kResetUpload, 0, kNewProject, kSelectProject, kDeleteProject, 0, kProjectSettings});
    add(bar.addMenu("&View"),
        {kShowMainBar, kShowProjectBar, kShowStatusBar, kShowScripts, 0, kListOutput, kEventLog});
    add(bar.addMenu("&Tools"), {kWizard, kTolvane, 0, kClearError, kProgramSettings});
    add(bar.addMenu("&Help"), {kHelpTopics});
}
