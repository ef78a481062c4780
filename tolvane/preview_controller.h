#pragma once
// The preview of the script being edited: the page selector's list (the page of every "&html"
// statement of the active view, refilled as the list opens), the preview file written for the
// selected page, the browser started on it (watched for a failure at its start), and the
// refreshes by the 4-second timer and on the frame's focus loss. GUI thread only; the settings,
// prompts and launcher outlive it.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "platform/profile_file.h"
#include "tolvane/browser_watch.h"
#include "tolvane/preview_file.h"

class IEdPrompts;
class ILauncher;
class QComboBox;
class QWidget;

class CPreviewController : public QObject {
public:
    // What the preview needs of its frame: the window that owns its boxes, the whole text of the
    // active editor view (nullopt when none is active), and the status bar's message.
    struct Frame {
        QWidget* owner;
        std::function<std::optional<std::string>()> activeText;
        std::function<void(const QString&)> statusMessage;
    };

    CPreviewController(Frame frame, platform::ProfileFile& settings, IEdPrompts& prompts,
                       ILauncher& launcher, std::string programDir);

    // The page selector, for the frame's toolbar, which takes it over.
    QComboBox* Selector() const { return m_selector; }
    void FillSelector();

    enum class Result { kDone, kNoPageSelected, kPageNotFound };
    // Writes the preview of the selected page (and starts the browser on it when `browser`). A
    // page (or a subroutine it calls) not in the script empties the selector.
    Result Build(bool browser);
    // The commands Preview HTML (`browser`) and Refresh: Build, with a box for what went wrong.
    void RunCommand(bool browser);
    // The frame became inactive: with `autrefresh` 2 the preview is refreshed, unless the
    // browser just started is what took the focus.
    void FrameDeactivated();
    // The timer's tick: with `autrefresh` 1 the preview is refreshed.
    void OnTimer();

private:
    // A refresh nobody asked for: a box would take the keyboard from what the user is doing, so
    // the fault goes to the status bar.
    void AutoRefresh();

    Frame m_frame;
    platform::ProfileFile& m_settings;
    IEdPrompts& m_prompts;
    ILauncher& m_launcher;
    const std::string m_programDir;
    QComboBox* m_selector;
    QTimer m_timer;
    CPreviewFile m_file;
    // Set by starting the browser; the next deactivation (the browser's window) refreshes nothing.
    bool m_bBrowserStarted = false;
    CBrowserWatch m_browserWatch;
};
