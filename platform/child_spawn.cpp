/*
 * Builds a posix_spawn set-up in which each step folds its success into m_bReady, so one failed
 * step makes Start return nullopt without spawning anything. Start adds a last action that closes
 * every descriptor above standard error, then spawns through a PATH lookup. WaitForChild turns a
 * wait status into a shell-style exit code. WaitForChildGroup waits on a pidfd in slices so it can
 * check a stop flag between them, and on stop ends the child's whole group.
 */
#include "platform/child_spawn.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor.h"

namespace platform {

ChildSpawn::ChildSpawn() {
    // Each init result is kept apart so the destructor destroys only what was initialised.
    m_bActions = ::posix_spawn_file_actions_init(&m_actions) == 0;
    m_bAttributes = ::posix_spawnattr_init(&m_attributes) == 0;
    sigset_t none;
    sigset_t all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    // SETSIGMASK with the empty set clears the child's mask, and SETSIGDEF with the full set
    // resets every signal to its default, including any this process ignores.
    m_bReady =
        m_bActions && m_bAttributes && ::posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
        ::posix_spawnattr_setsigdefault(&m_attributes, &all) == 0 &&
        ::posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
            0;
}

ChildSpawn::~ChildSpawn() {
    if (m_bAttributes) ::posix_spawnattr_destroy(&m_attributes);
    if (m_bActions) ::posix_spawn_file_actions_destroy(&m_actions);
}

void ChildSpawn::NewProcessGroup() {
    short flags = 0;
    // setflags replaces the whole flag word, so the constructor's flags are read back and
    // SETPGROUP is ORed in. A pgroup of 0 makes the child's group id its own pid.
    m_bReady = m_bReady && ::posix_spawnattr_getflags(&m_attributes, &flags) == 0 &&
               ::posix_spawnattr_setpgroup(&m_attributes, 0) == 0 &&
               ::posix_spawnattr_setflags(&m_attributes, flags | POSIX_SPAWN_SETPGROUP) == 0;
}

void ChildSpawn::Redirect(int fd, int target) {
    m_bReady = m_bReady && ::posix_spawn_file_actions_adddup2(&m_actions, fd, target) == 0;
}

void ChildSpawn::Open(int target, const char* path, int flags) {
    m_bReady =
        m_bReady && ::posix_spawn_file_actions_addopen(&m_actions, target, path, flags, 0) == 0;
}

void ChildSpawn::ChangeDirectory(const std::string& dir) {
    m_bReady = m_bReady && ::posix_spawn_file_actions_addchdir_np(&m_actions, dir.c_str()) == 0;
}

std::optional<pid_t> ChildSpawn::Start(const std::string& program,
                                       const std::vector<std::string>& argv) {
    // Added after every Redirect and Open, so descriptors placed at 0 to 2 survive; a target above
    // 2 is closed again by this action.
    m_bReady =
        m_bReady && ::posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1) == 0;
    std::vector<char*> args;
    // The pointers borrow argv's strings; the const_cast only fits the char* array the call takes.
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    // The child's argument list must end with a null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (!m_bReady ||
        ::posix_spawnp(&pid, program.c_str(), &m_actions, &m_attributes, args.data(), environ) != 0)
        return std::nullopt;
    return pid;
}

int WaitForChild(pid_t pid) {
    int status = 0;
    // Only a signal interruption is retried; any other failure, such as ECHILD when the status was
    // lost, gives -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // Example: a child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

namespace {

// True once `child` has ended (it is left to reap), false when `milliseconds` passed first.
bool EndsWithin(int child, int milliseconds) {
    // POLLIN on a pidfd means the process has terminated.
    pollfd ended{child, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&ended, 1, milliseconds);
        // An interrupted poll restarts with the full timeout; any other poll error counts as not
        // ended.
        if (ready >= 0 || errno != EINTR) return ready > 0;
    }
}

}  // namespace

int WaitForChildGroup(pid_t pid, const std::atomic<bool>& stop) {
    // A descriptor that turns readable when the child ends; without one, only the plain wait.
    const UniqueFd child(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    // Without a pidfd the stop flag is never looked at.
    if (!child) return WaitForChild(pid);
    while (!stop) {
        if (EndsWithin(child.Get(), kStopPollMilliseconds)) return WaitForChild(pid);
    }
    // The leader is not reaped before the SIGKILL, so its group id cannot be reused meanwhile.
    ::kill(-pid, SIGTERM);
    // Lasts the grace period or until the leader ends. The result is not needed, since SIGKILL
    // follows either way.
    EndsWithin(child.Get(), kStopGraceMilliseconds);
    ::kill(-pid, SIGKILL);
    return WaitForChild(pid);
}

}  // namespace platform
