#include "platform/EditMenuActions.h"

#include <QAction>
#include <QMenu>

namespace {

QAction* named(const QMenu& menu, const char* name)
{
    return menu.findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

} // namespace

QAction* undoAction(const QMenu& menu)
{
    return named(menu, "edit-undo");
}

QAction* redoAction(const QMenu& menu)
{
    return named(menu, "edit-redo");
}
