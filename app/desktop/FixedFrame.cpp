#include "desktop/FixedFrame.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

constexpr Qt::WindowStates kRefused = Qt::WindowFullScreen | Qt::WindowMaximized;

class FixedFrame final : public QObject {
public:
    explicit FixedFrame(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            if (auto* window = qobject_cast<QWidget*>(watched); window && (window->windowState() & kRefused))
                // Once the window manager has finished its change: asking
                // back while it makes it is lost on some.
                QMetaObject::invokeMethod(this, [window = QPointer<QWidget>(window)] { giveBack(window); }, Qt::QueuedConnection);
        return false;
    }

private:
    static void giveBack(QWidget* window)
    {
        if (window && (window->windowState() & kRefused))
            window->setWindowState(window->windowState() & ~kRefused);
    }
};

} // namespace

void holdFixedFrame(QWidget& window)
{
    new FixedFrame(window);
}
