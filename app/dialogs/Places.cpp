/*
 * Fills the dialog's sidebar and handles it. addPlaces puts in Computer and the home folder, each
 * item keeping its folder's path bytes under Qt::UserRole, and adds a drop filter and a removal
 * menu. droppedFolders reads a drag's text/uri-list into local folder paths, and placesMime writes
 * such a list, so folder rows dragged from the list land here. addPlace skips a path already
 * listed.
 */
#include "dialogs/Places.h"

#include "dialogs/FileDialogParts.h"
#include "files/FolderNames.h"
#include "files/TypedName.h"
#include "platform/QtCatalogTexts.h"
#include "text/NameText.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QListWidget>
#include <QMenu>
#include <QUrl>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// The paths of a drag's file URLs, as bytes; none where any is no folder.
std::vector<std::string> droppedFolders(const QMimeData& mime)
{
    std::vector<std::string> folders;
    // Blank lines and lines starting with '#' in the list are skipped.
    for (const QByteArray& line : mime.data(kUriList).split('\n')) {
        const QByteArray url = line.trimmed();
        if (url.isEmpty() || url.startsWith('#'))
            continue;
        // A single URL that is not a file URL refuses the whole drag.
        if (!url.startsWith("file://"))
            return {};
        const QByteArray rest = url.mid(7);
        const qsizetype slash = rest.indexOf('/');
        if (slash != 0 && rest.left(slash) != "localhost")
            return {};
        // Decoded to bytes, not to text, so a name that is not UTF-8 keeps its bytes.
        std::string path = QByteArray::fromPercentEncoding(rest.mid(slash)).toStdString();
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        // Any path that systemFolderLook() does not take as a folder refuses the drag.
        if (!pellorin::systemFolderLook().isFolder(path))
            return {};
        folders.push_back(std::move(path));
    }
    return folders;
}

int placeRow(const QListWidget& sidebar, const std::string& path)
{
    // Paths are compared as exact bytes.
    for (int row = 0; row < sidebar.count(); ++row)
        if (sidebar.item(row)->data(Qt::UserRole).toByteArray().toStdString() == path)
            return row;
    return -1;
}

void addPlace(QListWidget& sidebar, const std::string& path, const QIcon& icon, const QString& name, int row = -1)
{
    if (placeRow(sidebar, path) >= 0)
        return;
    auto* item = new QListWidgetItem(icon, name);
    item->setData(Qt::UserRole, QByteArray::fromStdString(path));
    item->setToolTip(shownPath(path));
    // A row of -1 puts the place at the end.
    sidebar.insertItem(row < 0 ? sidebar.count() : row, item);
}

QString folderName(const std::string& path) { return QString::fromStdU16String(pellorin::nameText(pellorin::nameOf(path))); }

class DroppedPlaces final : public QObject {
public:
    explicit DroppedPlaces(QListWidget& sidebar) : QObject(&sidebar), sidebar_(sidebar) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (droppedFolders(*drag->mimeData()).empty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            // Handled here, so the list's own drag handling never sees the event.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::vector<std::string> folders = droppedFolders(*drop->mimeData());
            if (folders.empty())
                return true;
            QListWidgetItem* before = sidebar_.itemAt(drop->position().toPoint());
            // Dropped places go before the item under the pointer, or at the end where there is
            // none.
            int row = before ? sidebar_.row(before) : -1;
            const QIcon icon = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
            for (const std::string& folder : folders) {
                const bool known = placeRow(sidebar_, folder) >= 0;
                addPlace(sidebar_, folder, icon, folderName(folder), row);
                // Only a place newly added moves the insertion point on, so the drag's order is
                // kept. Dropping [a,b] on row 2 with b already listed puts a at 2, and b stays
                // where it was.
                if (row >= 0 && !known)
                    ++row;
            }
            drop->acceptProposedAction();
            return true;
        }
        default:
            return false;
        }
    }

private:
    QListWidget& sidebar_;
};

void offerRemoval(QListWidget& sidebar, const QPoint& at)
{
    QListWidgetItem* place = sidebar.itemAt(at);
    if (!place)
        return;
    QMenu menu(&sidebar);
    QAction* remove = menu.addAction(qtText("Remove"));
    // The computer stays, as in Qt's own dialog.
    remove->setEnabled(place->data(Qt::UserRole).toByteArray() != "/");
    if (menu.exec(sidebar.viewport()->mapToGlobal(at)) == remove)
        delete sidebar.takeItem(sidebar.row(place));
}

} // namespace

void addPlaces(QListWidget& sidebar)
{
    sidebar.setAccessibleName(qtText("Sidebar"));
    sidebar.setAccessibleDescription(qtText("List of places and bookmarks"));
    const QFileIconProvider icons;
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    addPlace(sidebar, "/", icons.icon(QAbstractFileIconProvider::Computer), qtText("Computer", "QFileSystemModel"));
    addPlace(sidebar, home, icons.icon(QAbstractFileIconProvider::Folder), folderName(home));
    sidebar.setAcceptDrops(true);
    // Drops arrive at the viewport, which is why the filter is installed there.
    sidebar.viewport()->setAcceptDrops(true);
    // The filter is a child of the sidebar and is freed with it.
    sidebar.viewport()->installEventFilter(new DroppedPlaces(sidebar));
    sidebar.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&sidebar, &QWidget::customContextMenuRequested, &sidebar,
                     [&sidebar](const QPoint& at) { offerRemoval(sidebar, at); });
}

std::unique_ptr<QMimeData> placesMime(const std::vector<std::string>& paths)
{
    QByteArray urls;
    for (const std::string& path : paths)
        urls += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    auto mime = std::make_unique<QMimeData>();
    mime->setData(kUriList, urls);
    return mime;
}
