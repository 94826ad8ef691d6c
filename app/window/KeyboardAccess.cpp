#include "window/KeyboardAccess.h"

#include "platform/NotAsExpected.h"
#include "platform/QuietedEvents.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

namespace {

// The menu opens with its first item chosen, as its access key opens it.
void openFirstMenu(QMenuBar& menuBar)
{
    const QList<QAction*> menus = menuBar.actions();
    if (menus.isEmpty() || !menus.first()->menu())
        return;
    QMenu* menu = menus.first()->menu();
    menuBar.setActiveAction(menus.first());
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && item->isEnabled() && item->isVisible()) {
            menu->setActiveAction(item);
            break;
        }
}

// The tab widget's own Ctrl+Tab, so that the page order, the wrap-around
// and where the focus goes stay Qt's.
void turnPage(QTabWidget& pages, bool back)
{
    QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    QApplication::sendEvent(&pages, &press);
}

// The one item of `menu` that `key` chooses by its access key, else none.
QAction* itemForAccessKey(const QMenu& menu, const QKeyEvent& key)
{
    if (key.modifiers() & ~Qt::ShiftModifier || key.text().size() != 1)
        return nullptr;
    QAction* found = nullptr;
    for (QAction* item : menu.actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(item->text());
        if (item->isSeparator() || !item->isVisible() || mnemonic.isEmpty() ||
            QChar(char16_t(mnemonic[0].key())) != key.text().at(0).toUpper())
            continue;
        if (found)
            return nullptr;
        found = item;
    }
    return found;
}

// An open menu, as a screen reader user works it.
class MenuKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Also called while the menu is destroyed, by then no QMenu.
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu)
            return false;
        if (event->type() == QEvent::Show) {
            // The menu takes the X keyboard while open; the screen
            // reader's own keys (its keypad) then never reach it and
            // choose the item instead. Keys still come to the menu, which
            // the window the keyboard belongs to passes them on to.
            QTimer::singleShot(0, menu, [menu] {
                if (!menu->isVisible())
                    return;
                const bool dropped = menu->windowHandle() && menu->windowHandle()->setKeyboardGrabEnabled(false);
                if (!dropped && QGuiApplication::platformName() == QLatin1String("xcb"))
                    qtNotAsExpected("KeyboardAccess", QStringLiteral("a menu's keyboard grab could not be dropped"));
            });
        } else if (event->type() == QEvent::KeyPress) {
            // The access key of the item already chosen: Qt chooses it
            // anew first and tells assistive technology of the focus
            // again, which comes to the screen reader after the window
            // the item opens and takes it back out of that window. Enter
            // chooses the item without that.
            QAction* item = itemForAccessKey(*menu, *static_cast<QKeyEvent*>(event));
            if (item && item == menu->activeAction() && item->isEnabled() && !item->menu()) {
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
                return true;
            }
            if (item && item->isEnabled() && !item->menu()) {
                chooseMenuItemQuietly(*menu, *static_cast<QKeyEvent*>(event));
                return true;
            }
        }
        return false;
    }
};

} // namespace

void addDesktopKeys(QWidget& window, QMenuBar& menuBar, QTabWidget& pages)
{
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F10), &window), &QShortcut::activated, &menuBar,
                     [&menuBar] { openFirstMenu(menuBar); });
    for (const bool back : {false, true}) {
        auto* key = new QShortcut(QKeySequence(Qt::ControlModifier | (back ? Qt::Key_PageUp : Qt::Key_PageDown)),
                                  &pages, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        QObject::connect(key, &QShortcut::activated, &pages, [&pages, back] { turnPage(pages, back); });
    }
    auto* menuKeys = new MenuKeys(&menuBar);
    for (QAction* item : menuBar.actions())
        if (QMenu* menu = item->menu())
            menu->installEventFilter(menuKeys);
}
