#include "dialogs/ByteNameRows.h"

#include "files/FolderNames.h"
#include "text/NameText.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QPromise>
#include <QFile>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QFont>
#include <QDir>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <sys/stat.h>

namespace {

// Marks the indexes of the added rows; Qt's rows carry the source's pointers.
char extraTag;

QString hexOf(const std::string& bytes)
{
    QString hex;
    for (const char b : bytes)
        hex += QStringLiteral("%1 ").arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0')).toUpper();
    return hex.trimmed();
}

QString kindOf(bool folder, bool shiftJis)
{
    if (shiftJis)
        return folder ? QStringLiteral("Shift-JIS の名前のフォルダー") : QStringLiteral("Shift-JIS の名前のファイル");
    return folder ? QStringLiteral("UTF-8 でも Shift-JIS でもない名前のフォルダー") : QStringLiteral("UTF-8 でも Shift-JIS でもない名前のファイル");
}

bool passes(const QString& shown, const QStringList& patterns)
{
    if (patterns.isEmpty())
        return true;
    return std::ranges::any_of(patterns, [&shown](const QString& pattern) {
        return QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive).match(shown).hasMatch();
    });
}

} // namespace

ByteNameRows::ByteNameRows(QObject* parent) : QIdentityProxyModel(parent) {}

void ByteNameRows::setSourceModel(QAbstractItemModel* source)
{
    if (files_)
        disconnect(files_, nullptr, this, nullptr);
    QIdentityProxyModel::setSourceModel(source);
    files_ = qobject_cast<QFileSystemModel*>(source);
    folder_ = QPersistentModelIndex();
    extras_.clear();
    if (files_) {
        connect(files_, &QFileSystemModel::rootPathChanged, this, &ByteNameRows::refresh);
        connect(files_, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
            // Qt reads a folder whole once in the model's life: one shown
            // again later gets its missing names from the refresh.
            loaded_.insert(QDir::cleanPath(folder));
            if (QDir::cleanPath(folder) == QDir::cleanPath(files_->rootPath()))
                addSkipped(files_->rootPath());
        });
        // Qt's model drops every row its last listing of a folder did not
        // name: after Qt 6.8's, the names it skipped, folders shown among them.
        connect(files_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent) {
            if (!parent.isValid())
                return;
            // Qt removes a row at a time: each folder is read once after.
            if (thinned_.isEmpty())
                QMetaObject::invokeMethod(this, [this] {
                    const QSet<QString> folders = std::exchange(thinned_, {});
                    for (const QString& folder : folders)
                        if (files_)
                            addSkipped(folder);
                }, Qt::QueuedConnection);
            thinned_.insert(files_->filePath(parent));
        });
        // Qt re-sorts its rows after the hidden option or the file type
        // changed: the added rows follow it.
        connect(files_, &QAbstractItemModel::layoutChanged, this, [this] {
            if (((files_->filter() & QDir::Hidden) != 0) != readHidden_ || files_->nameFilters() != readPatterns_)
                refresh();
        });
    }
    refresh();
}

void ByteNameRows::refresh()
{
    ++reading_;
    if (!files_) {
        clearExtras();
        return;
    }
    const QString root = files_->rootPath();
    if (loaded_.contains(QDir::cleanPath(root)))
        addSkipped(root);
    // Rows of another folder go at once; a folder read again keeps its
    // rows until the new ones come.
    const QPersistentModelIndex folder = files_->index(root);
    if (folder != folder_)
        clearExtras();
    folder_ = folder;
    readHidden_ = files_->filter() & QDir::Hidden;
    readPatterns_ = files_->nameFilters();
    if (root.isEmpty() || !folder_.isValid())
        return;
    const bool hidden = readHidden_;
    readInBackground(root, [hidden](const std::string& name) { return !pellorin::isUtf8(name) && (hidden || !name.starts_with('.')); },
                     [this, reading = reading_, patterns = readPatterns_](const Listing& listing) {
                         if (reading == reading_ && folder_.isValid())
                             showExtras(entriesOf(listing, readHidden_, patterns));
                     });
}

void ByteNameRows::clearExtras()
{
    // Rows shown only while their folder is in the source: once it went
    // (or the source with it), there is nothing left to say gone.
    if (!extras_.empty() && folder_.isValid()) {
        const int first = firstExtraRow();
        beginRemoveRows(mapFromSource(folder_), first, first + static_cast<int>(extras_.size()) - 1);
        extras_.clear();
        endRemoveRows();
    }
    extras_.clear();
}

void ByteNameRows::showExtras(std::vector<Entry> entries)
{
    clearExtras();
    if (entries.empty())
        return;
    const int first = firstExtraRow();
    beginInsertRows(mapFromSource(folder_), first, first + static_cast<int>(entries.size()) - 1);
    extras_ = std::move(entries);
    endInsertRows();
}

namespace {

// Never waited for: a thread stuck in a hung file system must not hold up
// the program's end, as a pool's destruction would.
QThreadPool& listingThreads()
{
    static auto* threads = [] {
        auto* pool = new QThreadPool;
        // Room beside a few reads that may never come back.
        pool->setMaxThreadCount(8);
        return pool;
    }();
    return *threads;
}

} // namespace

// `then` runs on this object's thread, unless this is gone by then.
void ByteNameRows::readInBackground(const QString& folder, std::function<bool(const std::string&)> wanted,
                                    std::function<void(const Listing&)> then)
{
    auto* watcher = new QFutureWatcher<Listing>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, then = std::move(then)] {
        then(watcher->result());
        watcher->deleteLater();
    });
    auto promise = std::make_shared<QPromise<Listing>>();
    watcher->setFuture(promise->future());
    listingThreads().start([promise, path = QFile::encodeName(folder).toStdString(), wanted = std::move(wanted)] {
        promise->start();
        promise->addResult(pellorin::statedEntries(path, wanted));
        promise->finish();
    });
}

QSet<QString> ByteNameRows::qtNamesIn(const QModelIndex& folder) const
{
    QSet<QString> names;
    for (int row = 0; row < files_->rowCount(folder); ++row)
        names.insert(files_->index(row, 0, folder).data(QFileSystemModel::FileNameRole).toString());
    return names;
}

// Qt 6.8's folder listing stops at the first name that is no UTF-8; the
// model is given each UTF-8 name it would show that its listing left out,
// as it takes a path asked for by name. Where the listing left none out,
// this adds nothing.
void ByteNameRows::addSkipped(const QString& root)
{
    if (root.isEmpty())
        return;
    const QModelIndex folder = files_->index(root);
    if (!folder.isValid())
        return;
    std::unordered_set<std::string> known;
    for (const QString& name : qtNamesIn(folder))
        known.insert(name.toStdString());
    const bool hidden = files_->filter() & QDir::Hidden;
    readInBackground(root, [known, hidden](const std::string& name) {
        return pellorin::isUtf8(name) && !known.contains(name) && (hidden || !name.starts_with('.'));
    }, [this, root](const Listing& listing) { giveBack(root, listing); });
}

void ByteNameRows::giveBack(const QString& root, const Listing& listing)
{
    if (!files_)
        return;
    const QModelIndex folder = files_->index(root);
    if (!folder.isValid())
        return;
    const QSet<QString> known = qtNamesIn(folder);
    const QDir::Filters filter = files_->filter();
    const QStringList patterns = files_->nameFilters();
    bool added = false;
    for (const pellorin::StatedEntry& entry : listing) {
        const QString text = QString::fromStdString(entry.name);
        if (known.contains(text) || (!(filter & QDir::Hidden) && entry.name.starts_with('.')))
            continue;
        const bool shows = S_ISDIR(entry.st.st_mode) ? (filter & (QDir::Dirs | QDir::AllDirs)) != 0
                                                      : S_ISREG(entry.st.st_mode) && (filter & QDir::Files) && passes(text, patterns);
        if (shows && files_->index(QDir(root).filePath(text)).isValid())
            added = true;
    }
    // The model puts a row asked for after the others, unsorted; sorting
    // by another column and back sorts every row again.
    if (added)
        QMetaObject::invokeMethod(this, [this] {
            if (!files_)
                return;
            files_->sort(sortColumn_ == 0 ? 1 : 0, sortOrder_);
            files_->sort(sortColumn_, sortOrder_);
        }, Qt::QueuedConnection);
    // The folder shown, dropped and given back, is another row now: its
    // added rows go with the new one.
    if (!folder_.isValid())
        refresh();
    emit skippedGivenBack();
}

std::vector<ByteNameRows::Entry> ByteNameRows::entriesOf(const Listing& listing, bool hidden, const QStringList& patterns) const
{
    std::vector<Entry> entries;
    for (const pellorin::StatedEntry& stated : listing) {
        if (!hidden && stated.name.starts_with('.'))
            continue;
        Entry entry;
        entry.name = stated.name;
        entry.shown = QString::fromStdU16String(pellorin::nameText(stated.name));
        entry.folder = S_ISDIR(stated.st.st_mode);
        entry.size = stated.st.st_size;
        entry.modified = QDateTime::fromSecsSinceEpoch(stated.st.st_mtim.tv_sec);
        if (!entry.folder && !passes(entry.shown, patterns))
            continue;
        // The type Qt gives any folder that is not the root, or a file by its extension.
        if (entry.folder)
            entry.type = QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
        else
            entry.type = QMimeDatabase().mimeTypeForFile(entry.shown, QMimeDatabase::MatchExtension).comment();
        entry.kind = kindOf(entry.folder, pellorin::readsAsShiftJis(stated.name));
        entries.push_back(std::move(entry));
    }
    sortEntries(entries);
    return entries;
}

// As QFileSystemModel sorts: folders first by name and by size, then the
// column's value, names in natural order; descending is the reverse.
void ByteNameRows::sortEntries(std::vector<Entry>& entries) const
{
    QCollator collator;
    collator.setNumericMode(true);
    const int column = sortColumn_;
    std::ranges::stable_sort(entries, [&](const Entry& a, const Entry& b) {
        if ((column == 0 || column == 1) && a.folder != b.folder)
            return a.folder;
        if (column == 1 && a.size != b.size)
            return a.size < b.size;
        if (column == 2 && a.type != b.type)
            return collator.compare(a.type, b.type) < 0;
        if (column == 3 && a.modified != b.modified)
            return a.modified < b.modified;
        return collator.compare(a.shown, b.shown) < 0;
    });
    if (sortOrder_ == Qt::DescendingOrder)
        std::ranges::reverse(entries);
}

void ByteNameRows::sort(int column, Qt::SortOrder order)
{
    QIdentityProxyModel::sort(column, order);
    sortColumn_ = column;
    sortOrder_ = order;
    if (extras_.empty())
        return;
    const QList<QPersistentModelIndex> parents{mapFromSource(folder_)};
    emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
    sortEntries(extras_);
    emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

const ByteNameRows::Entry* ByteNameRows::entry(const QModelIndex& index) const
{
    if (!isExtra(index))
        return nullptr;
    const auto at = static_cast<std::size_t>(index.row() - firstExtraRow());
    return at < extras_.size() ? &extras_[at] : nullptr;
}

QModelIndex ByteNameRows::indexOf(const std::string& name) const
{
    for (std::size_t i = 0; i < extras_.size(); ++i)
        if (extras_[i].name == name)
            return createIndex(firstExtraRow() + static_cast<int>(i), 0, &extraTag);
    return {};
}

bool ByteNameRows::isExtra(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.internalPointer() == &extraTag;
}

bool ByteNameRows::holdsExtras(const QModelIndex& proxyParent) const
{
    return !extras_.empty() && folder_.isValid() && !isExtra(proxyParent) && QIdentityProxyModel::mapToSource(proxyParent) == folder_;
}

int ByteNameRows::firstExtraRow() const { return sourceModel() ? sourceModel()->rowCount(folder_) : 0; }

int ByteNameRows::rowCount(const QModelIndex& parent) const
{
    if (isExtra(parent))
        return 0;
    const int own = QIdentityProxyModel::rowCount(parent);
    return holdsExtras(parent) ? own + static_cast<int>(extras_.size()) : own;
}

QModelIndex ByteNameRows::index(int row, int column, const QModelIndex& parent) const
{
    if (isExtra(parent) || row < 0 || column < 0 || column >= columnCount(parent))
        return {};
    const int own = QIdentityProxyModel::rowCount(parent);
    if (row < own)
        return QIdentityProxyModel::index(row, column, parent);
    if (holdsExtras(parent) && row - own < static_cast<int>(extras_.size()))
        return createIndex(row, column, &extraTag);
    return {};
}

QModelIndex ByteNameRows::parent(const QModelIndex& child) const
{
    if (isExtra(child))
        return mapFromSource(folder_);
    return QIdentityProxyModel::parent(child);
}

QModelIndex ByteNameRows::sibling(int row, int column, const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    return this->index(row, column, parent(index));
}

QModelIndex ByteNameRows::mapToSource(const QModelIndex& proxyIndex) const
{
    if (isExtra(proxyIndex))
        return {};
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

QVariant ByteNameRows::data(const QModelIndex& index, int role) const
{
    if (const Entry* e = entry(index))
        return extraData(*e, index.column(), role);
    return QIdentityProxyModel::data(index, role);
}

QVariant ByteNameRows::extraData(const Entry& entry, int column, int role) const
{
    switch (role) {
    case Qt::FontRole: {
        QFont font;
        font.setItalic(true);
        return font;
    }
    case Qt::ToolTipRole:
        return QStringLiteral("%1\n%2\n%3").arg(entry.shown, entry.kind, hexOf(entry.name));
    case Qt::AccessibleTextRole:
        // A screen reader cannot read the stand-ins the face draws: a shared
        // code reads as its character, another byte by its hex.
        if (column == 0)
            return QStringLiteral("%1（%2）").arg(QString::fromStdString(pellorin::nameForMessage(entry.name)), entry.kind);
        break;
    case Qt::TextAlignmentRole:
        return column == 1 ? QVariant(Qt::AlignTrailing | Qt::AlignVCenter) : QVariant();
    default:
        break;
    }
    if (column == 0) {
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == QFileSystemModel::FileNameRole)
            return entry.shown;
        // The name field's completer cuts the folder off this and types the rest.
        if (role == QFileSystemModel::FilePathRole && files_)
            return QDir(files_->rootPath()).filePath(entry.shown);
        if (role == Qt::DecorationRole && files_ && files_->iconProvider())
            return files_->iconProvider()->icon(entry.folder ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case 1:
        return entry.folder ? QString() : QLocale().formattedDataSize(entry.size);
    case 2:
        return entry.type;
    case 3:
        return QLocale().toString(entry.modified, QLocale::ShortFormat);
    default:
        return {};
    }
}

bool ByteNameRows::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return !isExtra(index) && QIdentityProxyModel::setData(index, value, role);
}

Qt::ItemFlags ByteNameRows::flags(const QModelIndex& index) const
{
    if (isExtra(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return QIdentityProxyModel::flags(index);
}

bool ByteNameRows::hasChildren(const QModelIndex& parent) const
{
    return !isExtra(parent) && (holdsExtras(parent) || QIdentityProxyModel::hasChildren(parent));
}

bool ByteNameRows::canFetchMore(const QModelIndex& parent) const
{
    return !isExtra(parent) && QIdentityProxyModel::canFetchMore(parent);
}

void ByteNameRows::fetchMore(const QModelIndex& parent)
{
    if (!isExtra(parent))
        QIdentityProxyModel::fetchMore(parent);
}

QMimeData* ByteNameRows::mimeData(const QModelIndexList& indexes) const
{
    QModelIndexList own;
    for (const QModelIndex& index : indexes)
        if (!isExtra(index))
            own.append(index);
    return QIdentityProxyModel::mimeData(own);
}
