/*
 * Serves one remote-control connection. Bytes read on poll readiness are collected into lines, and
 * each line is split into a command word and an argument. Replies are queued in m_strOutput and
 * written by Flush as the socket accepts them. The host decides whether a password may be checked
 * now, takes posted jobs and is told of logons. Jobs and other connections share g_nLockHolder,
 * g_bTaskBusy, g_strProject and g_csProject with this code. m_nState is 0 before logon, 1 after
 * USER, and 2 or 3 once logged on. m_bEnded marks the connection for closing by its owner.
 */
#include "quarn/app/svr_client_socket.h"

#include <poll.h>

#include <mutex>
#include <utility>

#include "platform/poll_socket.h"
#include "quarn/app/project_switch.h"
#include "quarn/app/remote_users.h"
#include "quarn/app/svr_replies.h"
#include "quarn/services/messages.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n";

// Returns an empty view for all-blank input, otherwise the slice between the first and last
// non-blank, e.g. "  RUN x \r" gives "RUN x".
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// Only ASCII a to z are raised, so "state" matches STATE in kSvrCommands and other bytes stay as
// they are.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

CSvrClientSocket::CSvrClientSocket(ISvrConnectionHost& host, RequesterId id,
                                   platform::UniqueFd socket, std::uint32_t peer)
    : m_host(host), m_id(id), m_socket(std::move(socket)), m_nPeer(peer) {}

// Reading stops while more than kMaxQueuedOutput bytes wait unsent, so a client that doesn't read
// can't grow the queue further; while a password is held, only a hang-up is watched.
short CSvrClientSocket::PollEvents() const {
    const std::size_t queued = m_strOutput.size() - m_nOutputSent;
    // Input sent after a held password waits in the socket: its replies come after the answer.
    short events = m_bPasswordHeld ? POLLRDHUP : queued > kMaxQueuedOutput ? 0 : POLLIN;
    if (queued > 0) events |= POLLOUT;
    return events;
}

void CSvrClientSocket::SendGreeting() {
    // Every new connection starts logged off.
    m_nState = 0;
    Reply(svr_reply::kGreeting);
    Flush();
}

void CSvrClientSocket::OnReady(short revents) {
    // While a password is held, readable input is left in the socket; only a hang-up or error ends
    // the connection.
    if (m_bPasswordHeld) {
        if (revents & (POLLRDHUP | POLLHUP | POLLERR)) m_bEnded = true;
    } else if (!m_bEnded && (revents & (POLLIN | POLLHUP | POLLERR))) {
        OnReceive();
    }
    // The replies to every line of this receive leave together.
    if (!m_bEnded) Flush();
}

// Called once the host lets the password be checked: the held password is answered first, then the
// lines already received behind it run in order.
void CSvrClientSocket::AnswerHeldPassword() {
    m_bPasswordHeld = false;
    CheckPassword(std::exchange(m_strHeldPassword, {}));
    RunPendingLines();
    if (!m_bEnded) Flush();
}

void CSvrClientSocket::SendLine(std::string_view text) {
    m_strOutput.append(text).append("\r\n");
}

void CSvrClientSocket::SendIfLoggedIn(std::string_view text) {
    if (!LoggedOn()) return;
    SendLine(text);
    Flush();
}

platform::UniqueFd CSvrClientSocket::TakeSocket() {
    // A last try for what waits: a reply sent just before the end ("530 Access denied") arrives.
    Flush();
    return std::move(m_socket);
}

// Writes as much of the queue as SendNow accepts. A negative result ends the connection, while
// zero leaves the rest, from m_nOutputSent on, for the next POLLOUT. The buffer is cleared only
// once everything is sent, so later appends keep their order.
void CSvrClientSocket::Flush() {
    while (m_nOutputSent < m_strOutput.size()) {
        const long sent =
            platform::SendNow(m_socket.Get(), std::string_view(m_strOutput).substr(m_nOutputSent));
        if (sent < 0) {
            m_bEnded = true;
            return;
        }
        if (sent == 0) return;  // the rest goes when poll() reports room
        m_nOutputSent += static_cast<std::size_t>(sent);
    }
    m_strOutput.clear();
    m_nOutputSent = 0;
}

void CSvrClientSocket::OnReceive() {
    char buffer[kReceiveSize];
    // Reads at most kReceiveSize bytes per readiness; kNothingYet is a wakeup with no data, and
    // zero or any other negative means the peer closed or the read failed.
    const long got = platform::ReceiveNow(m_socket.Get(), buffer, sizeof buffer);
    if (got == platform::kNothingYet) return;
    if (got <= 0) {
        m_bEnded = true;
        return;
    }
    m_strPending.append(buffer, static_cast<std::size_t>(got));
    RunPendingLines();
}

void CSvrClientSocket::RunPendingLines() {
    std::size_t from = 0;
    // Stops at an ended connection or a newly held password, leaving the later lines in
    // m_strPending.
    for (std::size_t lineEnd; !m_bEnded && !m_bPasswordHeld &&
                              (lineEnd = m_strPending.find('\n', from)) != std::string::npos;
         from = lineEnd + 1) {
        // A line longer than kMaxLine ends the connection rather than being cut.
        if (lineEnd - from > kMaxLine) {
            m_bEnded = true;
            return;
        }
        OnCommand(std::string(m_strPending, from, lineEnd - from));
    }
    // Keeps only the unterminated tail, or the held lines, for later.
    m_strPending.erase(0, from);
    // Held lines are looked at once the password is answered.
    if (!m_bPasswordHeld && m_strPending.size() > kMaxLine) m_bEnded = true;
}

void CSvrClientSocket::OnCommand(std::string_view line) {
    // For example, " run  ok.scp\r" gives the word RUN and the argument ok.scp; a line without a
    // blank has an empty argument.
    line = Trimmed(line);
    const std::size_t blank = line.find(' ');
    const std::string word = Upper(Trimmed(line.substr(0, blank)));
    const std::string_view argument =
        blank == std::string_view::npos ? std::string_view() : Trimmed(line.substr(blank + 1));

    // The position in kSvrCommands is the command number, and no match leaves it at the size,
    // which falls to default; the case labels rely on the SVR_ values matching those positions,
    // the same order that HELP prints.
    int command = 0;
    while (command < static_cast<int>(kSvrCommands.size()) && kSvrCommands[command] != word)
        ++command;
    switch (command) {
        case SVR_RUN:
            return OnJob(TASK_RUN_SCRIPT, argument);
        case SVR_FTP:
            return OnJob(TASK_UPLOAD, argument);
        case SVR_PUBLISH:
            return OnJob(TASK_PUBLISH, argument);
        case SVR_USER:
            return OnUser(argument);
        case SVR_PASS:
            return OnPass(argument);
        case SVR_HELP:
            return OnHelp();
        case SVR_STATE:
            return OnState();
        // LOGOF sends nothing; the connection is only marked to end.
        case SVR_LOGOF:
            m_bEnded = true;
            return;
        case SVR_LOCK:
            return OnLock();
        case SVR_UNLOCK:
            return OnUnlock();
        case SVR_PROJECT:
            return OnProject(argument);
        default:
            SendLine(svr_reply::kUnknownCommand);
    }
}

void CSvrClientSocket::Reply(std::string_view fixedText) {
    SendLine(WithProgramTitle(fixedText));
}

bool CSvrClientSocket::LockedByOther() const {
    // Reads the shared holder once, so both comparisons use the same value.
    const RequesterId holder = g_nLockHolder;
    return holder != kNoRequester && holder != m_id;
}

bool CSvrClientSocket::JobPending() const {
    // Busy while a job runs or while the host still awaits a posted job.
    return g_bTaskBusy != 0 || m_host.JobAwaited();
}

void CSvrClientSocket::OnJob(unsigned code, std::string_view argument) {
    // Checks run in order: not logged on, then busy. The lock holder itself may still run jobs.
    // The job carries m_id so its answer returns to this connection.
    if (!LoggedOn()) return Reply(svr_reply::kLogOnFirst);
    if (JobPending() || LockedByOther()) return Reply(svr_reply::kBusy);
    const std::string project = g_strProject.Get();
    TaskJob job{code, 0, {}, m_id};
    if (code == TASK_RUN_SCRIPT) {
        // RUN without an argument runs the project's scriptfilename.
        job.scriptPath = argument.empty() ? g_settings.Get(project, project_key::scriptfilename)
                                          : std::string(argument);
        // Refused rather than cut: a cut path could name another script.
        if (job.scriptPath.size() > kMaxPath)
            return SendLine(SvrFailureReply(LoadMessage(66, job.scriptPath)));
    } else if (code == TASK_UPLOAD) {
        // For FTP, param carries the project's uploadchg value.
        job.param = g_settings.Get(project, project_key::uploadchg);
    }
    m_host.PostJob(std::move(job));
}

void CSvrClientSocket::OnUser(std::string_view name) {
    // USER after logon is refused, but a repeated USER before PASS simply replaces the name.
    if (LoggedOn()) return Reply(svr_reply::kAlreadyLoggedOn);
    m_strUser = name;
    m_nState = 1;
    // The reply echoes the name, e.g. USER bob gets "331 Password required for bob".
    SendLine(WithProgramTitle(svr_reply::kPasswordRequired) + SvrReplyValue(name));
}

void CSvrClientSocket::OnPass(std::string_view password) {
    if (LoggedOn()) return Reply(svr_reply::kAlreadyLoggedOn);
    // PASS needs a USER before it; in state 0 it is refused.
    if (m_nState == 0) return Reply(svr_reply::kLogOnFirst);
    // If the host allows it now, the password is checked at once; otherwise it is kept, reading
    // pauses, and AnswerHeldPassword answers it later.
    if (m_host.MayAnswerPassword(m_id, m_nPeer)) return CheckPassword(password);
    m_bPasswordHeld = true;
    m_strHeldPassword = password;
    Reply(svr_reply::kLogOnDelayed);
}

void CSvrClientSocket::CheckPassword(std::string_view password) {
    const std::string file = g_strProgramDir + "/" + std::string(kRemoteUsersFile);
    const RemoteLogon logon = CheckRemoteUser(file, m_strUser, password);
    if (logon == RemoteLogon::kFirstUser || logon == RemoteLogon::kUser) {
        // kFirstUser gives state 3 and the other accepted user gives 2; STATE reports this number.
        m_nState = logon == RemoteLogon::kFirstUser ? 3 : 2;
        m_host.LogonAccepted(m_nPeer);
        return Reply(svr_reply::kLoggedOn);
    }
    // Every refusal resets to state 0, so a new USER is needed before the next PASS.
    m_host.LogonRefused(m_nPeer, m_strUser);
    m_nState = 0;
    Reply(svr_reply::kAccessDenied);
    // A missing file keeps the connection, so the client may try again once it exists.
    if (logon != RemoteLogon::kNoFile) m_bEnded = true;
}

void CSvrClientSocket::OnHelp() {
    Reply(svr_reply::kHelpHeading);
    for (std::string_view word : kSvrCommands)
        SendLine(word);
    Reply(svr_reply::kDone);
}

void CSvrClientSocket::OnState() {
    SendLine(WithProgramTitle(svr_reply::kSystemState) + std::to_string(m_nState));
    Reply(svr_reply::kOk);
}

void CSvrClientSocket::OnLock() {
    if (!LoggedOn()) return Reply(svr_reply::kLogOnFirst);
    // Unlike jobs, LOCK is refused whenever anyone holds the lock, this connection included, so a
    // second LOCK from the holder gets busy.
    if (JobPending() || g_nLockHolder != kNoRequester) return Reply(svr_reply::kBusy);
    g_nLockHolder = m_id;
    Reply(svr_reply::kDone);
}

void CSvrClientSocket::OnUnlock() {
    if (!LoggedOn()) return Reply(svr_reply::kLogOnFirst);
    // Also succeeds when nobody holds the lock; only another holder makes it busy.
    if (LockedByOther()) return Reply(svr_reply::kBusy);
    g_nLockHolder = kNoRequester;
    Reply(svr_reply::kDone);
}

void CSvrClientSocket::OnProject(std::string_view name) {
    if (!LoggedOn()) return Reply(svr_reply::kLogOnFirst);
    if (JobPending() || LockedByOther()) return Reply(svr_reply::kBusy);
    {
        // Never waits: whoever holds the project (a job, a modal project command) makes it busy.
        std::unique_lock project(g_csProject, std::try_to_lock);
        if (!project.owns_lock()) return Reply(svr_reply::kBusy);
        // The switch runs while g_csProject is held; a rejected name gets a failure reply and
        // nothing else changes.
        if (!SwitchActiveProject(std::string(name)))
            return SendLine(SvrFailureReply(WithProgramTitle(svr_reply::kInvalidProject)));
    }
    // The pending name and the frame notification follow only a successful switch, outside the
    // lock; without a main window nothing is posted.
    g_szPendingProject.Set(std::string(name));
    if (platform::MessageQueue* window = m_host.MainWindow())
        window->Post(WM_FRAMENOTIFY, FRAME_SELECT_PROJECT, 0);
    Reply(svr_reply::kDone);
}
