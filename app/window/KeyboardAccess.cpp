#include "window/KeyboardAccess.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTabWidget>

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
}
