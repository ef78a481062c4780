/*
 * Implements a blocking FTP client over platform TCP streams, with one control connection, a line
 * reader over it, and a per-client time-out. Each command goes through SendAndReadFinalReply,
 * which reads replies until one is not 1xx, so the next command never reads an earlier answer.
 * LogOn connects, reads the greeting and steps through a table of commands chosen by firewall
 * type, following 2xx or 3xx replies. TransferFile switches to binary, opens a passive or active
 * data connection through OpenDataConnection, copies the file in blocks and then always reads the
 * final reply. Local failures are set through Fail, which stores a titled message and returns 0.
 */
#include "quarn/services/ftp_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <span>
#include <string_view>

#include "platform/file_descriptor.h"
#include "platform/tcp_stream.h"
#include "quarn/services/program_context.h"

namespace {

// Texts for local failures; Fail passes each through WithProgramTitle before storing it.
constexpr const char* kCreateSocket = "Unable to create socket";
constexpr const char* kConnectFailed = "Unable to connect to server";
constexpr const char* kOpenLocalFile = "Unable to open file on local machine";
constexpr const char* kFileError = "File error";
constexpr const char* kNetworkError = "Network error";
constexpr const char* kLogonFailed = "Logon failed";
constexpr const char* kNotConnected = "Not connected to server!";
constexpr const char* kInvalidCharacter = "Invalid character in command";
constexpr const char* kTooManyPreliminary = "Too many preliminary replies";

// Milliseconds; one value for the process, read by each new client.
std::atomic<std::chrono::milliseconds::rep> g_defaultTimeout{CFtpClient::kDefaultTimeout.count()};

// One step of a logon scheme: the code of the command to send (an index into LogOn's command
// list), then the next step on a 2xx and on a 3xx reply; kLoggedOn and kSchemeFailed end it.
struct LogOnStep {
    int command;
    int onPositive;
    int onIntermediate;
};
// Negative, so they can never be taken for a step index.
constexpr int kSchemeFailed = -1;
constexpr int kLoggedOn = -2;

// Direct logon: USER, and on a 3xx PASS, and on a further 3xx ACCT; a 2xx at any of these steps
// logs on, and a 3xx to ACCT fails.
constexpr LogOnStep kDirect[] = {{0, -2, 1}, {1, -2, 2}, {2, -2, -1}};
// Logs on to the firewall first (USER, then PASS on a 3xx), sends SITE with the target host, and
// from step 3 runs the direct sequence.
constexpr LogOnStep kSiteHostname[] = {{3, 2, 1},  {4, 2, -1}, {5, -1, 3},
                                       {0, -2, 4}, {1, -2, 5}, {2, -2, -1}};
constexpr LogOnStep kUserAfterLogon[] = {
    {3, 2, 1}, {4, 2, -1}, {6, -2, 3}, {1, -2, 4}, {2, -2, -1}};
constexpr LogOnStep kProxyOpen[] = {{7, 1, 1}, {0, -2, 2}, {1, -2, 3}, {2, -2, -1}};
constexpr LogOnStep kTransparent[] = {{3, 2, 1}, {4, 2, -1}, {0, -2, 3}, {1, -2, 4}, {2, -2, -1}};
constexpr LogOnStep kUserNoLogon[] = {{6, -2, 1}, {1, -2, 2}, {2, -2, -1}};
constexpr LogOnStep kUserFireIdAtHost[] = {
    {8, 2, 1}, {4, 2, -1}, {0, -2, 3}, {1, -2, 4}, {2, -2, -1}};
constexpr LogOnStep kUserAtHostFireId[] = {{9, -1, 1}, {1, -2, 2}, {2, -2, -1}};
constexpr LogOnStep kUserAtFireIdAtHost[] = {{10, -2, 1}, {11, -2, 2}, {2, -2, -1}};

// Indexed by firewall type, the type that LogOn has checked to be in range.
constexpr std::array<std::span<const LogOnStep>, CFtpClient::kFirewallTypes> kSchemes = {
    kDirect,      kSiteHostname,     kUserAfterLogon,   kProxyOpen,         kTransparent,
    kUserNoLogon, kUserFireIdAtHost, kUserAtHostFireId, kUserAtFireIdAtHost};

// E.g. "230 ok" gives 2, while "" or "abc" gives 0.
int ReplyClassOf(const std::string& line) {
    return !line.empty() && line[0] >= '1' && line[0] <= '5' ? line[0] - '0' : 0;
}

// The address and port of a PASV reply's "(h1,h2,h3,h4,p1,p2)": exactly six numbers 0-255.
bool ParsePassiveText(std::string_view text, std::string* address, int* port) {
    std::array<int, 6> numbers{};
    std::size_t count = 0;
    for (;;) {
        // With no comma left, find returns npos, and min turns it into the size, so the last item
        // runs to the end.
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::string_view item = text.substr(0, comma);
        int value = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        // from_chars would take a leading '-', so it is refused; a seventh number, an empty item,
        // more than three characters, trailing non-digits and values over 255 are refused too.
        if (count == numbers.size() || item.empty() || item.size() > 3 || item[0] == '-' ||
            ec != std::errc() || end != item.data() + item.size() || value > 255)
            return false;
        numbers[count++] = value;
        if (comma == text.size()) break;
        text.remove_prefix(comma + 1);
    }
    // Fewer than six numbers fail.
    if (count != numbers.size()) return false;
    *address = std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
               std::to_string(numbers[2]) + "." + std::to_string(numbers[3]);
    *port = numbers[4] * 256 + numbers[5];
    return true;
}

enum class CopyOutcome { kComplete, kCancelled, kFileError, kNetworkError };

// Moves the file's bytes in blocks of CFtpClient::kBufferSize, looking at the cancel flag before
// each block. A download ends at the server's orderly close of the data connection.
CopyOutcome CopyData(platform::TcpStream& data, int fd, int download,
                     std::chrono::milliseconds timeout) {
    std::array<char, CFtpClient::kBufferSize> block;
    std::string error;
    for (;;) {
        // Checked before each block, so a cancel leaves what was already copied in place.
        if (g_bCancelRequested) return CopyOutcome::kCancelled;
        if (download) {
            const long got = data.Receive(block.data(), block.size(), timeout, &error);
            // A receive of 0 bytes is the server's orderly close, which marks the end of the file.
            if (got == 0) return CopyOutcome::kComplete;
            if (got < 0) return CopyOutcome::kNetworkError;
            if (!platform::WriteAll(fd,
                                    std::string_view(block.data(), static_cast<std::size_t>(got))))
                return CopyOutcome::kFileError;
        } else {
            const ssize_t got = ::read(fd, block.data(), block.size());
            if (got < 0) {
                // A read interrupted by a signal is retried, not counted as a file error.
                if (errno == EINTR) continue;
                return CopyOutcome::kFileError;
            }
            if (got == 0) return CopyOutcome::kComplete;
            if (!data.SendAll(std::string_view(block.data(), static_cast<std::size_t>(got)),
                              timeout, &error))
                return CopyOutcome::kNetworkError;
        }
    }
}

// An existing file is cut only now that the server has accepted RETR; devices (/dev/null,
// /dev/full) are written as they are.
bool TruncateForDownload(int fd) {
    struct stat status {};
    // A failed fstat counts as a failed truncation.
    if (::fstat(fd, &status) != 0) return false;
    // Only regular files are truncated; any other file is written from where it stands.
    return !S_ISREG(status.st_mode) || ::ftruncate(fd, 0) == 0;
}

}  // namespace

std::chrono::milliseconds CFtpClient::SetDefaultTimeout(std::chrono::milliseconds timeout) {
    // Atomic, so any thread may set it; exchange hands back the previous value.
    return std::chrono::milliseconds(g_defaultTimeout.exchange(timeout.count()));
}

std::chrono::milliseconds CFtpClient::DefaultTimeout() {
    return std::chrono::milliseconds(g_defaultTimeout.load());
}

CFtpClient::CFtpClient(std::size_t lineBufferSize)
    : m_lineBufferSize(lineBufferSize), m_timeout(DefaultTimeout()) {}

CFtpClient::~CFtpClient() {
    Close();
}

int CFtpClient::Fail(const char* text) {
    m_strMessage = WithProgramTitle(text);
    return 0;
}

int CFtpClient::Connect(const std::string& host, int port) {
    // Connecting again drops any earlier connection first.
    Close();
    std::string error;
    // Each step's message is set before the step, so a failing step returns 0 with the right text;
    // the preset after success is the documented message until a reply replaces it.
    Fail(kCreateSocket);
    auto socket = std::make_unique<platform::TcpStream>();
    // Lets g_bCancelRequested end a blocking wait on this socket.
    socket->CancelWaitsOn(&g_bCancelRequested);
    if (!socket->Create(&error)) return 0;
    Fail(kConnectFailed);
    if (!socket->Connect(host, port, m_timeout, &error)) return 0;
    Fail(kCreateSocket);
    // Stored only after a successful connect, so IsConnected stays false after a failure.
    m_socket = std::move(socket);
    m_reader = std::make_unique<platform::TcpLineReader>(*m_socket, m_lineBufferSize);
    return 1;
}

void CFtpClient::Close() {
    // The reader is dropped first because it was built over *m_socket.
    m_reader.reset();
    m_socket.reset();
}

int CFtpClient::SendCommand(const std::string& text) {
    if (!IsConnected()) return Fail(kNotConnected);
    // Refusing line breaks keeps a value from adding a second command to the line.
    if (platform::HoldsLineBreak(text)) return Fail(kInvalidCharacter);
    std::string error;
    if (!m_socket->SendAll(text + "\r\n", m_timeout, &error)) return Fail(kNetworkError);
    return 1;
}

int CFtpClient::ReadReplyLine() {
    if (!IsConnected()) return Fail(kNotConnected);
    std::string line;
    std::string error;
    // Any result other than a whole line, such as end of stream, an error or a time-out, is a
    // network error.
    if (m_reader->ReadLine(&line, m_timeout, &error) != platform::TcpLineReader::Result::kLine)
        return Fail(kNetworkError);
    m_strMessage = std::move(line);
    m_nReplyClass = ReplyClassOf(m_strMessage);
    return 1;
}

int CFtpClient::ReadReply() {
    if (!ReadReplyLine()) return 0;
    // A reply is a single line unless its fourth character is '-', e.g. "220 ready" or just "220".
    if (m_strMessage.size() <= 3 || m_strMessage[3] != '-') return 1;
    const std::string code = m_strMessage.substr(0, 3);
    // E.g. after "230-Welcome", lines such as "230-more" or "231 x" are read past until a line
    // starting with "230 ".
    do {
        if (!ReadReplyLine()) return 0;
    } while (m_strMessage.size() < 4 || m_strMessage[3] != ' ' ||
             m_strMessage.compare(0, 3, code) != 0);
    return 1;
}

int CFtpClient::SendAndReadFinalReply(const std::string& text, bool* preliminary) {
    // Empty text only reads, e.g. the greeting after a connect or the final reply owed after a
    // transfer.
    if (!text.empty() && !SendCommand(text)) return 0;
    if (!ReadReply()) return 0;
    *preliminary = m_nReplyClass == 1;
    // E.g. 150 then 226 ends with class 2 and preliminary true; failure comes once 101 1xx replies
    // in a row have been read, the first plus 100 more.
    for (int count = 0; m_nReplyClass == 1; ++count) {
        if (count == kMaxPreliminaryReplies) {
            // The rest of the answer is never read, so no later command may read it.
            Close();
            return Fail(kTooManyPreliminary);
        }
        if (!ReadReply()) return 0;
    }
    return 1;
}

int CFtpClient::FtpCommand(const std::string& text) {
    bool preliminary = false;
    m_bAnswered = SendAndReadFinalReply(text, &preliminary);
    // Succeeds only for a 2xx that came with no 1xx before it; m_bAnswered records whether a final
    // reply came at all.
    return m_bAnswered && !preliminary && m_nReplyClass == 2;
}

int CFtpClient::CurrentDirectory(std::string* path) {
    if (!FtpCommand("PWD") || !m_strMessage.starts_with("257")) return 0;
    std::size_t at = m_strMessage.find('"');
    if (at == std::string::npos) return 0;
    std::string text;
    // A doubled quote inside the quoted path is one quote, e.g. "/a""b" gives /a"b; without a
    // closing quote the path is refused.
    for (++at; at < m_strMessage.size(); ++at) {
        if (m_strMessage[at] != '"') {
            text += m_strMessage[at];
        } else if (at + 1 < m_strMessage.size() && m_strMessage[at + 1] == '"') {
            text += '"';
            ++at;
        } else {
            if (text.empty()) return 0;
            *path = std::move(text);
            return 1;
        }
    }
    return 0;
}

int CFtpClient::LogOn(const std::string& server, int port, const std::string& user,
                      const std::string& password, const std::string& account,
                      const std::string& firewallHost, const std::string& firewallUser,
                      const std::string& firewallPassword, int firewallPort, int firewallType) {
    // The type is checked before anything else, so an unknown type never touches the connection.
    if (firewallType < 0 || firewallType >= kFirewallTypes) return Fail(kLogonFailed);
    if (IsConnected()) return 0;
    // The port is added only when it is not 21, e.g. server "host" with port 2121 gives
    // "host:2121".
    const std::string host = port == 21 ? server : server + ":" + std::to_string(port);
    const bool direct = firewallType == 0;
    if (!Connect(direct ? server : firewallHost, direct ? port : firewallPort)) return 0;
    // Reads the greeting; anything but a 2xx greeting returns 0 with that line.
    if (!FtpCommand("")) return 0;

    const std::array<std::string, 12> commands = {
        "USER " + user,
        "PASS " + password,
        "ACCT " + account,
        "USER " + firewallUser,
        "PASS " + firewallPassword,
        "SITE " + host,
        "USER " + user + "@" + host,
        "OPEN " + host,
        "USER " + firewallUser + "@" + host,
        "USER " + user + "@" + host + " " + firewallUser,
        "USER " + user + "@" + firewallUser + "@" + host,
        "PASS " + password + "@" + firewallPassword,
    };
    const std::span<const LogOnStep> steps = kSchemes[static_cast<std::size_t>(firewallType)];
    int index = 0;
    for (;;) {
        const LogOnStep& step = steps[static_cast<std::size_t>(index)];
        bool preliminary = false;
        // A 1xx at any logon step counts as failure.
        if (!SendAndReadFinalReply(commands[static_cast<std::size_t>(step.command)],
                                   &preliminary) ||
            preliminary)
            return 0;
        if (m_nReplyClass == 2) {
            index = step.onPositive;
        } else if (m_nReplyClass == 3) {
            index = step.onIntermediate;
        } else {
            // A 4xx, 5xx or unreadable reply returns 0 with the server's line, and the connection
            // stays open.
            return 0;
        }
        // Ending steps are checked after the move, so index always points at a valid step when the
        // loop reads it again.
        if (index == kLoggedOn) return 1;
        if (index == kSchemeFailed) {
            // Only a failed scheme closes the connection.
            Close();
            return Fail(kLogonFailed);
        }
    }
}

int CFtpClient::OpenDataConnection(int passive, const std::string& command,
                                   platform::TcpStream* data) {
    std::string error;
    if (passive) {
        // A refused PASV returns 0 with the server's line; missing parentheses do too, keeping the
        // 2xx line.
        if (!FtpCommand("PASV")) return 0;
        const std::size_t open = m_strMessage.find('(');
        const std::size_t close = m_strMessage.find(')');
        if (open == std::string::npos || close == std::string::npos) return 0;
        std::string address;
        int port = 0;
        if (close < open ||
            !ParsePassiveText(std::string_view(m_strMessage).substr(open + 1, close - open - 1),
                              &address, &port))
            return Fail(kNetworkError);
        // The command goes out before the data connect.
        if (!SendCommand(command)) return 0;
        if (!data->Create(&error)) return Fail(kNetworkError);
        // A refused connect is not judged here: the server's reply says whether it has one.
        data->Connect(address, port, m_timeout, &error);
        // Success needs a 1xx answer to RETR or STOR.
        return ReadReply() && m_nReplyClass == 1;
    }

    // Preset, so a failed local-address query or listen returns 0 with "Network error".
    Fail(kNetworkError);
    std::string address;
    int controlPort = 0;
    // Listens on the control connection's local address, so the server can reach it the same way;
    // port 0 lets the system choose.
    if (!m_socket->LocalAddress(&address, &controlPort, &error)) return 0;
    platform::TcpListener listener;
    listener.CancelWaitsOn(&g_bCancelRequested);
    if (!listener.Listen(address, 0, 5, &error)) return 0;
    std::replace(address.begin(), address.end(), '.', ',');
    const int port = listener.Port();
    if (!FtpCommand("PORT " + address + "," + std::to_string(port / 256) + "," +
                    std::to_string(port % 256)))
        return 0;
    // Active mode also needs a 1xx before it waits for the server to connect.
    if (!SendCommand(command) || !ReadReply() || m_nReplyClass != 1) return 0;
    if (!listener.Accept(data, m_timeout, &error)) {
        // The server owes a final reply after its 1xx; taken now, it cannot answer a later
        // command.
        FtpCommand("");
        return Fail(kNetworkError);
    }
    return 1;
}

int CFtpClient::TransferFile(const std::string& remoteName, const std::string& localPath,
                             int passive, int download) {
    // Checked before the local file is opened, so a bad name neither creates nor touches it.
    if (platform::HoldsLineBreak(remoteName)) return Fail(kInvalidCharacter);
    // The local file is closed on every path; its Close() reports a failed close.
    platform::UniqueFd file(download
                                ? ::open(localPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666)
                                : ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return Fail(kOpenLocalFile);
    // Binary type, so the bytes go through unchanged.
    if (!FtpCommand("TYPE I")) return 0;
    platform::TcpStream data;
    data.CancelWaitsOn(&g_bCancelRequested);
    if (!OpenDataConnection(passive, (download ? "RETR " : "STOR ") + remoteName, &data)) return 0;

    // A failed truncation is a file error, and no data is copied.
    CopyOutcome outcome = download && !TruncateForDownload(file.Get())
                              ? CopyOutcome::kFileError
                              : CopyData(data, file.Get(), download, m_timeout);
    // On a cancel, the final reply is not read and the message stays as it was.
    if (outcome == CopyOutcome::kCancelled) return 0;
    // Both are closed before the final reply: for an upload, the close is the end of the file.
    const bool dataClosed = data.Close();
    const bool fileClosed = file.Close();
    // A failed close spoils only a copy that was complete; when both closes fail, the file error
    // is kept.
    if (outcome == CopyOutcome::kComplete && !fileClosed) outcome = CopyOutcome::kFileError;
    if (outcome == CopyOutcome::kComplete && !dataClosed) outcome = CopyOutcome::kNetworkError;
    // Read even after a failure, so that no later command takes this transfer's reply.
    bool preliminary = false;
    m_bAnswered = SendAndReadFinalReply("", &preliminary);
    // Local failures take precedence over the server's reply for the message.
    if (outcome == CopyOutcome::kFileError) return Fail(kFileError);
    if (outcome == CopyOutcome::kNetworkError) return Fail(kNetworkError);
    if (!m_bAnswered) return 0;
    // The transfer's own 1xx came before the data: another one is the server's fault, and its
    // final reply, even a 226, is no message to show.
    if (preliminary) return Fail(kTooManyPreliminary);
    // Any final reply other than 2xx returns 0 with the server's line as the message.
    return m_nReplyClass == 2 ? 1 : 0;
}
