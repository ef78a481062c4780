/*
 * Tests SingleInstanceLock in three parts: TryAcquire with a second holder in this process, with a
 * holder in a forked child that exits without cleanup, and with a missing directory; then
 * DefaultDirectory's choice between XDG_RUNTIME_DIR and a per-user folder "quarn-<euid>" below a
 * given base; and the faults it reports for anything at that folder's name other than the user's
 * own 0700 directory. Each test works in a directory made by mkdtemp and removed at TearDown; the
 * directory fixtures also put XDG_RUNTIME_DIR back.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

using Result = SingleInstanceLock::Result;

// The lock file's name inside the lock directory; its full path is the directory, "/" and this
// name.
constexpr std::string_view kName = "Quarn1RunOnlyAllowed";

class SingleInstanceLockTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "single_instance_XXXXXX";
        // mkdtemp overwrites the trailing XXXXXX in place, so `pattern` holds the made directory's
        // name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string m_dir;
};

TEST_F(SingleInstanceLockTest, SecondHolderIsRefusedUntilTheFirstGoes) {
    std::string error;
    // An optional, so that the first holder can be destroyed mid-test with reset() and its lock
    // released there.
    std::optional<SingleInstanceLock> first(std::in_place);
    ASSERT_EQ(first->TryAcquire(m_dir, kName, &error), Result::kAcquired) << error;
    EXPECT_TRUE(first->Held());
    // A repeated TryAcquire by the holder reports kAcquired again, not kHeldElsewhere.
    EXPECT_EQ(first->TryAcquire(m_dir, kName, &error), Result::kAcquired) << "a holder keeps it";

    SingleInstanceLock second;
    EXPECT_EQ(second.TryAcquire(m_dir, kName, &error), Result::kHeldElsewhere);
    EXPECT_FALSE(second.Held());

    first.reset();
    EXPECT_EQ(second.TryAcquire(m_dir, kName, &error), Result::kAcquired) << error;
    struct stat st {};
    ASSERT_EQ(::stat((m_dir + "/" + std::string(kName)).c_str(), &st), 0);
    // The lock file is created with permission bits 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The lock belongs to the holding process: while a child holds it the parent is refused, and a
// child that dies without any cleanup leaves it free.
TEST_F(SingleInstanceLockTest, ADeadHolderNeverBlocksTheNext) {
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    // The pipes order the steps: the child reports whether it got the lock, then blocks until the
    // parent writes a byte, so the parent's first try runs while the child holds it.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SingleInstanceLock lock;
        const char held = lock.TryAcquire(m_dir, kName, nullptr) == Result::kAcquired ? 'y' : 'n';
        if (::write(toParent[1], &held, 1) != 1) ::_exit(2);
        char go;
        if (::read(toChild[0], &go, 1) != 1) ::_exit(2);
        ::_exit(0);  // no destructor runs: the kernel must drop the lock
    }
    char held = 0;
    ASSERT_EQ(::read(toParent[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');

    SingleInstanceLock parent;
    std::string error;
    // The holder is another process, so this process is refused even though it never held the
    // lock.
    EXPECT_EQ(parent.TryAcquire(m_dir, kName, &error), Result::kHeldElsewhere);

    ASSERT_EQ(::write(toChild[1], "x", 1), 1);
    int status = 0;
    // Waiting until the child is reaped means it has exited and the kernel has dropped what it
    // held before the retry below.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        ::close(fd);
    EXPECT_EQ(parent.TryAcquire(m_dir, kName, &error), Result::kAcquired) << error;
}

TEST_F(SingleInstanceLockTest, AMissingDirectoryFailsWithTheReason) {
    SingleInstanceLock lock;
    std::string error;
    // The error must carry the full path of the lock file it tried to open.
    EXPECT_EQ(lock.TryAcquire(m_dir + "/missing", kName, &error), Result::kFailed);
    EXPECT_NE(error.find(m_dir + "/missing/Quarn1RunOnlyAllowed"), std::string::npos) << error;
    EXPECT_FALSE(lock.Held());
}

// Each test sets XDG_RUNTIME_DIR as it needs; the variable is put back afterwards. The base that
// stands for /tmp is a folder of the test's own.
class SingleInstanceLockDirectory : public SingleInstanceLockTest {
protected:
    void SetUp() override {
        SingleInstanceLockTest::SetUp();
        // getenv's pointer may not stay valid once setenv runs, so the value is copied into a
        // string.
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        if (saved) m_savedRuntime = saved;
    }
    void TearDown() override {
        if (m_savedRuntime)
            ::setenv("XDG_RUNTIME_DIR", m_savedRuntime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        SingleInstanceLockTest::TearDown();
    }
    // The per-user folder DefaultDirectory is expected to use below the base `m_dir`.
    std::string Own() const { return m_dir + "/quarn-" + std::to_string(::geteuid()); }

    std::optional<std::string> m_savedRuntime;
};

TEST_F(SingleInstanceLockDirectory, ARuntimeDirectoryIsTakenAsItIs) {
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4711", 1);
    // The runtime directory is returned as given, without being checked or created.
    const LockDirectory dir = SingleInstanceLock::DefaultDirectory(m_dir);
    EXPECT_EQ(dir.path, "/run/user/4711");
    EXPECT_EQ(dir.fault, "");
    EXPECT_FALSE(std::filesystem::exists(Own())) << "nothing is made in the base";
}

// Without a runtime directory (unset or empty) the lock lives in the user's own folder below the
// base, which must be a real directory of the user's with mode 0700.
class SingleInstanceLockOwnFolder : public SingleInstanceLockDirectory {
protected:
    struct Case {
        const char* name;
        std::function<bool()> make;  // what is at the folder's name beforehand
        std::string fault;           // empty: the folder is used
    };

    void SetUp() override {
        SingleInstanceLockDirectory::SetUp();
        // A real 0700 folder that the link cases point at; it must stay empty, which shows that
        // DefaultDirectory never makes or uses anything through a link.
        ASSERT_EQ(::mkdir(Other().c_str(), 0700), 0);
    }
    std::string Other() const { return m_dir + "/elsewhere"; }
    std::string Refused() const { return "cannot use the lock folder " + Own() + ": "; }
    // Makes the user's folder with `mode`.
    bool Folder(mode_t mode) const {
        // mkdir's mode is reduced by the umask, so chmod then sets exactly `mode`, set-id and
        // sticky bits included (01700).
        return ::mkdir(Own().c_str(), 0700) == 0 && ::chmod(Own().c_str(), mode) == 0;
    }

    // The row with XDG_RUNTIME_DIR unset and empty.
    void Check(const Case& row) const {
        const std::string own = Own();
        // nullptr stands for an unset variable, "" for one set but empty; both must lead to the
        // user's folder.
        for (const char* runtime : {static_cast<const char*>(nullptr), ""}) {
            SCOPED_TRACE(std::string(row.name) + (runtime ? ", XDG_RUNTIME_DIR empty" : ""));
            if (runtime)
                ::setenv("XDG_RUNTIME_DIR", runtime, 1);
            else
                ::unsetenv("XDG_RUNTIME_DIR");
            // Removes what the previous pass made at the folder's name; remove_all removes a link
            // itself, not what it leads to.
            std::filesystem::remove_all(own);
            ASSERT_TRUE(row.make()) << std::strerror(errno);
            const LockDirectory dir = SingleInstanceLock::DefaultDirectory(m_dir);
            EXPECT_EQ(dir.path, own);
            EXPECT_EQ(dir.fault, row.fault);
            struct stat st {};
            if (row.fault.empty()) {
                // lstat, so that a symbolic link to a directory cannot pass as the folder.
                ASSERT_EQ(::lstat(own.c_str(), &st), 0);
                EXPECT_TRUE(S_ISDIR(st.st_mode));
                EXPECT_EQ(st.st_mode & 07777, 0700u);
                SingleInstanceLock lock;
                std::string error;
                // Taking the lock there shows the returned folder can be used.
                EXPECT_EQ(lock.TryAcquire(dir.path, kName, &error), Result::kAcquired) << error;
            }
            EXPECT_TRUE(std::filesystem::is_empty(Other())) << "a link is never followed";
        }
    }
};

TEST_F(SingleInstanceLockOwnFolder, TheUsersOwnFolderOrARefusal) {
    const std::string own = Own();
    const std::string other = Other();
    const std::string refused = Refused();
    // A fault shows the mode as four octal digits (0755, 1700), and any bit beyond 0700, the
    // sticky one included, is refused.
    const std::vector<Case> cases = {
        {"absent: made 0700", [] { return true; }, ""},
        {"own 0700: used", [&] { return Folder(0700); }, ""},
        {"mode 0755", [&] { return Folder(0755); }, refused + "its mode is 0755, not 0700"},
        {"mode 0770", [&] { return Folder(0770); }, refused + "its mode is 0770, not 0700"},
        {"sticky 1700", [&] { return Folder(01700); }, refused + "its mode is 1700, not 0700"},
        {"a symbolic link to an own 0700 folder",
         [&] { return ::symlink(other.c_str(), own.c_str()) == 0; },
         refused + "it is a symbolic link"},
        {"a dangling symbolic link",
         [&] { return ::symlink((m_dir + "/none").c_str(), own.c_str()) == 0; },
         refused + "it is a symbolic link"},
        {"a plain file",
         [&] {
             // O_EXCL makes the setup fail instead of reusing something already at the name.
             const int fd = ::open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0700);
             return fd >= 0 && ::close(fd) == 0;
         },
         refused + "it is not a folder"},
    };
    for (const Case& row : cases)
        Check(row);
    // The base does not exist, so the folder cannot be made; the fault carries the system's
    // reason.
    const LockDirectory unmade = SingleInstanceLock::DefaultDirectory(m_dir + "/missing");
    EXPECT_EQ(unmade.fault,
              "cannot make the lock folder " + unmade.path + ": No such file or directory");
}

TEST_F(SingleInstanceLockOwnFolder, AnotherUsersFolderIsRefused) {
    // Giving the folder to another user id (65534 here) with chown needs root.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    Check({"another user's 0700 folder",
           [&] { return Folder(0700) && ::chown(Own().c_str(), 65534, 65534) == 0; },
           Refused() + "it belongs to user 65534"});
}

}  // namespace
}  // namespace platform
