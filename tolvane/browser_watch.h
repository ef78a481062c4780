#pragma once
// The browsers the preview starts, watched to their end: one that ends in failure within
// kBrowserFailureWindow of its start (a command that runs but cannot show the page, such as
// xdg-open with no browser behind it) is reported with the command's name, on the thread that
// owns the watch. A browser that ran longer has shown the page, and how it ends later is not
// reported. Nothing is reported once the watch is gone.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "shared/launcher.h"

inline constexpr std::chrono::seconds kBrowserFailureWindow{5};

class CBrowserWatch {
public:
    using Report = std::function<void(const QString& message)>;
    explicit CBrowserWatch(Report report);
    ~CBrowserWatch();
    CBrowserWatch(const CBrowserWatch&) = delete;
    CBrowserWatch& operator=(const CBrowserWatch&) = delete;

    // Starts `command` through `launcher` and watches it; as ILauncher::Launch.
    int Launch(ILauncher& launcher, const LaunchCommand& command);

private:
    // What the launcher's thread reaches: the receiver while the watch lives, under the mutex.
    struct Channel;
    std::shared_ptr<Channel> m_channel;
    QObject m_receiver;
    Report m_report;
};
