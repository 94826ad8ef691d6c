/*
 * Lets Qt hold a folder whose path is not UTF-8 as a /proc/self/fd path, and turns such paths back
 * into the folder's bytes. qtPath opens each such folder once and keeps its descriptor in folders_
 * for reuse. systemPath reads the number back and appends any rest of the path. The destructor
 * closes every descriptor kept.
 */
#include "dialogs/DescriptorFolders.h"

#include "text/NameText.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kDescriptors = QStringLiteral("/proc/self/fd/");

} // namespace

DescriptorFolders::~DescriptorFolders()
{
    for (const auto& [descriptor, folder] : folders_)
        ::close(descriptor);
}

bool DescriptorFolders::isDescriptorPath(const QString& qtPath)
{
    return qtPath.startsWith(kDescriptors) || qtPath == kDescriptors.chopped(1);
}

QString DescriptorFolders::qtPath(const std::string& folder)
{
    if (pellorin::isUtf8(folder))
        return QString::fromStdString(folder);
    for (const auto& [descriptor, known] : folders_)
        if (known == folder)
            return kDescriptors + QString::number(descriptor);
    // O_PATH opens the folder only to resolve paths, not to read it; a failed open gives an empty
    // path and keeps nothing.
    const int descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    folders_[descriptor] = folder;
    return kDescriptors + QString::number(descriptor);
}

std::string DescriptorFolders::systemPath(const QString& qtPath) const
{
    if (qtPath.startsWith(kDescriptors)) {
        // For "/proc/self/fd/7/a.asx" with 7 kept, the number is 7 and "/a.asx" is encoded onto
        // the folder's bytes; an unknown number falls through to the whole path encoded.
        const qsizetype end = qtPath.indexOf(QLatin1Char('/'), kDescriptors.size());
        bool number = false;
        const int descriptor = qtPath.mid(kDescriptors.size(), end < 0 ? -1 : end - kDescriptors.size()).toInt(&number);
        if (const auto found = folders_.find(descriptor); number && found != folders_.end())
            return found->second + (end < 0 ? std::string() : QFile::encodeName(qtPath.mid(end)).toStdString());
    }
    return QFile::encodeName(qtPath).toStdString();
}
