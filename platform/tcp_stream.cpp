/*
 * TCP over IPv4 that behaves as blocking calls with a time limit: connect, send, receive and
 * accept each first wait in WaitFor for readiness until a deadline, polling in steps of at most
 * kCancelPollMilliseconds while a cancel flag is given, so a raised flag is noticed within one
 * step. TcpStream owns one socket; TcpLineReader cuts a stream's bytes into lines through a fixed
 * buffer plus a pending string; TcpListener binds and listens and hands each accepted socket to a
 * TcpStream. Failures come back as text in `error`, led by the failing step. SIGPIPE is set to
 * ignored before the first socket is made, and sends also pass MSG_NOSIGNAL.
 */
#include "platform/tcp_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno when called, so it must come right after the failing call, before anything else can
// change errno.
std::string Reason(std::string_view what) {
    std::string text(what);
    return text.append(": ").append(std::strerror(errno));
}

// Waits until `events` are ready on `fd` or `timeout` has passed (restarting after signals),
// in steps of kCancelPollMilliseconds while `cancel` is given. True when ready; false with
// `error` on a time-out, a cancel or a failure.
bool WaitFor(int fd, short events, TcpStream::Milliseconds timeout, const std::atomic<bool>* cancel,
             std::string_view what, std::string* error) {
    // The deadline is fixed once, so restarts after EINTR or after a short cancel step do not
    // stretch the total wait.
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (cancel && *cancel) {
            *error = std::string(what) + ": cancelled";
            return false;
        }
        // Rounding up keeps a remainder such as 0.4 ms from becoming a 0 ms poll that returns at
        // once and spins. The clamp turns a passed deadline into 0 and, with a cancel flag, caps
        // each step so the flag is checked again.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const long long waitMs = std::clamp<long long>(
            left.count(), 0, cancel ? kCancelPollMilliseconds : std::numeric_limits<int>::max());
        pollfd waiting{fd, events, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(waitMs));
        if (ready > 0) return true;
        // A poll that timed out before the deadline was only a capped step; the loop checks the
        // flag and waits on.
        if (ready == 0 && Clock::now() >= deadline) {
            *error = std::string(what) + ": timed out";
            return false;
        }
        // EINTR falls through to the next pass, which recomputes the time left.
        if (ready < 0 && errno != EINTR) {
            *error = Reason(what);
            return false;
        }
    }
}

int NewSocket(std::string* error) {
    IgnoreBrokenPipeSignal();
    // SOCK_CLOEXEC keeps the socket from passing to programs this process starts.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) *error = Reason("socket");
    return fd;
}

bool SetNonBlocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    // Changes only O_NONBLOCK and keeps the other status flags.
    return ::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0;
}

// One connect attempt on a blocking socket, bounded by `timeout`.
bool ConnectOnce(int fd, const sockaddr_in& address, TcpStream::Milliseconds timeout,
                 const std::atomic<bool>* cancel, std::string* error) {
    // Non-blocking, so that connect returns EINPROGRESS instead of waiting longer than `timeout`;
    // blocking mode is restored below whether or not the connect succeeded.
    if (!SetNonBlocking(fd, true)) {
        *error = Reason("fcntl");
        return false;
    }
    bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // After EINTR the connection also goes on in the background, so both cases wait for the socket
    // to become writable.
    if (!connected && (errno == EINPROGRESS || errno == EINTR)) {
        if (WaitFor(fd, POLLOUT, timeout, cancel, "connect", error)) {
            int socketError = 0;
            socklen_t length = sizeof socketError;
            // SO_ERROR holds the outcome of the background connect; if getsockopt itself fails,
            // its own errno is taken as the failure.
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &socketError, &length) != 0)
                socketError = errno;
            connected = socketError == 0;
            if (!connected) *error = std::string("connect: ") + std::strerror(socketError);
        }
    } else if (!connected) {
        *error = Reason("connect");
    }
    // A failure to restore blocking mode turns even a made connection into a failure and replaces
    // the connect error.
    if (!SetNonBlocking(fd, false)) {
        *error = Reason("fcntl");
        return false;
    }
    return connected;
}

bool ParseAddress(const std::string& text, in_addr* address) {
    return ::inet_pton(AF_INET, text.c_str(), address) == 1;
}

}  // namespace

// Only a SIGPIPE still at its default is set to ignored, so a handler the program installed stays;
// call_once makes this happen once even when several threads make sockets at the same time.
void IgnoreBrokenPipeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            !(current.sa_flags & SA_SIGINFO)) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGPIPE, &ignore, nullptr);
        }
    });
}

TcpStream::~TcpStream() {
    Close();
}

// The moved-from stream gets -1, so its destructor closes nothing; both keep the same cancel
// pointer.
TcpStream::TcpStream(TcpStream&& other) noexcept : m_fd(other.m_fd), m_cancel(other.m_cancel) {
    other.m_fd = -1;
}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    if (this != &other) {
        // The socket held so far is closed before the other's is taken over.
        Close();
        m_fd = other.m_fd;
        m_cancel = other.m_cancel;
        other.m_fd = -1;
    }
    return *this;
}

// Closes a socket already held, so a second Create never leaks a descriptor.
bool TcpStream::Create(std::string* error) {
    Close();
    m_fd = NewSocket(error);
    return m_fd >= 0;
}

bool TcpStream::Connect(const std::string& host, int port, Milliseconds timeout,
                        std::string* error) {
    if (m_fd < 0) {
        *error = "connect: no socket";
        return false;
    }
    // The range is checked before any name lookup.
    if (port < 1 || port > 65535) {
        *error = "connect: port " + std::to_string(port) + " out of range";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The hints restrict the lookup to IPv4 stream addresses; no service is given, so the port is
    // set in each address below.
    const int lookup = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (lookup != 0) {
        *error = "cannot resolve " + host + ": " + ::gai_strerror(lookup);
        return false;
    }
    bool connected = false;
    // Tries the resolved addresses in order until one connects; after all fail, `error` holds the
    // last attempt's reason.
    for (const addrinfo* entry = found; entry != nullptr && !connected; entry = entry->ai_next) {
        sockaddr_in address{};
        // The AF_INET hint means each entry's address is a sockaddr_in, so copying that many bytes
        // fits.
        std::memcpy(&address, entry->ai_addr, sizeof address);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        connected = ConnectOnce(m_fd, address, timeout, m_cancel, error);
        // A socket whose connect failed cannot be used again.
        if (!connected && !Create(error)) break;
    }
    ::freeaddrinfo(found);
    // For example a timed-out attempt to port 5432 reads "db:5432: connect: timed out".
    if (!connected) *error = host + ":" + std::to_string(port) + ": " + *error;
    return connected;
}

bool TcpStream::SendAll(std::string_view data, Milliseconds timeout, std::string* error) {
    while (!data.empty()) {
        if (m_fd < 0) {
            *error = "send: not open";
            return false;
        }
        // The time limit applies to each wait, not to the whole call: a peer that keeps taking
        // small pieces can keep SendAll going longer than `timeout`.
        if (!WaitFor(m_fd, POLLOUT, timeout, m_cancel, "send", error)) return false;
        // Non-blocking per call: poll promised some room, not room for everything.
        const ssize_t sent = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            // EAGAIN after poll said writable goes back to waiting instead of failing.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            *error = Reason("send");
            return false;
        }
        // A partial send shortens the rest: of 10000 bytes with 4096 sent, 5904 are sent in the
        // next pass.
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Returns the byte count, 0 when the peer has closed its side, or -1 with `error`; like SendAll,
// `timeout` applies to each wait.
long TcpStream::Receive(char* buffer, std::size_t size, Milliseconds timeout, std::string* error) {
    for (;;) {
        if (m_fd < 0) {
            *error = "receive: not open";
            return -1;
        }
        if (!WaitFor(m_fd, POLLIN, timeout, m_cancel, "receive", error)) return -1;
        const ssize_t got = ::recv(m_fd, buffer, size, MSG_DONTWAIT);
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            *error = Reason("receive");
            return -1;
        }
    }
}

bool TcpStream::LocalAddress(std::string* address, int* port, std::string* error) const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        *error = Reason("getsockname");
        return false;
    }
    char text[INET_ADDRSTRLEN];
    if (::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) == nullptr) {
        *error = Reason("inet_ntop");
        return false;
    }
    *address = text;
    *port = ntohs(local.sin_port);
    return true;
}

bool TcpStream::Close(std::string* error) {
    if (m_fd < 0) return true;
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close() fails, so it is never retried.
    if (::close(fd) == 0) return true;
    if (error) *error = Reason("close");
    return false;
}

// At least one byte of buffer, because recv into zero bytes returns 0, which would read as the end
// of the stream.
TcpLineReader::TcpLineReader(TcpStream& stream, std::size_t bufferSize)
    : m_stream(stream), m_buffer(std::max<std::size_t>(bufferSize, 1)) {}

TcpLineReader::Result TcpLineReader::ReadLine(std::string* line, TcpStream::Milliseconds timeout,
                                              std::string* error) {
    for (;;) {
        const char* begin = m_buffer.data() + m_begin;
        const char* end = m_buffer.data() + m_end;
        // Looks for the newline only among bytes not yet used; the rest of an unfinished line
        // waits in `m_pending`.
        const char* lineEnd = std::find(begin, end, '\n');
        // The newline itself is not counted, so a line of exactly kMaxLineLength bytes passes and
        // one byte more fails, however the line was split across receives.
        if (m_pending.size() + static_cast<std::size_t>(lineEnd - begin) > kMaxLineLength) {
            *error = "line longer than " + std::to_string(kMaxLineLength) + " bytes";
            return Result::kError;
        }
        m_pending.append(begin, lineEnd);
        if (lineEnd != end) {
            // Everything after the newline stays buffered for the next call.
            m_begin = static_cast<std::size_t>(lineEnd - m_buffer.data()) + 1;
            // Removes one trailing carriage return, so lines ended by CRLF and by LF come out
            // alike.
            if (!m_pending.empty() && m_pending.back() == '\r') m_pending.pop_back();
            *line = std::move(m_pending);
            // A moved-from string is valid but of unknown content, so clear makes the next line
            // start empty.
            m_pending.clear();
            return Result::kLine;
        }
        // All buffered bytes are used, so the buffer is refilled from its start.
        m_begin = m_end = 0;
        const long got = m_stream.Receive(m_buffer.data(), m_buffer.size(), timeout, error);
        if (got < 0) return Result::kError;
        // At the end of the stream an unterminated last line is still returned as a line; the next
        // call then gets kEnd.
        if (got == 0) {
            if (m_pending.empty()) return Result::kEnd;
            *line = std::move(m_pending);
            m_pending.clear();
            return Result::kLine;
        }
        m_end = static_cast<std::size_t>(got);
    }
}

TcpListener::~TcpListener() {
    Close();
}

bool TcpListener::Listen(const std::string& address, int port, int backlog, std::string* error) {
    Close();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    // Any local address unless `address` gives one.
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 passes: the kernel then picks a free port, which getsockname reads back into
    // `m_port`.
    if (port < 0 || port > 65535 || (!address.empty() && !ParseAddress(address, &local.sin_addr))) {
        *error = "listen: bad address " + address + ":" + std::to_string(port);
        return false;
    }
    m_fd = NewSocket(error);
    if (m_fd < 0) return false;
    socklen_t length = sizeof local;
    // Non-blocking, so that a connection dropped between poll() and accept() cannot block Accept;
    // accepted streams are blocking.
    if (!SetNonBlocking(m_fd, true) ||
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(m_fd, backlog) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        *error = Reason("listen on " + address + ":" + std::to_string(port));
        // A failed step leaves no half-set-up socket, and `m_port` reads 0.
        Close();
        return false;
    }
    // The port actually bound, which differs from the argument when 0 was passed.
    m_port = ntohs(local.sin_port);
    return true;
}

bool TcpListener::Accept(TcpStream* stream, TcpStream::Milliseconds timeout, std::string* error) {
    if (m_fd < 0) {
        *error = "accept: not listening";
        return false;
    }
    for (;;) {
        if (!WaitFor(m_fd, POLLIN, timeout, m_cancel, "accept", error)) return false;
        // The accepted socket is close-on-exec too; the listener's O_NONBLOCK is not given to it.
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            // The stream's previous socket is closed first; its cancel pointer is left as it was.
            stream->Close();
            stream->m_fd = fd;
            return true;
        }
        // A connection that was aborted or taken between poll and accept makes the loop wait again
        // with a fresh time limit.
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) {
            *error = Reason("accept");
            return false;
        }
    }
}

void TcpListener::Close() {
    // A failing close is not reported; the listener counts as closed either way.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_port = 0;
}

}  // namespace platform
