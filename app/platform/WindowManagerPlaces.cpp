/*
 * Makes Qt trust the X server, not another client, about where the program's own top-level windows
 * lie. A native event filter catches each ConfigureNotify that another client sent about such a
 * window. It asks the server for that window's root, then for the window's origin in root
 * coordinates, and writes that origin into the event. Both requests are round trips made before Qt
 * handles the event. The filter never consumes an event, so Qt always sees it afterwards.
 */
#include "platform/WindowManagerPlaces.h"
#include "platform/NotAsExpected.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// The bit that marks an event another client sent.
constexpr uint8_t kSent = 0x80;

class PlaceCheck final : public QAbstractNativeEventFilter {
public:
    explicit PlaceCheck(xcb_connection_t* x) : x_(x) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // A ConfigureNotify from the server itself lacks the sent bit, so it compares unequal here
        // and passes untouched.
        if (event->response_type != (XCB_CONFIGURE_NOTIFY | kSent))
            return false;
        auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        // Foreign windows and ids Qt does not know keep the sent position.
        const QWindow* window = programsWindow(configure->window);
        if (!window)
            return false;
        const xcb_window_t root = rootOf(configure->window);
        if (root == XCB_WINDOW_NONE)
            return false;
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
            xcb_translate_coordinates_reply(x_, xcb_translate_coordinates(x_, configure->window, root, 0, 0), nullptr),
            &std::free);
        // The event goes on to Qt as sent where the server cannot say.
        if (place && place->same_screen) {
            configure->x = place->dst_x;
            configure->y = place->dst_y;
        }
        return false;
    }

private:
    // A top-level window that Qt made for the program, not one it only
    // knows of.
    static const QWindow* programsWindow(xcb_window_t id)
    {
        for (const QWindow* window : QGuiApplication::topLevelWindows())
            if (window->handle() && window->type() != Qt::ForeignWindow && window->winId() == id)
                return window;
        return nullptr;
    }

    xcb_window_t rootOf(xcb_window_t window) const
    {
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(x_, xcb_query_tree(x_, window), nullptr), &std::free);
        return tree ? tree->root : xcb_window_t{XCB_WINDOW_NONE};
    }

    xcb_connection_t* x_;
};

} // namespace

void checkWindowManagerPlaces()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The platform is checked before the connection, so nothing is reported off X.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (!x11 || !x11->connection()) {
        qtNotAsExpected("WindowManagerPlaces", QStringLiteral("Qt on X11 gives no X connection"));
        return;
    }
    // A function-local static, built with the first call's connection, so it outlives every event
    // it filters.
    static PlaceCheck check(x11->connection());
    qGuiApp->installNativeEventFilter(&check);
}
