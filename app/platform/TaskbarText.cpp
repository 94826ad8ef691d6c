#include "platform/TaskbarText.h"
#include "platform/NotAsExpected.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

void setTaskbarText(QWidget& window, const QString& text)
{
    window.setWindowIconText(text);
    // Other platforms (offscreen among them) may offer an X connection that
    // the window does not live on.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (!x11 || !x11->connection()) {
        qtNotAsExpected("TaskbarText", QStringLiteral("Qt on X11 gives no X connection"));
        return;
    }
    // WM_ICON_NAME is a STRING: Latin-1.
    const QByteArray latin1 = text.toLatin1();
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, static_cast<uint32_t>(latin1.size()), latin1.constData());
    xcb_flush(x11->connection());
}
