/*
 * Maps the priority setting to a nice value and applies it to the calling thread.
 * SetProcessPriorityFromSettings reads the global key and passes it to SetProcessPriorityClass.
 * That function derives the target from NiceForPriorityClass and StartNice, does nothing when the
 * thread already has it, and otherwise calls SetThreadNice; a refusal becomes a message for
 * ReportPriorityRefusal. StartNice keeps its first reading, so its first call must come before the
 * main thread changes its own value.
 */
#include "quarn/app/process_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "quarn/services/event_log.h"
#include "quarn/services/settings.h"

namespace {

constexpr int kHighNice = -10;

// The calling thread's nice value; getpriority's -1 is a value too, so errno tells.
int ThreadNice() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    return errno == 0 ? nice : 0;
}

}  // namespace

std::optional<int> NiceForPriorityClass(int priorityClass, int startNice) {
    switch (priorityClass) {
        case 0:
            // min keeps a program started higher than high where it was: min(-10, 10) is -10, but
            // min(-10, -15) stays -15.
            return std::min(kHighNice, startNice);
        case 1:
            return startNice;
        case 2:
            return kIdleNice;
        default:
            return std::nullopt;
    }
}

int StartNice() {
    // The main thread's id is the process id, whichever thread asks first.
    static const int start = [] {
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
        return errno == 0 ? nice : 0;
    }();
    return start;
}

int SetProcessPriorityFromSettings(std::string* message) {
    return SetProcessPriorityClass(g_settings.GetGlobal(global_key::priority), message);
}

int SetProcessPriorityClass(int priorityClass, std::string* message) {
    const std::optional<int> nice = NiceForPriorityClass(priorityClass, StartNice());
    // An unknown class is not a failure: 1 and no change.
    if (!nice) return 1;
    const int current = ThreadNice();
    // Returning early here makes no system call, so a thread already at the target is never
    // refused.
    if (*nice == current) return 1;
    std::string reason;
    if (SetThreadNice(*nice, &reason)) return 1;
    *message = "Unable to set the process priority to nice " + std::to_string(*nice) +
               " (it stays at " + std::to_string(current) + "): " + reason;
    return 0;
}

int SetThreadNice(int nice, std::string* reason) {
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice) == 0) return 1;
    *reason = std::strerror(errno);
    return 0;
}

void ReportPriorityRefusal(const std::string& message) {
    std::fprintf(stderr, "quarn: %s\n", message.c_str());
    std::fflush(stderr);
    // With logen 0 the refusal goes to standard error only.
    if (g_settings.GetGlobal(global_key::logen) != 0) AppendEventLog(message);
}
