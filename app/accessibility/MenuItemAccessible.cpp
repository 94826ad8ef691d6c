/*
 * Describes a QAction shown in a QMenu or QMenuBar to assistive technology, reading everything
 * live from the action and its owner widget. Both are held by guarded pointers, so isValid turns
 * false once either is destroyed. The item's only possible child is the action's submenu, and its
 * parent is the owner's interface. The name drops access-key markers, and the accelerator is the
 * shortcut, else the mnemonic, without its modifier inside a drop-down. The one action offered
 * either triggers the item or shows and hides its submenu.
 */
#include "accessibility/MenuItemAccessible.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QWindow>

QWidget* MenuItemAccessible::ownerOf(QAction* action)
{
    // The first menu or menu bar among the widgets showing the action wins; other kinds of
    // associated objects, such as tool buttons, are passed over.
    for (QObject* shown : action->associatedObjects())
        if (qobject_cast<QMenu*>(shown) || qobject_cast<QMenuBar*>(shown))
            return static_cast<QWidget*>(shown);
    return nullptr;
}

MenuItemAccessible::MenuItemAccessible(QWidget* owner, QAction* action) : action_(action), owner_(owner) {}

bool MenuItemAccessible::isValid() const
{
    return action_ && owner_;
}

QObject* MenuItemAccessible::object() const
{
    return action_;
}

QWindow* MenuItemAccessible::window() const
{
    return owner_ ? owner_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* MenuItemAccessible::childAt(int x, int y) const
{
    // Only the submenu can be hit, and only where its own rectangle contains the point.
    QAccessibleInterface* menu = child(0);
    return menu && menu->rect().contains(x, y) ? menu : nullptr;
}

QAccessibleInterface* MenuItemAccessible::parent() const
{
    // A destroyed owner makes data() null, so no parent is found.
    return QAccessible::queryAccessibleInterface(owner_.data());
}

QAccessibleInterface* MenuItemAccessible::child(int index) const
{
    // Index 0 is the submenu, the only child there can be; any other index gives nullptr.
    return index == 0 && action_->menu() ? QAccessible::queryAccessibleInterface(action_->menu()) : nullptr;
}

int MenuItemAccessible::childCount() const
{
    return action_->menu() ? 1 : 0;
}

int MenuItemAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return child && action_->menu() && child->object() == action_->menu() ? 0 : -1;
}

QString MenuItemAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        // The loop steps past the character that moves into position i, so the second of two "&"
        // survives: "A&&B" becomes "A&B", and "&Open" becomes "Open".
        QString name = action_->text();
        // "&&" shows one "&"; a lone "&" marks the access key.
        for (qsizetype i = 0; i < name.size(); ++i)
            if (name.at(i) == QLatin1Char('&'))
                name.remove(i, 1);
        return name;
    }
    case QAccessible::Accelerator: {
        if (!action_->shortcut().isEmpty())
            return action_->shortcut().toString();
        // Without a shortcut, the "&" marker of the text gives the key, as in "&File".
        const QKeySequence mnemonic = QKeySequence::mnemonic(action_->text());
        if (mnemonic.isEmpty())
            return {};
        if (qobject_cast<QMenuBar*>(owner_.data()))
            return mnemonic.toString();
        // Inside a drop-down only the first key is kept, without its modifier, so "Alt+1" is named
        // "1".
        return QKeySequence(mnemonic[0].key()).toString();
    }
    default:
        return {};
    }
}

// Names come from the action, so setting them is ignored.
void MenuItemAccessible::setText(QAccessible::Text, const QString&) {}

QRect MenuItemAccessible::rect() const
{
    if (auto* bar = qobject_cast<QMenuBar*>(owner_.data()))
        return bar->actionGeometry(action_).translated(bar->mapToGlobal(QPoint(0, 0)));
    if (auto* menu = qobject_cast<QMenu*>(owner_.data()))
        return menu->actionGeometry(action_).translated(menu->mapToGlobal(QPoint(0, 0)));
    return {};
}

QAccessible::Role MenuItemAccessible::role() const
{
    return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State MenuItemAccessible::state() const
{
    QAccessible::State s;
    // The owner counts as hidden while its widget is not shown, even when the action itself is
    // visible.
    if (!owner_->testAttribute(Qt::WA_WState_Visible) || !action_->isVisible())
        s.invisible = true;
    if (auto* menu = qobject_cast<QMenu*>(owner_.data()); menu && menu->activeAction() == action_)
        s.focused = true;
    if (auto* bar = qobject_cast<QMenuBar*>(owner_.data()); bar && bar->activeAction() == action_)
        s.focused = true;
    // Hot tracking follows the owner's style, so every item of one owner reports the same.
    if (owner_->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, owner_))
        s.hotTracked = true;
    if (action_->isSeparator() || !action_->isEnabled())
        s.disabled = true;
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    return s;
}

void* MenuItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Only the action interface is offered; every other interface type gives nullptr.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList MenuItemAccessible::actionNames() const
{
    if (action_->isSeparator())
        return {};
    return {action_->menu() ? showMenuAction() : pressAction()};
}

void MenuItemAccessible::doAction(const QString& actionName)
{
    if (!action_->isEnabled())
        return;
    if (actionName == pressAction()) {
        action_->trigger();
    } else if (actionName == showMenuAction()) {
        // A second show-menu request on an open submenu closes it; otherwise the item becomes its
        // owner's active action.
        if (action_->menu() && action_->menu()->isVisible())
            action_->menu()->hide();
        else if (auto* bar = qobject_cast<QMenuBar*>(owner_.data()))
            bar->setActiveAction(action_);
        else if (auto* menu = qobject_cast<QMenu*>(owner_.data()))
            menu->setActiveAction(action_);
    }
}

// Qt's bridge then names the key of text(Accelerator).
QStringList MenuItemAccessible::keyBindingsForAction(const QString&) const
{
    return {};
}
