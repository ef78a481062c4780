/*
 * Implements the server test fixture. SetUp builds two project directories, makes "alpha" active,
 * and writes a two-line users file and server settings on a free loopback port. StartServer then
 * builds a CSvrThread that posts into m_poster, and the client helpers connect, log on and trade
 * CR LF lines. CRecordingPoster guards its job list with a mutex and wakes waiters through a
 * condition variable, so the test thread can block until the server thread has posted. TearDown
 * destroys the server before it resets the shared globals.
 */
#include "quarn/app/svr_test_support.h"

#include <sys/resource.h>

#include "quarn/services/program_context.h"
#include "tests/fixtures/free_port.h"

void CRecordingPoster::PostJob(TaskJob job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    // Notified after the lock is released, so a woken waiter can take the mutex at once.
    m_posted.notify_all();
}

bool CRecordingPoster::WaitForJobs(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The predicate form copes with spurious wake-ups and with jobs posted before the wait began.
    // On time-out it returns the predicate's last value.
    return m_posted.wait_for(lock, timeout, [&] { return m_jobs.size() >= count; });
}

std::vector<TaskJob> CRecordingPoster::Jobs() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller reads it without holding the lock.
    return m_jobs;
}

bool EnsureDescriptors(std::size_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    // A finite hard limit below `wanted` cannot be passed without privilege. RLIM_INFINITY lets
    // any soft value through.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
    // Only the soft limit moves. For example, cur 1024, max 1048576 and wanted 10200 give cur
    // 10200.
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

void SvrTest::SetUp() {
    ProgramDirTest::SetUp();
    MakeProject("alpha");
    MakeProject("beta");
    g_strProject.Set("alpha");
    g_szProjectDir.Set(ProjectDir("alpha"));
    PutFile(ProgramDir() + "/passwords.txt",
            std::string(kFirstUser) + " " + std::string(kFirstPassword) + "\r\n" +
                std::string(kUser) + " " + std::string(kPassword) + "\r\n");
    WriteServerSettings();
}

void SvrTest::TearDown() {
    // ~CSvrThread calls Stop, which joins the server thread, so no server code touches the globals
    // reset below.
    m_server.reset();
    // A status line no test took would hold the mailbox for the tests after this one.
    g_szStatusMailbox.Take();
    g_bTaskBusy = 0;
    g_nLockHolder = -1;
    ProgramDirTest::TearDown();
}

void SvrTest::WriteServerSettings(std::string_view extra) {
    m_nPort = fixtures::FreeLoopbackPort();
    // ASSERT in a void method returns at once, so a port of 0 never reaches the settings.
    ASSERT_NE(m_nPort, 0);
    WriteSettings("[global]\r\nncen=1\r\nncport=" + std::to_string(m_nPort) +
                  "\r\nprofile0=alpha\r\nprofile1=beta\r\nprofile2=gamma\r\ndefprofile=alpha\r\n" +
                  std::string(extra));
}

void SvrTest::StartServer(std::size_t maxConnections, CLogonThrottle::Milliseconds firstWait,
                          LogonClock clock) {
    m_server = std::make_unique<CSvrThread>(m_poster, &m_window, maxConnections, firstWait,
                                            std::move(clock));
    // Start returns 1 even without a listener, so only the Port check catches a failed listen.
    ASSERT_EQ(m_server->Start(), 1) << m_server->Message();
    ASSERT_EQ(m_server->Port(), m_nPort) << m_server->Message();
}

void SvrTest::Connect(fixtures::LineClient& client, const char* source) {
    ASSERT_TRUE(client.Connect(m_nPort, source));
    ASSERT_EQ(client.Line(), "220 Hi from Quarn Pro\r\n");
}

void SvrTest::ConnectAndLogOn(fixtures::LineClient& client, std::string_view user,
                              std::string_view password, const char* source) {
    Connect(client, source);
    ASSERT_EQ(Ask(client, "USER " + std::string(user)),
              "331 Password required for " + std::string(user) + "\r\n");
    ASSERT_EQ(Ask(client, "PASS " + std::string(password)), "230 OK\r\n");
}

std::string SvrTest::Ask(fixtures::LineClient& client, std::string_view line, int lines) {
    // The marker never equals a protocol reply, so the caller's comparison fails with a readable
    // value.
    if (!client.Send(std::string(line) + "\r\n")) return "<send failed>";
    return client.Lines(lines);
}
