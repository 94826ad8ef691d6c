/*
 * Asks the X window manager, over Qt's own xcb connection, what frame it will put round a window
 * not yet shown. askFrameExtents needs Qt on xcb, a native window, and a root whose _NET_SUPPORTED
 * lists the request. It then sends the request to the root and polls the window's
 * _NET_FRAME_EXTENTS, turning device pixels into logical ones. Each xcb reply is freed through
 * Owned.
 */
#include "platform/FrameExtents.h"
#include "platform/NotAsExpected.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The window manager answers at once; a busy one is not waited for longer
// than a person would notice.
constexpr int kPatienceMs = 200;

// xcb hands each reply over to the caller, who releases it with free; Owned does that when it
// leaves scope.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using Owned = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t atom(xcb_connection_t* x, const char* name)
{
    // With only_if_exists set to 1, an atom the server does not know, or a failed request, gives
    // XCB_ATOM_NONE.
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool supported(xcb_connection_t* x, xcb_window_t root, xcb_atom_t what)
{
    const Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x, xcb_get_property(x, 0, root, atom(x, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, so dividing by four counts the 32-bit atoms; at most 1024 of them
    // are read.
    const auto* last = first + xcb_get_property_value_length(reply.get()) / 4;
    return std::find(first, last, what) != last;
}

// In Qt's logical pixels: X counts device pixels.
std::optional<QMargins> extents(xcb_connection_t* x, xcb_window_t window, xcb_atom_t frameExtents, qreal ratio)
{
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, frameExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    auto logical = [ratio](uint32_t devicePixels) { return qRound(devicePixels / ratio); };
    // X orders the values left, right, top, bottom, while QMargins takes left, top, right, bottom:
    // with ratio 2 and {8, 8, 60, 8}, the result is QMargins(4, 30, 4, 4).
    return QMargins(logical(e[0]), logical(e[2]), logical(e[1]), logical(e[3]));
}

xcb_window_t rootOf(xcb_connection_t* x, xcb_window_t window)
{
    const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr));
    return tree ? tree->root : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace

std::optional<QMargins> askFrameExtents(const QWidget& widget)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !widget.internalWinId())
        return std::nullopt;
    if (!x11 || !x11->connection()) {
        qtNotAsExpected("FrameExtents", QStringLiteral("Qt on X11 gives no X connection"));
        return std::nullopt;
    }
    xcb_connection_t* x = x11->connection();
    const auto window = static_cast<xcb_window_t>(widget.internalWinId());
    const xcb_window_t root = rootOf(x, window);
    const xcb_atom_t request = atom(x, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t frameExtents = atom(x, "_NET_FRAME_EXTENTS");
    if (root == XCB_WINDOW_NONE || !supported(x, root, request))
        return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x);
    const QDeadlineTimer patience(kPatienceMs);
    // The first read comes before any sleep. Reads then repeat every 2 ms until 200 ms have
    // passed, so an unanswered request costs about a fifth of a second.
    do {
        if (std::optional<QMargins> found = extents(x, window, frameExtents, widget.devicePixelRatioF()))
            return found;
        QThread::msleep(2);
    } while (!patience.hasExpired());
    return std::nullopt;
}
