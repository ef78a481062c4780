#pragma once
// What remote shows: the texts of its message boxes, with their icon and caption, exact.

#include <string>
#include <string_view>

enum class RemoteIcon { kNone, kStop, kExclamation, kInformation };

struct RemoteMessage {
    std::string text;
    RemoteIcon icon = RemoteIcon::kNone;
    // The program's own name as the caption instead of kRemoteCaption.
    bool defaultCaption = false;

    bool operator==(const RemoteMessage&) const = default;
};

inline constexpr std::string_view kRemoteCaption = "Quarn remote";
inline constexpr std::string_view kRemoteProgramName = "remote";

// The reply code with which the server says, before the answer to the password, that it delays
// that answer after failed logons from the client's address.
inline constexpr int kLogOnDelayedCode = 120;
// The main dialog's status text meanwhile.
inline constexpr std::string_view kLogOnDelayedStatus =
    "The server is delaying the logon\nafter failed attempts. Please wait...";

namespace remote_message {

RemoteMessage SocketError();
RemoteMessage ConnectError();
// The greeting was not 220 (stop icon), or the reply to "user " not 331 (exclamation).
RemoteMessage InvalidGreeting();
RemoteMessage InvalidUserReply();
RemoteMessage AccessDenied();
RemoteMessage NotLoggedOn();
// A connection that ended or fell silent after the log-on.
RemoteMessage ConnectionLost(std::string_view host, int port);
// A command given while the log-on still runs, or while the server delays it after failed
// attempts.
RemoteMessage StillLoggingOn(bool delayed);
RemoteMessage Busy();
RemoteMessage ProjectError();
// A command's reply other than 200 or 551, with the reply's text.
RemoteMessage CommandFailed(std::string_view replyText);
RemoteMessage CommandSuccessful();

}  // namespace remote_message
