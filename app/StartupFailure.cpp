#include "StartupFailure.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

QString kindOf(const std::exception& failure)
{
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(failure).name());
}

} // namespace

QString startupFailureText(const std::exception& failure, const void* address)
{
    QString message = QString::fromUtf8(failure.what());
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString where = QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1 がモジュール %2 の %3 で発生しました。\n%4\n").arg(kindOf(failure), module, where, message);
}

void showStartupFailure(const std::exception& failure, const void* address)
{
    const QString text = startupFailureText(failure, address);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("アプリケーション エラー"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
