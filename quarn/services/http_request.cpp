/*
 * Sends one HTTP/1.0 request over a new TCP stream and splits the reply into header text and body
 * text. Send clears the last reply, refuses a URL or method holding a line break, creates and
 * connects the socket, and writes the text BuildRequest makes from the host and path ParseUrl
 * stored. It then hands the stream to a line reader that ReadResponse drains. One process-wide
 * timeout bounds the connect, the send and each read, and the socket is given g_bCancelRequested
 * through CancelWaitsOn. A failure stores a loaded message and returns 0; success returns 1.
 */
#include "quarn/services/http_request.h"

#include <atomic>
#include <string_view>

#include "platform/ascii.h"
#include "platform/tcp_stream.h"
#include "quarn/services/messages.h"
#include "quarn/services/program_context.h"

namespace {

// Message numbers passed to LoadMessage through Fail: kSocketError when Create fails,
// kConnectError when Connect fails, and kNetworkError for a line break in the URL or method, a
// failed send or a read error.
constexpr int kSocketError = 100;
constexpr int kConnectError = 105;
constexpr int kNetworkError = 106;

constexpr std::string_view kScheme = "http://";
// The user agent's system word: "Win95" only on the old consumer family, which never runs this.
constexpr std::string_view kUserAgent = "User-Agent: Mozilla/2.0 (compatible; Quarn; WinNT)\r\n";

// Timeout in milliseconds shared by every CHttpRequest; it is atomic, so SetTimeout on one thread
// and Send on another do not race.
std::atomic<long long> g_timeoutMs{CHttpRequest::kDefaultTimeout.count()};

std::string_view TrimmedRight(std::string_view text) {
    // Only the right end is trimmed; a line of nothing but whitespace, such as a lone "\r", comes
    // back empty, and ReadResponse treats it as the end of the header.
    const std::size_t end = text.find_last_not_of(" \t\r\n\v\f");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

void CHttpRequest::SetTimeout(std::chrono::milliseconds timeout) {
    g_timeoutMs = timeout.count();
}

std::chrono::milliseconds CHttpRequest::Timeout() {
    return std::chrono::milliseconds(g_timeoutMs.load());
}

CHttpRequest::CHttpRequest(std::size_t lineBufferSize) : m_lineBufferSize(lineBufferSize) {}

CHttpRequest::~CHttpRequest() = default;

int CHttpRequest::Fail(int number) {
    m_strMessage = LoadMessage(number);
    return 0;
}

void CHttpRequest::ParseUrl(const std::string& url) {
    std::string full = url;
    if (!platform::EqualsIgnoringAsciiCase(std::string_view(full).substr(0, kScheme.size()),
                                           kScheme))
        full.insert(0, kScheme);
    const std::string rest = full.substr(full.find("//") + 2);
    const std::size_t slash = rest.find('/');
    m_strHost = rest.substr(0, slash);
    m_strPath = slash == std::string::npos ? "/" : rest.substr(slash);
}

std::string CHttpRequest::BuildRequest(const std::string& method, int port,
                                       const std::string& body) const {
    std::string request = method + " " + m_strPath + " HTTP/1.0\r\n";
    request += kUserAgent;
    request += "Host: " + m_strHost + ":" + std::to_string(port) + "\r\n";
    // GET and HEAD carry no body, so the blank line ends the request. Any other method sends the
    // body form-encoded with its byte count: a 9-byte body gives "Content-length: 9", followed by
    // a trailing CRLF that is not counted.
    if (method == "GET" || method == "HEAD") return request + "\r\n";
    request += "Content-type: application/x-www-form-urlencoded\r\n";
    request += "Content-length: " + std::to_string(body.size()) + "\r\n\r\n";
    return request + body + "\r\n";
}

int CHttpRequest::Send(const std::string& url, const std::string& method, int port,
                       const std::string& body) {
    // Cleared first, so a call that fails leaves no reply from an earlier call.
    m_strHeader.clear();
    m_strBody.clear();
    // A CR or LF would end the request line early and start new header lines, so both are refused
    // before any socket is made.
    if (platform::HoldsLineBreak(url) || platform::HoldsLineBreak(method))
        return Fail(kNetworkError);
    // Read once, so the whole request uses one timeout even if SetTimeout runs meanwhile.
    const std::chrono::milliseconds timeout = Timeout();
    std::string error;
    // The old reader was built on the old socket, so it must go before make_unique replaces that
    // socket.
    m_reader.reset();
    m_socket = std::make_unique<platform::TcpStream>();
    m_socket->CancelWaitsOn(&g_bCancelRequested);
    if (!m_socket->Create(&error)) return Fail(kSocketError);
    ParseUrl(url);
    if (!m_socket->Connect(m_strHost, port, timeout, &error)) return Fail(kConnectError);
    if (!m_socket->SendAll(BuildRequest(method, port, body), timeout, &error))
        return Fail(kNetworkError);
    m_reader = std::make_unique<platform::TcpLineReader>(*m_socket, m_lineBufferSize);
    return ReadResponse(timeout);
}

// Header lines are gathered, trimmed and each ended with CRLF, up to the first empty line; later
// lines go to the body untrimmed, with CRLF appended. Both loops stop on any result other than
// kLine. Only kError fails, so any other ending returns 1 with what was read.
int CHttpRequest::ReadResponse(std::chrono::milliseconds timeout) {
    using Result = platform::TcpLineReader::Result;
    std::string line;
    std::string error;
    Result result;
    while ((result = m_reader->ReadLine(&line, timeout, &error)) == Result::kLine) {
        const std::string_view trimmed = TrimmedRight(line);
        if (trimmed.empty()) break;
        m_strHeader.append(trimmed).append("\r\n");
    }
    // Runs only if the header ended on an empty line; if the stream stopped inside the header,
    // result already holds that ending and the body stays empty.
    while (result == Result::kLine &&
           (result = m_reader->ReadLine(&line, timeout, &error)) == Result::kLine)
        m_strBody.append(line).append("\r\n");
    if (result == Result::kError) return Fail(kNetworkError);
    return 1;
}
