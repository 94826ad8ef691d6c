#pragma once

#include "ModalAnswerer.h"
#include "text/NameText.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

// Plays the user at the file dialog that shows next, and at the replace
// question or error box that follows, for as long as it lives: notes what
// the dialog proposed, then types a name, picks a file type and presses
// Enter, or cancels.
class DialogDriver : public ModalAnswerer {
public:
    struct Seen {
        bool dialog = false;
        QString proposedPath;  // directory + name field, empty if no name
        int fileType = 0;      // 1-based
        QStringList fileTypes;
        QRect geometry;
        QRect frame;           // with the window manager's frame
        QStringList questions; // texts of message boxes seen
        QString nameSet;       // the name field once the name was set in it
    };

    // `name` empty: cancel. `fileType` 0: leave as proposed.
    // `replace`: the answer to a replace question; "No" is followed by
    // Cancel.
    explicit DialogDriver(QString name, int fileType = 0, bool replace = true)
        : name_(std::move(name)), fileType_(fileType), replace_(replace)
    {
    }

    const Seen& seen() const { return seen_; }

private:
    void answer(QMessageBox& box) override
    {
        seen_.questions.append(box.text());
        QAbstractButton* button = box.button(replace_ ? QMessageBox::Yes : QMessageBox::No);
        (button ? button : box.buttons().constFirst())->click();
        if (!replace_ && lastDialog_)
            QMetaObject::invokeMethod(lastDialog_, &QDialog::reject, Qt::QueuedConnection);
    }

    void fill(ByteNameDialog& dialog) override
    {
        lastDialog_ = &dialog;
        QLineEdit* nameEdit = dialog.parts().nameEdit;
        QComboBox* types = dialog.parts().fileTypes;
        seen_.dialog = true;
        seen_.proposedPath = nameEdit->text().isEmpty() ? QString() : QDir(QString::fromStdU16String(pellorin::nameText(dialog.shownFolder()))).filePath(nameEdit->text());
        seen_.fileType = types->currentIndex() + 1;
        for (int i = 0; i < types->count(); ++i)
            seen_.fileTypes.append(types->itemText(i));
        seen_.geometry = dialog.geometry();
        seen_.frame = dialog.frameGeometry();
        if (name_.isEmpty()) {
            dialog.reject();
            return;
        }
        if (fileType_ > 0) {
            types->setCurrentIndex(fileType_ - 1);
        }
        nameEdit->setText(name_);
        seen_.nameSet = nameEdit->text();
        // Posted: a replace question opens inside the key press.
        QCoreApplication::postEvent(nameEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(nameEdit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    }

    QString name_;
    int fileType_;
    bool replace_;
    QPointer<ByteNameDialog> lastDialog_;
    Seen seen_;
};
