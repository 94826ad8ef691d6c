#include "platform/PageSwitchEvents.h"

#include "platform/AtSpiEvents.h"

#include <QAccessible>
#include <QTabBar>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// Qt 6.8's bridge sends a selection's "selection changed" from its
// container as well as the selected state; Qt 6.4's only the latter.
constexpr bool kBridgeSendsSelectionChanged = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

// Where Qt sends every accessibility event when no handler is installed.
void toTheBridge(QAccessibleEvent* event)
{
    if (!QAccessible::isActive())
        return;
    if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* bridge = integration->accessibility())
            bridge->notifyAccessibilityUpdate(event);
}

void screenTabSelection(QAccessibleEvent* event)
{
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

void tellTabSelectionOnlyWhereTheKeyboardIs()
{
    if (kBridgeSendsSelectionChanged)
        QAccessible::installUpdateHandler(screenTabSelection);
}
