#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class QAction;
class QWidget;

// A menu item as assistive technology reads it, as Qt's own does but for
// the key it names: inside an open drop-down an item's access key is the
// key alone ("1"), which is what works there; Qt's names it "Alt+1", which
// types a character into the editor instead. On the menu bar it stays
// "Alt+F". Qt makes its own only where none is made for the action.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The menu or menu bar that shows `action`, or nullptr.
    static QWidget* ownerOf(QAction* action);

    MenuItemAccessible(QWidget* owner, QAction* action);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QPointer<QAction> action_;
    QPointer<QWidget> owner_;
};
