#pragma once

#include <QApplication>
#include <QEvent>
#include "dialogs/ByteNameDialog.h"

#include <QMessageBox>
#include <QPointer>

// Plays the user at every file dialog and message box that shows while it
// lives: each is handed to fill() or answer() once it runs.
class ModalAnswerer : public QObject {
public:
    ModalAnswerer() { qApp->installEventFilter(this); }

protected:
    virtual void answer(QMessageBox& box) = 0;
    virtual void fill(ByteNameDialog& dialog) = 0;

    // Acts once the window has shown and its modal loop runs: a queued call
    // is delivered inside that loop.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(watched))
            QMetaObject::invokeMethod(this, [this, box = QPointer<QMessageBox>(box)] { if (box) answer(*box); }, Qt::QueuedConnection);
        else if (auto* dialog = qobject_cast<ByteNameDialog*>(watched))
            QMetaObject::invokeMethod(this, [this, dialog = QPointer<ByteNameDialog>(dialog)] { if (dialog) fill(*dialog); }, Qt::QueuedConnection);
        return false;
    }
};
