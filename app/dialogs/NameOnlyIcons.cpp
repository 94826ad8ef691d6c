/*
 * Icons and type texts from a file's name alone, through QMimeDatabase with MatchExtension. A
 * root, a folder, or anything that is not a plain file takes QFileIconProvider's own answer. A
 * file's icon is the theme's icon for its type, or the plain file icon.
 */
#include "dialogs/NameOnlyIcons.h"

#include <QMimeDatabase>

namespace {

QMimeType byName(const QFileInfo& info)
{
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace

NameOnlyIcons& NameOnlyIcons::instance()
{
    static NameOnlyIcons icons;
    return icons;
}

QIcon NameOnlyIcons::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return QFileIconProvider::icon(Drive);
    if (info.isDir())
        return QFileIconProvider::icon(Folder);
    return QIcon::fromTheme(byName(info).iconName(), QFileIconProvider::icon(File));
}

QString NameOnlyIcons::type(const QFileInfo& info) const
{
    // Qt names a folder, a drive and a link without reading them.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType mime = byName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
