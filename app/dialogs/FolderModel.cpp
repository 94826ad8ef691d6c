/*
 * Lists one folder as a flat, four-column Qt model. show() or a change from FolderWatch calls
 * refresh(), which reads the folder's entries on a pooled worker thread; back on the model's
 * thread they are filtered, typed and sorted, and take() merges them into rows_. Each read carries
 * its number and folder, so a read that is no longer the latest, or is for another folder, is
 * dropped when it lands. take() and resort() signal removals, changes, moves and insertions row by
 * row, so the views' indexes follow each name. makeFolder, remove and rename call the system
 * directly, throw pellorin::Failure where it refuses, and update rows_ without waiting for the
 * next read.
 */
#include "dialogs/FolderModel.h"

#include "Command.h"
#include "dialogs/FolderWatch.h"
#include "dialogs/Places.h"
#include "failures/Failure.h"
#include "files/FolderNames.h"
#include "platform/QtCatalogTexts.h"
#include "text/NameText.h"

#include <QCollator>
#include <QDateTime>
#include <QFileIconProvider>
#include <QFont>
#include <QFutureWatcher>
#include <QLocale>
#include <QMimeDatabase>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString text(const std::u16string& s) { return QString::fromStdU16String(s); }

// What the mark says: which encoding the name reads in.
QString kindOf(const pellorin::FolderRow& row)
{
    // Called only for rows whose name is not UTF-8 (see data), so a name that does not read as
    // Shift-JIS reads as neither.
    if (pellorin::readsAsShiftJis(row.name))
        return row.folder ? QStringLiteral("Shift-JIS の名前のフォルダー") : QStringLiteral("Shift-JIS の名前のファイル");
    return row.folder ? QStringLiteral("UTF-8 でも Shift-JIS でもない名前のフォルダー")
                      : QStringLiteral("UTF-8 でも Shift-JIS でもない名前のファイル");
}

// The type text of every folder row, asked of qtText under the QAbstractFileIconProvider context.
QString folderType() { return qtText("Folder", "QAbstractFileIconProvider", "All other platforms"); }

// Never waited for: a thread stuck in a hung file system must not hold up
// the program's end, as a pool's destruction would.
QThreadPool& listingThreads()
{
    // Made once, on first use, and never deleted, so no destructor waits at exit for a read that
    // never returns.
    static auto* threads = [] {
        auto* pool = new QThreadPool;
        // Room beside a few reads that may never come back.
        pool->setMaxThreadCount(8);
        return pool;
    }();
    return *threads;
}

} // namespace

// watch_ is a child of the model and is freed with it; each change it reports starts a new read.
FolderModel::FolderModel(QObject* parent) : QAbstractItemModel(parent), watch_(new FolderWatch(this))
{
    connect(watch_, &FolderWatch::changed, this, &FolderModel::refresh);
}

FolderModel::~FolderModel() = default;

void FolderModel::show(const std::string& folder)
{
    // Only a new folder resets the model: its old rows go at once, and listed_ stays false until
    // its first read lands. Showing the same folder again keeps the rows and only reads again.
    if (folder != folder_) {
        beginResetModel();
        folder_ = folder;
        rows_.clear();
        listed_ = false;
        endResetModel();
        // Moves the watch to the new folder, so changes in the one before no longer start reads
        // here.
        watch_->watch(folder_);
    }
    refresh();
}

void FolderModel::setFilter(pellorin::RowFilter filter)
{
    filter_ = std::move(filter);
    // The filter is applied to each read as it lands, so a new one needs the folder read again
    // rather than rows_ cut down.
    refresh();
}

void FolderModel::refresh()
{
    // No folder shown yet: nothing to read.
    if (folder_.empty())
        return;
    // Each read takes the next number. A later refresh raises reading_, so an earlier read is
    // dropped: if reads 3 and 4 are started and 3 ends after 4 began, it finds reading_ == 4 and
    // returns.
    const quint64 reading = ++reading_;
    auto* watcher = new QFutureWatcher<std::vector<pellorin::StatedEntry>>(this);
    // The watcher lives on the model's thread, so this runs where rows_ may be touched. The folder
    // is captured by value, so a switch to another folder during the read also drops the result.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, reading, folder = folder_] {
        watcher->deleteLater();
        if (reading != reading_ || folder != folder_)
            return;
        // Filtering, typing and sorting happen here, after the worker's entries arrive, not on the
        // worker.
        std::vector<pellorin::FolderRow> rows = pellorin::folderRows(watcher->result(), filter_);
        typeRows(rows);
        sortRows(rows);
        take(std::move(rows));
        // Set after take(), so whatever answers listed() finds the rows already in.
        listed_ = true;
        emit listed();
    });
    // Shared by the task and the watcher's future, so the promise lives until the slower of the
    // two is done with it.
    auto promise = std::make_shared<QPromise<std::vector<pellorin::StatedEntry>>>();
    watcher->setFuture(promise->future());
    // The task holds only the folder's bytes and the promise, nothing of the model, so a model
    // gone while a read hangs is never touched by it.
    listingThreads().start([promise, folder = folder_] {
        promise->start();
        // The predicate lets every name through; filter_ is applied on return, by folderRows.
        promise->addResult(pellorin::statedEntries(folder, [](const std::string&) { return true; }));
        promise->finish();
    });
}

void FolderModel::typeRows(std::vector<pellorin::FolderRow>& rows) const
{
    // By the name alone: a look at a file's bytes may block for good.
    const QMimeDatabase mimes;
    for (pellorin::FolderRow& row : rows) {
        if (row.folder) {
            // Every folder gets the same type text.
            row.type = folderType().toStdU16String();
            continue;
        }
        // MatchExtension judges by the name's pattern alone, so no file is opened here.
        const QMimeType mime = mimes.mimeTypeForFile(text(row.shown), QMimeDatabase::MatchExtension);
        // Where the database gives no description, the MIME name stands in.
        row.type = (mime.comment().isEmpty() ? mime.name() : mime.comment()).toStdU16String();
    }
}

void FolderModel::sortRows(std::vector<pellorin::FolderRow>& rows) const
{
    QCollator collator;
    // Numeric mode compares runs of digits as numbers: "file2" sorts before "file10".
    collator.setNumericMode(true);
    // sortColumn_ is kept in 0..3 by sort(), so the cast always gives one of the four columns.
    pellorin::sortRows(rows, static_cast<pellorin::SortColumn>(sortColumn_), sortOrder_ == Qt::DescendingOrder,
                       [&collator](std::u16string_view a, std::u16string_view b) {
                           // Views over the UTF-16 text, compared in place.
                           return collator.compare(QStringView(a.data(), static_cast<qsizetype>(a.size())),
                                                   QStringView(b.data(), static_cast<qsizetype>(b.size())));
                       });
}

// The rows read again, taken so that a row that stays keeps its index: a
// click or selection on it while the folder is read again holds.
void FolderModel::take(std::vector<pellorin::FolderRow> rows)
{
    // A folder's first listing comes in at once.
    if (rows_.empty()) {
        // Empty before and after: nothing to signal.
        if (rows.empty())
            return;
        // The rows come already sorted, so one insertion covers the whole block.
        beginInsertRows({}, 0, static_cast<int>(rows.size()) - 1);
        rows_ = std::move(rows);
        endInsertRows();
        return;
    }
    // A folder holds each name once, so a name's bytes identify its row across reads.
    std::unordered_map<std::string, std::size_t> fresh;
    for (std::size_t i = 0; i < rows.size(); ++i)
        fresh.emplace(rows[i].name, i);
    // Backwards, so that erasing row i leaves the rows still to visit at their indexes.
    for (int i = static_cast<int>(rows_.size()) - 1; i >= 0; --i) {
        if (fresh.contains(rows_[static_cast<std::size_t>(i)].name))
            continue;
        beginRemoveRows({}, i, i);
        rows_.erase(rows_.begin() + i);
        endRemoveRows();
    }
    for (pellorin::FolderRow& kept : rows_) {
        // After the removals, every kept name is among the fresh ones, so at() finds each.
        const pellorin::FolderRow& now = rows[fresh.at(kept.name)];
        if (kept != now) {
            kept = now;
            // The row's index, from its place in rows_.
            const int at = static_cast<int>(&kept - rows_.data());
            emit dataChanged(index(at, 0), index(at, columnCount() - 1));
        }
    }
    // Puts the kept rows in the sort order first, with their persistent indexes following, so the
    // pass below only inserts.
    resort();
    // Each new row where it sorts, the kept ones being in order already.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Both lists now share one order, and rows_ holds a subset of rows. With rows [a,b,c,d]
        // and rows_ [a,c]: a matches; b goes in at 1, giving [a,b,c]; c matches; d goes in at 3.
        if (i < rows_.size() && rows_[i].name == rows[i].name)
            continue;
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), std::move(rows[i]));
        endInsertRows();
    }
}

void FolderModel::resort()
{
    // Sorts a copy. An order that is already right signals nothing.
    std::vector<pellorin::FolderRow> sorted = rows_;
    sortRows(sorted);
    if (sorted == rows_)
        return;
    // VerticalSortHint tells the views that only the order of rows changes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::unordered_map<std::string, int> at;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        at.emplace(sorted[i].name, static_cast<int>(i));
    // Each index a view holds moves to its name's new row, in the same column: a row 0 whose name
    // now sorts second becomes row 1.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& old : before)
        after.append(index(at.at(rows_[static_cast<std::size_t>(old.row())].name), old.column()));
    // The row count is the same before and after, so the new indexes made above are valid for the
    // new rows.
    rows_ = std::move(sorted);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FolderModel::sort(int column, Qt::SortOrder order)
{
    // A column outside 0..3, such as -1, becomes the nearest of them.
    sortColumn_ = std::clamp(column, 0, 3);
    sortOrder_ = order;
    resort();
}

const pellorin::FolderRow* FolderModel::row(const QModelIndex& index) const
{
    // Refuses an index of another model, such as a proxy's, and one past the rows.
    if (!index.isValid() || index.model() != this || index.row() >= static_cast<int>(rows_.size()))
        return nullptr;
    return &rows_[static_cast<std::size_t>(index.row())];
}

QModelIndex FolderModel::indexOf(const std::string& name) const
{
    // The first row whose name has exactly these bytes.
    const auto found = std::ranges::find(rows_, name, &pellorin::FolderRow::name);
    return found == rows_.end() ? QModelIndex() : index(static_cast<int>(found - rows_.begin()), 0);
}

std::string FolderModel::pathOf(const pellorin::FolderRow& row) const { return pellorin::inFolder(folder_, row.name); }

std::vector<std::string> FolderModel::names() const
{
    std::vector<std::string> names;
    for (const pellorin::FolderRow& row : rows_)
        names.push_back(row.name);
    return names;
}

QModelIndex FolderModel::makeFolder(const std::string& base)
{
    // Starts from the names listed, and adds each one the system says is taken.
    std::vector<std::string> taken = names();
    for (;;) {
        const std::string name = pellorin::freshName(base, taken);
        const std::string path = pellorin::inFolder(folder_, name);
        // The mode is trimmed by the process's umask.
        if (::mkdir(path.c_str(), 0777) != 0) {
            // A name not listed yet, or hidden.
            if (errno == EEXIST) {
                // freshName is asked again with this name added to those taken. The loop ends once
                // mkdir succeeds, or fails for another reason.
                taken.push_back(name);
                continue;
            }
            // Any other refusal is thrown with the system's error and the path.
            throw pellorin::Failure(pellorin::FailureKind::Create, errno, path);
        }
        // st starts zeroed, so where stat fails the date reads as 0.
        struct stat st {};
        ::stat(path.c_str(), &st);
        // The new folder goes through the same merge as a read: the rows copied, the new one
        // added, typed and sorted, so take() inserts it where it sorts. The watcher's next read
        // then finds it already there.
        std::vector<pellorin::FolderRow> rows = rows_;
        pellorin::FolderRow made{name, pellorin::nameText(name), true, 0, static_cast<std::int64_t>(st.st_mtim.tv_sec), {}};
        rows.push_back(made);
        typeRows(rows);
        sortRows(rows);
        take(std::move(rows));
        // Looked up after take(), since its row depends on the sort.
        return indexOf(name);
    }
}

void FolderModel::remove(const QModelIndex& index)
{
    const pellorin::FolderRow* gone = row(index);
    // An invalid or foreign index removes nothing.
    if (!gone)
        return;
    const std::string path = pathOf(*gone);
    // A folder only while empty, as the system removes one.
    if ((gone->folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) != 0)
        throw pellorin::Failure(pellorin::FailureKind::Remove, errno, path);
    // The row goes at once; the watcher's next read finds it already gone.
    const int at = index.row();
    beginRemoveRows({}, at, at);
    rows_.erase(rows_.begin() + at);
    endRemoveRows();
}

void FolderModel::rename(const QModelIndex& index, const std::string& name)
{
    const pellorin::FolderRow* old = row(index);
    // The same name is nothing to do.
    if (!old || old->name == name)
        return;
    const std::string from = pathOf(*old);
    const std::string to = pellorin::inFolder(folder_, name);
    struct stat st {};
    // A name isNewName refuses throws EINVAL. A name already used throws EEXIST, so rename never
    // replaces another entry; lstat counts a dangling link as used.
    if (!pellorin::isNewName(name) || ::lstat(to.c_str(), &st) == 0)
        throw pellorin::Failure(pellorin::FailureKind::Rename, pellorin::isNewName(name) ? EEXIST : EINVAL, to);
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw pellorin::Failure(pellorin::FailureKind::Rename, errno, from);
    // Copied, since old points into rows_, which is overwritten below.
    const std::string before = old->name;
    // The renamed row is built in a copy, retyped (a new extension can change its type) and
    // sorted. Only that row is then written back at its old index, so the views keep it selected
    // while resort() moves it.
    std::vector<pellorin::FolderRow> rows = rows_;
    pellorin::FolderRow& now = rows[static_cast<std::size_t>(index.row())];
    now.name = name;
    now.shown = pellorin::nameText(name);
    typeRows(rows);
    sortRows(rows);
    // The row keeps its place in the views: same row, a new name.
    rows_[static_cast<std::size_t>(index.row())] = rows[static_cast<std::size_t>(std::ranges::find(rows, name, &pellorin::FolderRow::name) - rows.begin())];
    // Every column of the row may have changed: its name, its type.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    resort();
    // Sent once the row is where it sorts.
    emit renamed(before, name);
}

// A flat list: no row has children.
int FolderModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }

int FolderModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const
{
    // Any row or column out of range gives an invalid index.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex FolderModel::parent(const QModelIndex&) const { return {}; }

QIcon FolderModel::iconOf(const pellorin::FolderRow& row) const
{
    // Made once and kept for every call.
    static const QFileIconProvider provider;
    if (row.folder)
        return provider.icon(QAbstractFileIconProvider::Folder);
    // By the name's pattern alone, as in typeRows.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(text(row.shown), QMimeDatabase::MatchExtension);
    auto found = icons_.find(mime.name());
    // Icons are kept by MIME type name, so each theme lookup is made once; icons_ is mutable for
    // this const call.
    if (found == icons_.end())
        found = icons_.insert(mime.name(), QIcon::fromTheme(mime.iconName(), provider.icon(QAbstractFileIconProvider::File)));
    return *found;
}

QVariant FolderModel::data(const QModelIndex& index, int role) const
{
    const pellorin::FolderRow* r = row(index);
    if (!r)
        return {};
    // A name not in UTF-8 is shown in italics, with a tooltip and its own words for a screen
    // reader.
    const bool marked = !pellorin::isUtf8(r->name);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return text(r->shown);
        case 1:
            // A folder shows no size.
            return r->folder ? QString() : QLocale::system().formattedDataSize(r->size);
        case 2:
            return text(r->type);
        default:
            // Column 3: the modification time, in the system locale's short format.
            return QLocale::system().toString(QDateTime::fromSecsSinceEpoch(r->modified), QLocale::ShortFormat);
        }
    case Qt::EditRole:
        // The editor starts from the shown text; setData compares against the same text.
        return column == 0 ? QVariant(text(r->shown)) : QVariant();
    case Qt::DecorationRole:
        return column == 0 ? QVariant(iconOf(*r)) : QVariant();
    case Qt::TextAlignmentRole:
        // Sizes line up on their trailing edge.
        return column == 1 ? QVariant(Qt::AlignTrailing | Qt::AlignVCenter) : QVariant();
    case Qt::FontRole:
        if (marked) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ToolTipRole:
        // The shown name, the kind of name, and the name's bytes in spaced hex.
        return marked ? QVariant(QStringLiteral("%1\n%2\n%3").arg(text(r->shown), kindOf(*r), QString::fromLatin1(pellorin::spacedHex(r->name)))) : QVariant();
    case Qt::AccessibleTextRole:
        // A screen reader cannot read the stand-ins the face draws: a shared
        // code reads as its character, another byte by its hex.
        if (marked && column == 0)
            return QStringLiteral("%1（%2）").arg(QString::fromStdString(pellorin::nameForMessage(r->name)), kindOf(*r));
        return {};
    default:
        return {};
    }
}

// A name typed over a row's is the name as typed, in UTF-8; a name left as
// it read keeps its bytes.
bool FolderModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const pellorin::FolderRow* r = row(index);
    // Only the name column can be edited.
    if (!r || role != Qt::EditRole || index.column() != 0)
        return false;
    const QString typed = value.toString();
    // A name left as it reads is not renamed, so its bytes stay as they are.
    if (typed == text(r->shown))
        return false;
    // The editor commits inside Qt's view: its failure is shown here.
    bool renamed = false;
    // renamed becomes true only once rename returns, so true means the rename went through.
    runCommand([&] {
        // toStdString gives the typed text as UTF-8.
        rename(index, typed.toStdString());
        renamed = true;
    });
    return renamed;
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // Header texts sit on the left.
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        // The header texts are asked of qtText under the QFileSystemModel context.
        return qtText("Name", "QFileSystemModel");
    case 1:
        return qtText("Size", "QFileSystemModel");
    case 2:
        return qtText("Type", "QFileSystemModel", "All other platforms");
    case 3:
        return qtText("Date Modified", "QFileSystemModel");
    default:
        return {};
    }
}

Qt::ItemFlags FolderModel::flags(const QModelIndex& index) const
{
    // An invalid or foreign index has no flags.
    if (!row(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the name can be edited in place.
    if (index.column() == 0)
        flags |= Qt::ItemIsEditable;
    // A folder goes to the sidebar as a place.
    if (row(index)->folder)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

// Folder rows are dragged as file URLs only.
QStringList FolderModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* FolderModel::mimeData(const QModelIndexList& indexes) const
{
    std::vector<std::string> folders;
    for (const QModelIndex& index : indexes)
        if (const pellorin::FolderRow* folder = row(index); folder && folder->folder && index.column() == 0)
            folders.push_back(pathOf(*folder));
    // No folder among the indexes gives no drag data. Otherwise the QMimeData is released to the
    // caller.
    return folders.empty() ? nullptr : placesMime(folders).release();
}
