/*
 * Finds the undo and redo items among the direct children of an editor's standard context menu by
 * object name; a name not found is reported once and gives null.
 */
#include "platform/EditMenuActions.h"

#include "platform/NotAsExpected.h"

#include <QAction>
#include <QMenu>

namespace {

QAction* named(const QMenu& menu, const char* name)
{
    QAction* action = menu.findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!action)
        qtNotAsExpected("EditMenuActions", QStringLiteral("the editor's menu has no action named ") + QLatin1String(name));
    return action;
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
