#include "DialogUser.h"

#include "dialogs/ByteNameDialog.h"

#include "files/FolderNames.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include "dialogs/FolderModel.h"
#include <QFont>
#include <QInputMethodEvent>
#include <QTest>
#include <QTreeView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

void DialogUser::plan(const QString& path, bool replace, const std::string& bytes, bool byRow)
{
    path_ = path;
    bytes_ = bytes;
    byRow_ = byRow;
    missedRow_.clear();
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
    // Which of the names that read alike: the one planned, by its bytes.
    const QString hex = QString::fromLatin1(QByteArray::fromStdString(pellorin::nameOf(bytes_)).toHex(' ').toUpper());
    if (box.button(QMessageBox::Cancel) && !box.button(QMessageBox::Yes)) {
        questions_.append(box.text());
        for (QAbstractButton* button : box.buttons())
            if (!hex.isEmpty() && button->text().contains(hex)) {
                button->click();
                return;
            }
        box.button(QMessageBox::Cancel)->click();
        return;
    }
    if (box.button(QMessageBox::Yes)) {
        questions_.append(box.text());
        box.button(replace_ ? QMessageBox::Yes : QMessageBox::No)->click();
        return;
    }
    errorBoxes_.append(box.text());
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    (ok ? ok : box.buttons().constFirst())->click();
}

void DialogUser::fill(ByteNameDialog& dialog)
{
    ++dialogs_;
    connect(&dialog, &QDialog::finished, this, [this, &dialog](int result) {
        confirmed_ = result == QDialog::Accepted;
        returned_ = confirmed_ ? dialog.chosenPath() : std::string();
    });
    // Typed with the focus in the name field, as a person types: only then
    // does the dialog drop the proposed file from its list's selection.
    QLineEdit* nameEdit = dialog.parts().nameEdit;
    // The platform window turns active first, the application's active
    // window (which setFocus asks for) after it.
    dialog.activateWindow();
    if (!QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; }))
        qWarning("the dialog did not become the active window");
    nameEdit->setFocus(Qt::OtherFocusReason);
    if (!nameEdit->hasFocus())
        qWarning("the name field has no focus");
    if (byRow_) {
        clickRow(dialog);
        QMetaObject::invokeMethod(this, [this, dialog = QPointer<ByteNameDialog>(&dialog)] { cancelIfStillOpen(dialog); }, Qt::QueuedConnection);
        return;
    }
    if (path_.contains(QStringLiteral("/twins/"))) {
        // A name that reads as two files, typed as a person types Japanese
        // (through the input method) in its folder: the dialog asks which.
        nameEdit->setText(path_.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/'));
        QTest::keyClick(nameEdit, Qt::Key_Return);
        nameEdit->setFocus(Qt::OtherFocusReason);
        QInputMethodEvent typed;
        typed.setCommitString(path_.section(QLatin1Char('/'), -1));
        QApplication::sendEvent(nameEdit, &typed);
    } else {
        nameEdit->setText(path_);
    }
    // Posted: a replace question opens inside the key press.
    QCoreApplication::postEvent(nameEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(nameEdit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    QMetaObject::invokeMethod(this, [this, dialog = QPointer<ByteNameDialog>(&dialog)] { cancelIfStillOpen(dialog); }, Qt::QueuedConnection);
}

// Types the folder's path and Enter, then clicks the planned row and the
// dialog's Open or Save button (posted: a question opens inside the click).
void DialogUser::clickRow(ByteNameDialog& dialog)
{
    const ByteNameDialog::Parts& parts = dialog.parts();
    const QString folder = path_.section(QLatin1Char('/'), 0, -2);
    parts.nameEdit->setText(folder + QLatin1Char('/'));
    QTest::keyClick(parts.nameEdit, Qt::Key_Return);
    QAbstractItemView* view = dialog.shownView();
    const QString hex = QString::fromLatin1(QByteArray::fromStdString(pellorin::nameOf(bytes_)).toHex(' ').toUpper());
    QModelIndex row;
    (void)QTest::qWaitFor([&] {
        for (int i = 0; i < view->model()->rowCount(view->rootIndex()) && !row.isValid(); ++i) {
            const QModelIndex index = view->model()->index(i, 0, view->rootIndex());
            const pellorin::FolderRow* entry = dialog.rows().row(index);
            if (entry && dialog.rows().pathOf(*entry) == bytes_)
                row = index;
        }
        return row.isValid();
    }, 5000);
    if (!row.isValid()) {
        missedRow_ = QStringLiteral("no row for %1 in %2").arg(hex, folder);
        dialog.reject();
        return;
    }
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    QPushButton* button = parts.buttons->button(QDialogButtonBox::Ok);
    QMetaObject::invokeMethod(button, [button] { QTest::mouseClick(button, Qt::LeftButton); }, Qt::QueuedConnection);
}

// While a question is open over the dialog, asks again after it.
void DialogUser::cancelIfStillOpen(QPointer<ByteNameDialog> dialog)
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
