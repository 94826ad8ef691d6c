/*
 * Builds the start-up failure text from the failure, the executable's file name and a code
 * address. It writes that text to stderr and shows it in a critical box with no owner window.
 */
#include "StartupFailure.h"

#include "failures/Messages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>

QString startupFailureText(const std::exception& failure, const void* address)
{
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QString::fromStdString(
        pellorin::startupFailureText(failure, module.toStdString(), reinterpret_cast<std::uintptr_t>(address)));
}

void showStartupFailure(const std::exception& failure, const void* address)
{
    const QString text = startupFailureText(failure, address);
    // Written out first, so the text reaches stderr before the box blocks.
    std::fputs(text.toLocal8Bit().constData(), stderr);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(pellorin::kStartupFailureCaption), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
