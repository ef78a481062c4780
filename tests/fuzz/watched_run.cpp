/*
 * Runs one script of a test project on a thread of its own with a large stack, and waits for it
 * under a time limit. RunWatched hands the thread a heap-allocated shared_ptr to RunState; the
 * thread copies it and frees the box, so the state lives as long as either side still holds a
 * reference. If the run has not finished by kCancelAfter, g_bCancelRequested is raised and the
 * wait goes on for up to kGiveUpAfter more; a run still going after that is detached and its
 * outcome is never read. OutcomeFault turns a WatchedRun into a description of what went wrong, or
 * "" when the outcome is acceptable.
 */
#include "tests/fuzz/watched_run.h"

#include <pthread.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "quarn/services/odbc_cancel_watch.h"
#include "quarn/services/program_context.h"

namespace fuzz {

namespace {

// 64 << 20 = 67,108,864 bytes of stack for the run's thread, set explicitly rather than left to
// the platform default.
constexpr std::size_t kTaskStackBytes = 64u << 20;
constexpr std::string_view kComplete = "Script execution complete.";
constexpr std::string_view kCancelled = "Script execution terminated by user.";

// Shared by the watchdog and the run's thread; a hung thread keeps its own reference.
struct RunState {
    // Not owned; RunWatched points it at the caller's project.
    const script_testing::ScriptTestProject* project = nullptr;
    std::string scriptName;
    std::mutex mutex;
    std::condition_variable done;
    // Set only by RunThread and read only under mutex, serving as the predicate for the waits on
    // done.
    bool finished = false;
    script_testing::ScriptRun run;
};

void* RunThread(void* arg) {
    // The shared_ptr is copied out of the heap box before the box is deleted, so this thread's own
    // reference keeps RunState alive even after RunWatched has returned.
    std::shared_ptr<RunState> state(*static_cast<std::shared_ptr<RunState>*>(arg));
    delete static_cast<std::shared_ptr<RunState>*>(arg);
    // The script runs without holding the lock; only storing the result takes it, so the
    // watchdog's timed wait is never blocked by the run.
    script_testing::ScriptRun run = state->project->RunFile(state->scriptName);
    const std::lock_guard lock(state->mutex);
    state->run = std::move(run);
    state->finished = true;
    state->done.notify_all();
    return nullptr;
}

// Creates the thread with kTaskStackBytes of stack. If creation fails, the boxed pointer is freed
// here, since RunThread never ran to take it. pthread functions return an error code rather than
// setting errno, which is why strerror is given `failed`.
bool StartDetached(const std::shared_ptr<RunState>& state, pthread_t& thread, std::string& error) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        error = "pthread_attr_init failed";
        return false;
    }
    auto* arg = new std::shared_ptr<RunState>(state);
    // A failed setstacksize skips pthread_create, so no thread is ever started with the default
    // stack.
    int failed = pthread_attr_setstacksize(&attr, kTaskStackBytes);
    if (failed == 0) failed = pthread_create(&thread, &attr, RunThread, arg);
    pthread_attr_destroy(&attr);
    if (failed != 0) {
        delete arg;
        error = std::string("cannot start the run's thread: ") + std::strerror(failed);
        return false;
    }
    return true;
}

}  // namespace

WatchedRun RunWatched(const script_testing::ScriptTestProject& project,
                      std::string_view scriptName) {
    // Never ended: a run left detached may still be inside a watched call when the process ends.
    [[maybe_unused]] static const OdbcCancelWatcher* const watcher = new OdbcCancelWatcher;
    auto state = std::make_shared<RunState>();
    state->project = &project;
    state->scriptName = scriptName;
    WatchedRun watched;
    pthread_t thread;
    std::string error;
    // A thread that could not be started is reported as a finished run whose message is the error,
    // not as a hang.
    if (!StartDetached(state, thread, error)) {
        watched.finished = true;
        watched.run.message = error;
        return watched;
    }
    {
        std::unique_lock lock(state->mutex);
        const auto started = std::chrono::steady_clock::now();
        // With a predicate, wait_until ignores spurious wakeups and returns false only when the
        // deadline passes with finished still false.
        if (!state->done.wait_until(lock, started + kCancelAfter,
                                    [&] { return state->finished; })) {
            g_bCancelRequested = true;
            watched.cancelled = true;
            // Both deadlines count from `started`, so this second wait lasts at most kGiveUpAfter
            // beyond the first one.
            state->done.wait_until(lock, started + kCancelAfter + kGiveUpAfter,
                                   [&] { return state->finished; });
        }
        watched.finished = state->finished;
        // Copied under the lock, because the thread writes run under the same mutex.
        if (watched.finished) watched.run = state->run;
    }
    if (!watched.finished) {
        // The thread's own RunState reference keeps the state valid after this return;
        // g_bCancelRequested stays raised in this case.
        pthread_detach(thread);
        return watched;
    }
    // The flag is lowered only after the join, so a later run starts with it down.
    pthread_join(thread, nullptr);
    g_bCancelRequested = false;
    return watched;
}

// "" means acceptable: a result of 1 with exactly kComplete, a result of 0 whose message starts
// with "ERROR", a cancelled run that ended with kCancelled, or any message at result 0 when
// mayDieWithText is set. Any other result value is reported by its number.
std::string OutcomeFault(const WatchedRun& watched, bool mayDieWithText) {
    if (!watched.finished) {
        return "no return " + std::to_string(kGiveUpAfter.count()) +
               " s after the cancel, raised " + std::to_string(kCancelAfter.count()) +
               " s into the run";
    }
    const script_testing::ScriptRun& run = watched.run;
    if (run.result == 1) {
        return run.message == kComplete ? "" : "succeeded with the message \"" + run.message + "\"";
    }
    if (run.result != 0) return "returned " + std::to_string(run.result);
    if (run.message.starts_with("ERROR")) return "";
    if (watched.cancelled && run.message == kCancelled) return "";
    if (mayDieWithText) return "";
    return "failed with the message \"" + run.message + "\"";
}

}  // namespace fuzz
