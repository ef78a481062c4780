// A test-only LD_PRELOAD library that counts the file operations of a process that write, rename,
// remove or create below one directory, and fails the Nth of them, to see how a program handles
// a failure at each step. Only paths below FAULT_FS_DIR count, so the C library's own files,
// sockets, pipes and anything outside that directory are left alone.
//   FAULT_FS_DIR     the directory (an absolute path without symbolic links); unset: nothing
//                    is counted
//   FAULT_FS_AT      N: the Nth counted operation fails; unset or 0: none fails
//   FAULT_FS_ACTION  "ENOSPC" or "EIO": the operation fails with that error without being done;
//                    "kill": the process kills itself with SIGKILL instead of doing it
//   FAULT_FS_STICKY  "1": every operation from the Nth on fails as well, as on a full disk
//   FAULT_FS_TRACE   a file to which each counted operation appends "N call path" (and
//                    " FAILED" at the failed one)
//   FAULT_FS_ARMED   a file: operations count only while it exists, so that a long-running
//                    process is counted from the start of the job the test asks for
// Counted: open/openat/creat that may write or create, write/pwrite/writev, ftruncate, fsync,
// fdatasync, a close of a descriptor that was written, rename/renameat/renameat2,
// unlink/unlinkat/remove/rmdir, mkdir/mkdirat, truncate.

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

constexpr int kMaxFd = 4096;

struct Config {
    bool active = false;
    char dir[PATH_MAX] = {};
    size_t dirLength = 0;
    long failAt = 0;
    bool sticky = false;
    int error = 0;  // 0: kill
    int traceFd = -1;
    const char* armed = nullptr;
};

std::once_flag g_once;
Config g_config;
std::mutex g_mutex;
long g_count = 0;
// Descriptors that a counted write went to; closing one counts.
std::atomic<bool> g_written[kMaxFd];

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Configure() {
    const char* dir = getenv("FAULT_FS_DIR");
    if (dir == nullptr || *dir != '/' || strlen(dir) >= sizeof g_config.dir) return;
    strcpy(g_config.dir, dir);
    g_config.dirLength = strlen(dir);
    while (g_config.dirLength > 1 && g_config.dir[g_config.dirLength - 1] == '/')
        g_config.dir[--g_config.dirLength] = '\0';
    if (const char* at = getenv("FAULT_FS_AT")) g_config.failAt = atol(at);
    if (const char* sticky = getenv("FAULT_FS_STICKY")) g_config.sticky = strcmp(sticky, "1") == 0;
    const char* action = getenv("FAULT_FS_ACTION");
    if (action == nullptr || strcmp(action, "EIO") == 0)
        g_config.error = EIO;
    else if (strcmp(action, "ENOSPC") == 0)
        g_config.error = ENOSPC;
    else if (strcmp(action, "kill") == 0)
        g_config.error = 0;
    if (const char* trace = getenv("FAULT_FS_TRACE")) {
        using OpenFn = int (*)(const char*, int, ...);
        g_config.traceFd =
            Next<OpenFn>("open")(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    }
    g_config.armed = getenv("FAULT_FS_ARMED");
    g_config.active = true;
}

const Config& Settings() {
    std::call_once(g_once, Configure);
    return g_config;
}

bool Below(const char* path) {
    const Config& config = Settings();
    return strncmp(path, config.dir, config.dirLength) == 0 &&
           (path[config.dirLength] == '/' || path[config.dirLength] == '\0');
}

// A path as the process named it, made absolute.
struct FullPath {
    char text[PATH_MAX * 2] = {};
};

// Whether `path`, taken relative to `dirFd` as the *at calls take it, is below the directory;
// `full` gets it made absolute.
bool PathCounts(int dirFd, const char* path, FullPath& full) {
    if (!Settings().active || path == nullptr) return false;
    if (*path == '/') {
        strncat(full.text, path, PATH_MAX - 1);
        return Below(full.text);
    }
    if (dirFd == AT_FDCWD) {
        if (getcwd(full.text, PATH_MAX) == nullptr) return false;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
        const ssize_t n = readlink(link, full.text, PATH_MAX - 1);
        if (n <= 0) return false;
        full.text[n] = '\0';
    }
    strcat(full.text, "/");
    strncat(full.text, path, PATH_MAX - 1);
    return Below(full.text);
}

// Whether the file open as `fd` is below the directory; `full` gets its path.
bool FdCounts(int fd, FullPath& full) {
    if (!Settings().active || fd < 0) return false;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, full.text, PATH_MAX - 1);
    if (n <= 0) return false;
    full.text[n] = '\0';
    return Below(full.text);
}

// Counts one operation; true when it is the one to fail (errno is then set). Kills the process
// instead when that is the action.
bool Fails(const char* call, const FullPath& path) {
    const Config& config = Settings();
    if (config.armed != nullptr && access(config.armed, F_OK) != 0) return false;
    std::lock_guard lock(g_mutex);
    const long number = ++g_count;
    const bool fails =
        config.failAt > 0 && (number == config.failAt || (config.sticky && number > config.failAt));
    if (config.traceFd >= 0) {
        char line[sizeof path.text + 128];
        const int n = snprintf(line, sizeof line, "%ld %s %s%s\n", number, call, path.text,
                               fails ? " FAILED" : "");
        static const auto realWrite = Next<ssize_t (*)(int, const void*, size_t)>("write");
        if (n > 0) (void)realWrite(config.traceFd, line, static_cast<size_t>(n));
    }
    if (!fails) return false;
    if (config.error == 0) kill(getpid(), SIGKILL);
    errno = config.error;
    return true;
}

// Counts an operation on `path` relative to `dirFd` when it is below the directory; true when it
// fails.
bool PathFails(const char* call, int dirFd, const char* path) {
    FullPath full;
    return PathCounts(dirFd, path, full) && Fails(call, full);
}

// The same for an operation on the open file `fd`.
bool FdFails(const char* call, int fd) {
    FullPath full;
    return FdCounts(fd, full) && Fails(call, full);
}

// A rename counts when either name is below the directory; the trace names the target.
bool RenameFails(int fromDir, const char* from, int toDir, const char* to) {
    FullPath fromPath;
    FullPath toPath;
    const bool source = PathCounts(fromDir, from, fromPath);
    return (PathCounts(toDir, to, toPath) || source) && Fails("rename", toPath);
}

bool Writes(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

void NoteWritten(int fd) {
    if (fd >= 0 && fd < kMaxFd) g_written[fd] = true;
}

template <typename F>
int OpenAt(const char* name, F real, int dirFd, const char* path, int flags, mode_t mode) {
    if (Writes(flags) && PathFails(name, dirFd, path)) return -1;
    const int fd = real(dirFd, path, flags, mode);
    if (fd >= 0 && fd < kMaxFd) g_written[fd] = false;
    return fd;
}

mode_t ModeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

using OpenAtFn = int (*)(int, const char*, int, ...);

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    static const OpenAtFn real = Next<OpenAtFn>("openat");
    return OpenAt("open", real, AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    static const OpenAtFn real = Next<OpenAtFn>("openat64");
    return OpenAt("open", real, AT_FDCWD, path, flags, mode);
}

int openat(int dirFd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    static const OpenAtFn real = Next<OpenAtFn>("openat");
    return OpenAt("openat", real, dirFd, path, flags, mode);
}

int openat64(int dirFd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    static const OpenAtFn real = Next<OpenAtFn>("openat64");
    return OpenAt("openat", real, dirFd, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
    return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode) {
    return open64(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    FullPath full;
    if (FdCounts(fd, full)) {
        if (Fails("write", full)) return -1;
        NoteWritten(fd);
    }
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    FullPath full;
    if (FdCounts(fd, full)) {
        if (Fails("pwrite", full)) return -1;
        NoteWritten(fd);
    }
    return real(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    FullPath full;
    if (FdCounts(fd, full)) {
        if (Fails("pwrite", full)) return -1;
        NoteWritten(fd);
    }
    return real(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* vectors, int count) {
    static const auto real = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    FullPath full;
    if (FdCounts(fd, full)) {
        if (Fails("writev", full)) return -1;
        NoteWritten(fd);
    }
    return real(fd, vectors, count);
}

int ftruncate(int fd, off_t length) {
    static const auto real = Next<int (*)(int, off_t)>("ftruncate");
    if (FdFails("ftruncate", fd)) return -1;
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    static const auto real = Next<int (*)(int, off64_t)>("ftruncate64");
    if (FdFails("ftruncate", fd)) return -1;
    return real(fd, length);
}

int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    if (FdFails("fsync", fd)) return -1;
    return real(fd);
}

int fdatasync(int fd) {
    static const auto real = Next<int (*)(int)>("fdatasync");
    if (FdFails("fdatasync", fd)) return -1;
    return real(fd);
}

// A failed close still frees the descriptor, as the kernel's does.
int close(int fd) {
    static const auto real = Next<int (*)(int)>("close");
    const bool written = fd >= 0 && fd < kMaxFd && g_written[fd].exchange(false);
    const bool fails = written && FdFails("close", fd);
    const int result = real(fd);
    if (!fails) return result;
    errno = Settings().error;
    return -1;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static const auto real =
        Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    if (RenameFails(fromDir, from, toDir, to)) return -1;
    return real(fromDir, from, toDir, to, flags);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    if (RenameFails(fromDir, from, toDir, to)) return -1;
    return real(fromDir, from, toDir, to);
}

int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    if (RenameFails(AT_FDCWD, from, AT_FDCWD, to)) return -1;
    return real(from, to);
}

int unlinkat(int dirFd, const char* path, int flags) {
    static const auto real = Next<int (*)(int, const char*, int)>("unlinkat");
    if (PathFails("unlink", dirFd, path)) return -1;
    return real(dirFd, path, flags);
}

int unlink(const char* path) {
    static const auto real = Next<int (*)(const char*)>("unlink");
    if (PathFails("unlink", AT_FDCWD, path)) return -1;
    return real(path);
}

int rmdir(const char* path) {
    static const auto real = Next<int (*)(const char*)>("rmdir");
    if (PathFails("rmdir", AT_FDCWD, path)) return -1;
    return real(path);
}

int remove(const char* path) {
    static const auto real = Next<int (*)(const char*)>("remove");
    if (PathFails("remove", AT_FDCWD, path)) return -1;
    return real(path);
}

int mkdirat(int dirFd, const char* path, mode_t mode) {
    static const auto real = Next<int (*)(int, const char*, mode_t)>("mkdirat");
    if (PathFails("mkdir", dirFd, path)) return -1;
    return real(dirFd, path, mode);
}

int mkdir(const char* path, mode_t mode) {
    static const auto real = Next<int (*)(const char*, mode_t)>("mkdir");
    if (PathFails("mkdir", AT_FDCWD, path)) return -1;
    return real(path, mode);
}

int truncate(const char* path, off_t length) {
    static const auto real = Next<int (*)(const char*, off_t)>("truncate");
    if (PathFails("truncate", AT_FDCWD, path)) return -1;
    return real(path, length);
}

}  // extern "C"
