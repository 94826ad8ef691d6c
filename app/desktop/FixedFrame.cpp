#include "desktop/FixedFrame.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace {

constexpr Qt::WindowStates kRefused = Qt::WindowFullScreen | Qt::WindowMaximized;

class FixedFrame final : public QObject {
public:
    explicit FixedFrame(QWidget& window) : QObject(&window)
    {
        window.installEventFilter(this);
        settle_.setSingleShot(true);
        settle_.setInterval(kSettle);
        connect(&settle_, &QTimer::timeout, this, [window = QPointer<QWidget>(&window)] { keepSize(window); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window)
            return false;
        // Once the window manager or the other program has finished its
        // change: asking back while it makes it is lost on some.
        if (event->type() == QEvent::WindowStateChange) {
            if (window->windowState() & kRefused)
                QMetaObject::invokeMethod(this, [window = QPointer<QWidget>(window)] { giveBack(window); }, Qt::QueuedConnection);
            else if (static_cast<QWindowStateChangeEvent*>(event)->oldState() & kRefused)
                left_.setRemainingTime(kSettle);
        } else if (event->type() == QEvent::Resize && resized(window)) {
            // Just back from a refused state the change is over: a
            // compositor that then sizes the window with its decorations
            // (Qt 6.11 on Wayland) is answered at once, not after a
            // moment of a shrunk window.
            if (!left_.hasExpired())
                keepSize(window);
            else
                settle_.start();
        }
        return false;
    }

private:
    // A window manager going fullscreen or maximized resizes the window
    // before it sets the state (IceWM 3.7 by some milliseconds); a size
    // taken back in between leaves it where fullscreen put it.
    static constexpr int kSettle = 250;

    static void giveBack(QWidget* window)
    {
        if (window && (window->windowState() & kRefused))
            window->setWindowState(window->windowState() & ~kRefused);
    }

    // Resized from outside in its normal state: Qt keeps its minimum and
    // maximum for its own resizing only, and a client's configure request
    // or a window manager's answer to one goes through.
    static bool resized(const QWidget* window)
    {
        return window->minimumSize() == window->maximumSize() && window->size() != window->minimumSize()
               && !(window->windowState() & (kRefused | Qt::WindowMinimized));
    }

    static void keepSize(QWidget* window)
    {
        if (window && resized(window))
            window->resize(window->minimumSize());
    }

    QTimer settle_;
    QDeadlineTimer left_{0};
};

} // namespace

void holdFixedFrame(QWidget& window)
{
    new FixedFrame(window);
}
