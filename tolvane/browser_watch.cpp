/*
 * Launches a program through a launcher and, when it ends with a failure status within
 * kBrowserFailureWindow of the launch, posts a message to the report callback through the
 * receiver's event queue. A Channel shared between the watch and each exit callback holds the
 * receiver behind a mutex; the destructor clears it, so exits after that post nothing.
 */
#include "tolvane/browser_watch.h"

#include <mutex>

// Shared, so an exit callback that holds a copy keeps the mutex alive after the watch is gone.
struct CBrowserWatch::Channel {
    std::mutex mutex;
    QObject* receiver;
};

CBrowserWatch::CBrowserWatch(Report report)
    : m_channel(std::make_shared<Channel>()), m_report(std::move(report)) {
    m_channel->receiver = &m_receiver;
}

// Once the receiver is cleared no report is posted, and the ones posted before go with it.
CBrowserWatch::~CBrowserWatch() {
    std::lock_guard lock(m_channel->mutex);
    m_channel->receiver = nullptr;
}

int CBrowserWatch::Launch(ILauncher& launcher, const LaunchCommand& command) {
    const QString program = QString::fromStdString(command.program);
    const auto started = std::chrono::steady_clock::now();
    return launcher.LaunchWatched(command, [this, channel = m_channel, program,
                                            started](int exitStatus) {
        // A status lost (-1) tells nothing.
        if (exitStatus <= 0 || std::chrono::steady_clock::now() - started > kBrowserFailureWindow)
            return;
        const QString message = QStringLiteral(
                                    "Error- web browser %1 ended with exit status %2. Check Quarn "
                                    "program settings.")
                                    .arg(program)
                                    .arg(exitStatus);
        // The lock is held from the check through the post, so the destructor cannot clear the
        // receiver between them.
        std::lock_guard lock(channel->mutex);
        if (channel->receiver == nullptr) return;
        QMetaObject::invokeMethod(
            channel->receiver, [this, message] { m_report(message); }, Qt::QueuedConnection);
    });
}
