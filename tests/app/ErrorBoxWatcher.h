/*
 * Waits for the next modal message box and answers it for a test. A parentless timer checks every
 * 10 ms for the active modal widget; when that widget is a QMessageBox, the timer records what the
 * box shows and tells assistive technology into a SeenBox, clicks OK and deletes itself. Call it
 * before the code that shows the box. The caller owns the returned SeenBox.
 */
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    int buttons = 0;
    // Starts true, so a test that checks that no popup was open fails when no box was ever seen.
    bool popupOpen = true;
    bool modal = false;
    // What assistive technology is told of the box.
    QAccessible::Role role = QAccessible::NoRole;
    QString description;
};

// Presses OK on the next error box once it shows, noting what it showed.
inline SeenBox* pressOkOnNextBox()
{
    auto* seen = new SeenBox;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [seen, timer] {
        // Ticks with no modal widget, or with a modal widget that is not a message box, do nothing
        // and wait for the next tick.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen->caption = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->format = box->textFormat();
        seen->buttons = static_cast<int>(box->buttons().size());
        // Read while the box is up, so this tells whether a popup stayed open beside it.
        seen->popupOpen = QApplication::activePopupWidget() != nullptr;
        seen->modal = box->isModal();
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box)) {
            seen->role = accessible->role();
            seen->description = accessible->text(QAccessible::Description);
        }
        box->button(QMessageBox::Ok)->click();
        // Clicking OK closes the box; deleting the timer makes the watcher answer one box only.
        timer->deleteLater();
    });
    timer->start();
    return seen;
}
