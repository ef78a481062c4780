#include "shared/widgets/frame_extents.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

namespace {

// Longest wait for the window manager's answer; it comes within milliseconds where it comes.
constexpr std::chrono::seconds kAnswerLimit{2};
constexpr std::chrono::milliseconds kLookAgain{2};

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* x, std::string_view name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit items of `window`'s property `property` of type `type`.
ReplyPtr<xcb_get_property_reply_t> Property(xcb_connection_t* x, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type) {
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, property, type, 0, 1024), nullptr));
    if (reply != nullptr && reply->format != 32) reply.reset();
    return reply;
}

bool Supports(xcb_connection_t* x, xcb_window_t root, xcb_atom_t feature) {
    const auto supported = Property(x, root, Atom(x, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (supported == nullptr) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == feature) return true;
    return false;
}

}  // namespace

QMargins AskFrameExtents() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* x = x11 != nullptr ? x11->connection() : nullptr;
    if (x == nullptr) return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t request = Atom(x, "_NET_REQUEST_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !Supports(x, root, request)) return {};

    // A window of the program's own, never shown, so that Qt's windows learn their frame only
    // when they are framed.
    const xcb_window_t probe = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = request;
    xcb_send_event(x, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x);

    // The answer is a property of the probe, set by another process: looked at until it is
    // there, as no event of this connection is read outside Qt's event loop.
    const xcb_atom_t extents = Atom(x, "_NET_FRAME_EXTENTS");
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    QMargins frame;
    for (;;) {
        const auto answer = Property(x, probe, extents, XCB_ATOM_CARDINAL);
        if (answer != nullptr && xcb_get_property_value_length(answer.get()) == 16) {
            // left, right, top, bottom
            const auto* side = static_cast<const uint32_t*>(xcb_get_property_value(answer.get()));
            frame = QMargins(static_cast<int>(side[0]), static_cast<int>(side[2]),
                             static_cast<int>(side[1]), static_cast<int>(side[3]));
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kLookAgain);
    }
    xcb_destroy_window(x, probe);
    xcb_flush(x);
    return frame;
}
