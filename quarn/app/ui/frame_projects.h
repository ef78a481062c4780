#pragma once
// The main window's projects: the project selector on its main toolbar, switching the active
// project from it, and the New Project, Delete Project and Reset Upload commands. GUI thread
// only; like the window, it never waits for g_csProject: a command that needs the project does
// nothing while a job holds it.

#include <functional>

#include "quarn/app/ui/frame_messages.h"

class IFrameDialogs;
class QComboBox;
class QWidget;

class CFrameProjects {
public:
    // `selector` lists the projects; `idle` tells whether no job runs; `changed` runs once the
    // active project or the list of projects changed. `owner`, `selector` and `dialogs` outlive
    // this.
    CFrameProjects(QWidget* owner, QComboBox& selector, IFrameDialogs& dialogs,
                   std::function<bool()> idle, std::function<void()> changed);

    // Lists the projects, the active one selected.
    void Fill();
    // Selects the project a job has just made active.
    void SelectPending();
    // Makes the project at `index` of the selector active; the selector goes back to the active
    // one when it cannot be.
    void Switch(int index);
    void New();
    void Delete();
    void ResetUpload();

private:
    QWidget* m_owner;
    QComboBox& m_selector;
    IFrameDialogs& m_dialogs;
    std::function<bool()> m_idle;
    std::function<void()> m_changed;
    CFrameMessages m_messages;
};
