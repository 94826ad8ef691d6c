/*
 * Hands the build's version string to Qt as the application version.
 */
#include "Version.h"

#include <QCoreApplication>

void registerVersion()
{
    QCoreApplication::setApplicationVersion(QString::fromLatin1(version::kVersion));
}
