/*
 * Sends one mail over SMTP and leaves in m_strMessage the text that describes how it went.
 * SendMail splits the comma-separated recipients and refuses any address that holds a line break.
 * It then converts the body to CR LF lines, dot-stuffs it and adds the terminator. After that it
 * connects and walks the dialogue: greeting, HELO, MAIL FROM, each RCPT TO, DATA, then the body.
 * Each step goes through Exchange, which writes once and reads one whole reply. Every failure goes
 * through Fail, which returns 0. The reply time-out is one process-wide atomic that all mailers
 * share.
 */
#include "quarn/services/smtp_mailer.h"

#include <atomic>
#include <charconv>
#include <cstdint>

#include "quarn/services/messages.h"
#include "quarn/services/program_context.h"

namespace {

// Message numbers that Fail passes to LoadMessage, one for each way SendMail can fail.
constexpr int kSocketError = 107;
constexpr int kConnectError = 108;
constexpr int kBadGreeting = 109;
constexpr int kMailError = 110;
constexpr int kNetworkError = 111;

// A line break in an address would end the SMTP command line early, so such an address is refused
// with this text.
constexpr std::string_view kInvalidAddress = "invalid character in address";

// Shared by every mailer; SetTimeout takes effect from the next wait of any of them.
std::atomic<std::int64_t> g_timeoutMs{CSmtpMailer::kDefaultTimeout.count()};

// The decimal digits a reply line starts with; 0 when it starts with none.
int ReplyCode(std::string_view line) {
    int code = 0;
    // from_chars accepts a leading '-' and leaves `code` at 0 when there are no digits or the
    // value overflows; "250-ok" gives 250.
    std::from_chars(line.data(), line.data() + line.size(), code);
    return code < 0 ? 0 : code;
}

// A line that ends a multi-line reply begun with `code`: "250 text" (or "250 " alone) after
// "250-text".
bool EndsReply(std::string_view line, std::string_view code) {
    // With code "250": "250 OK" and "250 " end the reply, but "250-x" and "251 x" do not.
    return line.size() >= 4 && line[3] == ' ' && line.substr(0, 3) == code;
}

}  // namespace

void CSmtpMailer::SetTimeout(std::chrono::milliseconds timeout) {
    g_timeoutMs = timeout.count();
}

std::chrono::milliseconds CSmtpMailer::Timeout() {
    return std::chrono::milliseconds(g_timeoutMs.load());
}

CSmtpMailer::CSmtpMailer(std::size_t lineBufferSize) : m_reader(m_socket, lineBufferSize) {
    m_socket.CancelWaitsOn(&g_bCancelRequested);
}

CSmtpMailer::~CSmtpMailer() = default;

// Always returns 0, so SendMail can return Fail(...) directly as its failure result.
int CSmtpMailer::Fail(int number, std::string_view value) {
    m_strMessage = LoadMessage(number, value);
    return 0;
}

// Appends without clearing; parts are neither trimmed nor dropped when empty, so "a,,b" gives "a",
// "", "b", and "" gives one empty recipient.
void CSmtpMailer::SplitRecipients(std::string_view to) {
    for (;;) {
        const std::size_t comma = to.find(',');
        m_astrRecipients.emplace_back(to.substr(0, comma));
        if (comma == std::string_view::npos) return;
        to.remove_prefix(comma + 1);
    }
}

// A CR LF pair, a lone CR and a lone LF each become one CR LF: "a\nb\rc\r\nd" becomes
// "a\r\nb\r\nc\r\nd", while "\n\r" gives two line ends.
std::string CSmtpMailer::ToCrLf(std::string_view text) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            lines += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines += "\r\n";
    }
    return lines;
}

std::string CSmtpMailer::DotStuff(std::string_view body) {
    const std::string lines = ToCrLf(body);
    std::string stuffed;
    stuffed.reserve(lines.size() + lines.size() / 64 + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // After ToCrLf a line can only start at index 0 or after '\n'. A body line "." becomes
        // "..", so it is not read as the end of the data.
        if (lines[i] == '.' && (i == 0 || lines[i - 1] == '\n')) stuffed += '.';
        stuffed += lines[i];
    }
    return stuffed;
}

bool CSmtpMailer::ReadLine(std::string* line) {
    std::string error;
    if (m_reader.ReadLine(line, Timeout(), &error) == platform::TcpLineReader::Result::kLine)
        return true;
    Fail(kNetworkError);
    return false;
}

// The code comes from the first line only. On success the message is set from the reply's last
// line, so a caller that rejects the code already has the server's words.
bool CSmtpMailer::ReadReply(int* code) {
    std::string line;
    if (!ReadLine(&line)) return false;
    *code = ReplyCode(line);
    if (line.size() > 3 && line[3] == '-') {
        const std::string number = line.substr(0, 3);
        std::size_t replyBytes = line.size();
        do {
            if (!ReadLine(&line)) return false;
            replyBytes += line.size();
            // Bounds the bytes a server can send as one reply that never ends.
            if (replyBytes > kMaxReplyBytes) {
                Fail(kNetworkError);
                return false;
            }
        } while (!EndsReply(line, number));
    }
    Fail(kMailError, line);
    return true;
}

bool CSmtpMailer::WriteLine(std::string_view text) {
    std::string error;
    if (m_socket.SendAll(text, Timeout(), &error)) return true;
    Fail(kNetworkError);
    return false;
}

bool CSmtpMailer::Exchange(std::string_view command, int expected) {
    int code = 0;
    // Short-circuits: a failed write never reads a reply, and a wrong code returns false with the
    // message already set by ReadReply.
    return WriteLine(command) && ReadReply(&code) && code == expected;
}

int CSmtpMailer::SendMail(const std::string& server, const std::string& from, const std::string& to,
                          const std::string& body, int port) {
    m_astrRecipients.clear();
    SplitRecipients(to);
    if (platform::HoldsLineBreak(from)) return Fail(kMailError, kInvalidAddress);
    for (const std::string& recipient : m_astrRecipients)
        if (platform::HoldsLineBreak(recipient)) return Fail(kMailError, kInvalidAddress);

    // The terminator goes in the same send as the body: a second small write would wait for
    // the acknowledgement of the first.
    std::string data = DotStuff(body);
    // The terminator's leading CR LF ends a body's last line: "hi" gives "hi\r\n.\r\n", while
    // "hi\n" adds a blank line before the dot.
    data += "\r\n.\r\n";

    std::string error;
    if (!m_socket.Create(&error)) return Fail(kSocketError);
    if (!m_socket.Connect(server, port, Timeout(), &error)) return Fail(kConnectError);
    std::string localAddress;
    int localPort = 0;
    // The local address goes into the HELO line.
    if (!m_socket.LocalAddress(&localAddress, &localPort, &error)) return Fail(kNetworkError);

    int code = 0;
    // ReadReply has already set the message.
    if (!ReadReply(&code)) return 0;
    if (code != 220) return Fail(kBadGreeting);

    if (!Exchange("HELO Quarn on " + localAddress + "\r\n", 250)) return 0;
    if (!Exchange("MAIL FROM:<" + from + ">\r\n", 250)) return 0;
    // Only 250 is taken as acceptance, so any other reply to a recipient, 251 included, ends the
    // mail.
    for (const std::string& recipient : m_astrRecipients)
        if (!Exchange("RCPT TO:<" + recipient + ">\r\n", 250)) return 0;
    if (!Exchange("DATA\r\n", 354)) return 0;
    // The whole stuffed body goes out in one write, and only its final 250 counts.
    if (!Exchange(data, 250)) return 0;
    // The mail is accepted: a QUIT that does not go out changes nothing, so its failure is not
    // one, and the message stays the server's acceptance.
    m_socket.SendAll("QUIT\r\n", Timeout(), &error);
    return 1;
}
