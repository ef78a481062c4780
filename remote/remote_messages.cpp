/*
 * Builds each message box remote shows as a value that holds its text, its icon and whether the
 * program's own name is the caption. Every message except SocketError goes through Captioned,
 * which uses kRemoteCaption. SocketError has no icon and takes the default caption. All texts are
 * fixed, except three: ConnectionLost adds the host and port, StillLoggingOn picks its first line
 * by the reason, and CommandFailed appends the server's reply text.
 */
#include "remote/remote_messages.h"

namespace remote_message {

namespace {

// defaultCaption false: the box's caption is kRemoteCaption.
RemoteMessage Captioned(std::string text, RemoteIcon icon) {
    return {std::move(text), icon, false};
}

}  // namespace

// The one message with no icon and the program's own name as caption.
RemoteMessage SocketError() {
    return {"Error- unable to create network socket.", RemoteIcon::kNone, true};
}

RemoteMessage ConnectError() {
    return Captioned(
        "Error- unable to connect to server.\nCheck Quarn server IP address & port under Settings.",
        RemoteIcon::kStop);
}

// The same text as InvalidUserReply, told apart only by the stop icon.
RemoteMessage InvalidGreeting() {
    return Captioned("Error- invalid server response.", RemoteIcon::kStop);
}

RemoteMessage InvalidUserReply() {
    return Captioned("Error- invalid server response.", RemoteIcon::kExclamation);
}

RemoteMessage AccessDenied() {
    return Captioned("Error- access denied to server.\nCheck Username and Password are correct.",
                     RemoteIcon::kExclamation);
}

RemoteMessage NotLoggedOn() {
    return Captioned(
        "Error- you are not logged in to the Quarn server.\nPlease restart Quarn remote.",
        RemoteIcon::kExclamation);
}

RemoteMessage ConnectionLost(std::string_view host, int port) {
    // For host "srv" and port 4000 the first line reads "...server srv port 4000 was lost."
    return Captioned("The connection to the Quarn server " + std::string(host) + " port " +
                         std::to_string(port) + " was lost.\nPlease restart Quarn remote.",
                     RemoteIcon::kExclamation);
}

RemoteMessage StillLoggingOn(bool delayed) {
    const std::string why = delayed
                                ? "The Quarn server is delaying the logon after failed attempts."
                                : "Still logging on to the Quarn server.";
    // Both reasons share the second line telling the user to retry.
    return Captioned(why + "\nCommand ignored: try again once logged on.",
                     RemoteIcon::kExclamation);
}

RemoteMessage Busy() {
    return Captioned("Quarn is busy. Command ignored.", RemoteIcon::kExclamation);
}

RemoteMessage ProjectError() {
    return Captioned(
        "There was an error when changing to the specified project. Please check project name "
        "under Settings.",
        RemoteIcon::kExclamation);
}

RemoteMessage CommandFailed(std::string_view replyText) {
    // The server's text follows unchanged on the second line.
    return Captioned("Quarn returned the following error message:\n" + std::string(replyText),
                     RemoteIcon::kExclamation);
}

// The only message with the information icon.
RemoteMessage CommandSuccessful() {
    return Captioned("Command Successful", RemoteIcon::kInformation);
}

}  // namespace remote_message
