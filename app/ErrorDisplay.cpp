/*
 * Shows a failure as an application-modal critical box owned by the active window. It first frees
 * any mouse or keyboard grab and closes popups, and afterwards gives the focus back to the widget
 * that had it.
 */
#include "ErrorDisplay.h"

#include "ApplicationTitle.h"
#include "failures/FullStop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

void releaseMouseAndPopups()
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    // Stops when a popup refuses to close, since it would stay the active popup and the loop would
    // never end.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
}

} // namespace

void showFailure(const QString& message)
{
    releaseMouseAndPopups();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    QWidget* const owner = QApplication::activeWindow();

    const std::string text = pellorin::withFullStop(message.toStdString());
    QMessageBox box(QMessageBox::Critical, applicationTitle(), QString::fromStdString(text), QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();

    if (focus) {
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
}
