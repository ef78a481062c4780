/*
 * Runs remote's log-on and commands over one TCP connection. LogOn connects, builds the line
 * reader and expects 220, then 331 after "user", then 230 after "pass". A 120 may come before the
 * 230, and the answer is then read once more. SendCommand optionally locks and switches project,
 * waits kJobWait for the command's reply and unlocks. SendLine ignores send failures, so they show
 * at the next ReadReply. Lost marks the session and shuts its socket, and every later command
 * returns the same message. Abort, from another thread, shuts the descriptor recorded after
 * connect.
 */
#include "remote/remote_session.h"

#include <sys/socket.h>

#include <algorithm>

#include "platform/leading_int.h"

std::atomic<long long> CRemoteSession::s_timeoutMs{CRemoteSession::kDefaultTimeout.count()};

void CRemoteSession::SetTimeout(Milliseconds timeout) {
    // Clamped: a time-out longer than kJobWait is stored as kJobWait.
    s_timeoutMs = std::min(timeout, kJobWait).count();
}

CRemoteSession::Milliseconds CRemoteSession::Timeout() {
    return Milliseconds(s_timeoutMs.load());
}

int ReplyCode(std::string_view line) {
    return platform::LeadingInt(line);
}

std::string ReplyText(std::string_view line) {
    // "500 Bad script" gives "Bad script"; a line of four characters or fewer gives "".
    return line.size() > 4 ? std::string(line.substr(4)) : std::string();
}

std::optional<RemoteMessage> CRemoteSession::LogOn(const std::string& host, int port,
                                                   const std::string& user,
                                                   const std::string& password,
                                                   const std::function<void()>& onDelayed) {
    m_bLoggedOn = false;
    m_strHost = host;
    m_nPort = port;
    std::string error;
    if (!m_pSocket.Create(&error)) return remote_message::SocketError();
    if (!m_pSocket.Connect(host, port, Timeout(), &error)) {
        m_pSocket.Close();
        return remote_message::ConnectError();
    }
    // Abort can shut the socket only from here on; before this it merely raises m_aborted.
    m_connectedFd = m_pSocket.Descriptor();
    // Shown to nobody: only the dialog's end aborts.
    if (m_aborted) return remote_message::ConnectError();
    m_pReader = std::make_unique<platform::TcpLineReader>(m_pSocket);

    std::string reply;
    // The end of the stream, a read error, a time-out and a wrong code all give the same message.
    if (ReadReply(&reply, Timeout()) != Read::kLine || ReplyCode(reply) != 220)
        return remote_message::InvalidGreeting();
    SendLine("user " + user + "\r\n");
    if (ReadReply(&reply, Timeout()) != Read::kLine || ReplyCode(reply) != 331)
        return remote_message::InvalidUserReply();
    SendLine("pass " + password + "\r\n");
    bool read = ReadReply(&reply, Timeout()) == Read::kLine;
    // The delay notice is accepted once; a second 120 fails the code check below.
    if (read && ReplyCode(reply) == kLogOnDelayedCode) {
        if (onDelayed) onDelayed();
        read = ReadReply(&reply, Timeout()) == Read::kLine;
    }
    if (!read || ReplyCode(reply) != 230) return remote_message::AccessDenied();
    m_bLoggedOn = true;
    return std::nullopt;
}

RemoteMessage CRemoteSession::SendCommand(std::string_view command, const std::string& project,
                                          const std::string& script) {
    // A session that never logged on reports that first, even if it was lost.
    if (!m_bLoggedOn) return remote_message::NotLoggedOn();
    if (m_bLost) return Lost();
    std::string reply;
    if (!project.empty()) {
        SendLine("lock\r\n");
        if (ReadReply(&reply, Timeout()) != Read::kLine) return Lost();
        // Any code other than 551 is taken as the lock being granted.
        if (ReplyCode(reply) == 551) return remote_message::Busy();
        SendLine("project " + project + "\r\n");
        const bool read = ReadReply(&reply, Timeout()) == Read::kLine;
        // After a failed switch the lock is released; a reply that could not be read gives up the
        // connection.
        if (!read || ReplyCode(reply) != 214) {
            Unlock();
            return read ? remote_message::ProjectError() : Lost();
        }
    }
    SendLine(command == "run" ? "run " + script + "\r\n" : std::string(command) + "\r\n");
    // Giving the connection up frees the lock, if taken, on the server.
    if (ReadReply(&reply, kJobWait) != Read::kLine) return Lost();
    // The reply is read before the unlock, so the switch in the switch statement below uses the
    // command's code.
    if (!project.empty() && !Unlock()) return Lost();
    switch (ReplyCode(reply)) {
        case 551:
            return remote_message::Busy();
        case 200:
            return remote_message::CommandSuccessful();
        default:
            return remote_message::CommandFailed(ReplyText(reply));
    }
}

void CRemoteSession::Abort() {
    m_aborted = true;
    const int fd = m_connectedFd.load();
    // Shut down rather than closed, so the descriptor stays valid for the thread still waiting on
    // it.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void CRemoteSession::SendLine(std::string_view line) {
    std::string error;
    m_pSocket.SendAll(line, Timeout(), &error);
}

CRemoteSession::Read CRemoteSession::ReadReply(std::string* line, Milliseconds timeout) {
    std::string error;
    const Read read = m_pReader->ReadLine(line, timeout, &error);
    // Cleared so ReplyCode sees no number and gives 0.
    if (read == Read::kEnd) line->clear();
    return read;
}

bool CRemoteSession::Unlock() {
    SendLine("unlock\r\n");
    std::string reply;
    // kEnd counts as success: the server's end frees the lock.
    return ReadReply(&reply, Timeout()) != Read::kError;
}

RemoteMessage CRemoteSession::Lost() {
    // Only the first call shuts the socket; later calls just return the message.
    if (!m_bLost) {
        m_bLost = true;
        // Shut down, not closed: Abort() may still use the descriptor from another thread.
        ::shutdown(m_pSocket.Descriptor(), SHUT_RDWR);
    }
    return remote_message::ConnectionLost(m_strHost, m_nPort);
}
