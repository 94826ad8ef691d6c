#include "platform/QuietedEvents.h"

#include "platform/AtSpiEvents.h"
#include "platform/NotAsExpected.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// Qt 6.8's bridge sends a selection's "selection changed" from its
// container as well as the selected state; Qt 6.4's only the latter. Orca
// 43, which comes with Qt 6.4, keeps events in the order they came.
constexpr bool kBridgeOfQt68 = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

// Where Qt sends every accessibility event when no handler is installed.
void toTheBridge(QAccessibleEvent* event)
{
    if (!QAccessible::isActive())
        return;
    if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* bridge = integration->accessibility()) {
            bridge->notifyAccessibilityUpdate(event);
            return;
        }
    // Qt's own handler is out of reach: with none installed, Qt sends to
    // the bridge itself.
    qtNotAsExpected("QuietedEvents", QStringLiteral("the platform has no accessibility bridge to send to"));
    QAccessible::installUpdateHandler(nullptr);
}

// The menu whose item is being chosen by its access key, until it closes.
QPointer<QMenu>& menuChoosing()
{
    static QPointer<QMenu> menu;
    return menu;
}

// A window never shown yet (a message box being built): no screen reader
// has met its widgets, so none holds a name of theirs to correct.
bool inWindowNeverShown(QObject* object)
{
    const auto* widget = qobject_cast<QWidget*>(object);
    return widget && !widget->window()->isVisible() && !widget->window()->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void screen(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus && menuChoosing() && event->object() == menuChoosing())
        return;
    // Orca 48 takes a name change late, after the focus has come to the
    // widget, and says the focused button a second time.
    if (event->type() == QAccessible::NameChanged && inWindowNeverShown(event->object()))
        return;
    // A page brought to the front by keys in the page hands the focus to
    // the tab bar and on into the new page at once; Orca 51 says the tab
    // bar's passing focus before the page. A tab bar's focus is told once
    // the events of the moment are done, if it is still there.
    if (event->type() == QAccessible::Focus)
        if (auto* bar = qobject_cast<QTabBar*>(event->object())) {
            QTimer::singleShot(0, bar, [bar, child = event->child()] {
                if (!bar->hasFocus())
                    return;
                QAccessibleEvent focus(bar, QAccessible::Focus);
                focus.setChild(child);
                toTheBridge(&focus);
            });
            return;
        }
    if (event->type() == QAccessible::Selection) {
        auto* bar = qobject_cast<QTabBar*>(event->object());
        if (bar && !bar->hasFocus()) {
            if (QAccessibleInterface* tab = event->accessibleInterface())
                sendSelectedChange(*tab, tab->state().selected);
            return;
        }
    }
    toTheBridge(event);
}

} // namespace

void quietMisleadingAccessibilityEvents()
{
    if (kBridgeOfQt68)
        QAccessible::installUpdateHandler(screen);
}

void chooseMenuItemQuietly(QMenu& menu, QKeyEvent& key)
{
    menuChoosing() = &menu;
    const auto closing = QObject::connect(&menu, &QMenu::aboutToHide, &menu, [] { menuChoosing() = nullptr; });
    // Qt's own handling of the key: it closes the menus and the menu
    // bar's keyboard mode as it does for any key.
    static_cast<QObject&>(menu).event(&key);
    menuChoosing() = nullptr;
    QObject::disconnect(closing);
}
