#include "DialogUser.h"

#include "dialogs/ByteNameDialog.h"
#include "platform/QtFileDialogParts.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

void DialogUser::plan(const QString& path, bool replace)
{
    path_ = path;
    replace_ = replace;
    dialogs_ = 0;
    confirmed_ = false;
    returned_.clear();
    stayedOpen_ = false;
    errorBoxes_.clear();
    questions_.clear();
}

void DialogUser::answer(QMessageBox& box)
{
    if (box.button(QMessageBox::Yes)) {
        questions_.append(box.text());
        box.button(replace_ ? QMessageBox::Yes : QMessageBox::No)->click();
        return;
    }
    errorBoxes_.append(box.text());
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    (ok ? ok : box.buttons().constFirst())->click();
}

void DialogUser::fill(QFileDialog& dialog)
{
    ++dialogs_;
    connect(&dialog, &QDialog::finished, this, [this, &dialog](int result) {
        confirmed_ = result == QDialog::Accepted;
        auto* bytes = qobject_cast<ByteNameDialog*>(&dialog);
        returned_ = confirmed_ && bytes ? bytes->chosenPath() : std::string();
    });
    // Typed with the focus in the name field, as a person types: only then
    // does the dialog drop the proposed file from its list's selection.
    QLineEdit* nameEdit = QtFileDialogParts(dialog).fileNameEdit;
    QApplication::setActiveWindow(&dialog);
    nameEdit->setFocus(Qt::OtherFocusReason);
    if (!nameEdit->hasFocus())
        qWarning("the name field has no focus");
    nameEdit->setText(path_);
    // Posted: a replace question opens inside the key press.
    QCoreApplication::postEvent(nameEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(nameEdit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    QMetaObject::invokeMethod(this, [this, dialog = QPointer<QFileDialog>(&dialog)] { cancelIfStillOpen(dialog); }, Qt::QueuedConnection);
}

// While a question is open over the dialog, asks again after it.
void DialogUser::cancelIfStillOpen(QPointer<QFileDialog> dialog)
{
    if (!dialog || !dialog->isVisible())
        return;
    if (QApplication::activeModalWidget() != dialog) {
        QTimer::singleShot(0, this, [this, dialog] { cancelIfStillOpen(dialog); });
        return;
    }
    stayedOpen_ = true;
    dialog->reject();
}
