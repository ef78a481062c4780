#pragma once
// What a connection of the remote-control server reports to and asks of its owner: its jobs, the
// main window, and its password checks, whose answers the owner's logon guard may hold back.
// Used only on the server thread.

#include <cstdint>
#include <string_view>

#include "platform/message_queue.h"
#include "quarn/app/task_job.h"

class ISvrConnectionHost {
public:
    virtual ~ISvrConnectionHost() = default;

    // Posts `job`, whose result is then awaited until it has ended.
    virtual void PostJob(TaskJob job) = 0;
    // A remote job's result is awaited.
    virtual bool JobAwaited() const = 0;
    // The main window, for the project selection of PROJECT; may be null.
    virtual platform::MessageQueue* MainWindow() const = 0;

    // Connection `id` from `peer` (IPv4, host order) has a password to check: true when it may
    // be checked and answered now; otherwise the connection holds it until it is handed back.
    virtual bool MayAnswerPassword(RequesterId id, std::uint32_t peer) = 0;
    virtual void LogonAccepted(std::uint32_t peer) = 0;
    // A refused password of `user`.
    virtual void LogonRefused(std::uint32_t peer, std::string_view user) = 0;
};
