#pragma once

#include <QSet>

#include <QDateTime>
#include <QIdentityProxyModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "files/FolderNames.h"

class QFileSystemModel;

// The file dialog's list with a row for each name in the shown folder that
// Qt leaves out, being no UTF-8: after Qt's own rows, read as code page 932
// (NameText.h), in italics, with a tooltip and an accessible text that say
// so. Qt's rows stay exactly as Qt gives them. Folders are read on worker
// threads, as Qt reads its own: a folder whose file system hangs leaves
// the dialog answering, without the rows it has not read yet.
class ByteNameRows : public QIdentityProxyModel {
    Q_OBJECT

public:
    struct Entry {
        std::string name; // bytes
        QString shown;
        bool folder = false;
        qint64 size = 0;
        QDateTime modified;
        QString type;
        QString kind; // what the mark says: which encoding the name reads in
    };

    explicit ByteNameRows(QObject* parent = nullptr);

    // Reads the folder that the source shows again, e.g. after its name
    // filters changed; its rows come in once read.
    void refresh();

    // Null for Qt's own rows.
    const Entry* entry(const QModelIndex& index) const;
    QModelIndex indexOf(const std::string& name) const;

    void setSourceModel(QAbstractItemModel* source) override;
    // Qt sorts its rows; the added ones, after them, follow the same order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

signals:
    // The source was given back names its listing left out (after Qt 6.8
    // dropped the rows of a folder, the one shown among them).
    void skippedGivenBack();

private:
    using Listing = std::vector<pellorin::StatedEntry>;

    bool isExtra(const QModelIndex& index) const;
    bool holdsExtras(const QModelIndex& proxyParent) const;
    int firstExtraRow() const;
    QVariant extraData(const Entry& entry, int column, int role) const;
    QSet<QString> qtNamesIn(const QModelIndex& folder) const;
    void addSkipped(const QString& folder);
    void giveBack(const QString& folder, const Listing& listing);
    void readInBackground(const QString& folder, std::function<bool(const std::string&)> wanted,
                          std::function<void(const Listing&)> then);
    std::vector<Entry> entriesOf(const Listing& listing, bool hidden, const QStringList& patterns) const;
    void clearExtras();
    void showExtras(std::vector<Entry> entries);
    void sortEntries(std::vector<Entry>& entries) const;

    // Null once gone: the dialog deletes its model before this.
    QPointer<QFileSystemModel> files_;
    QPersistentModelIndex folder_; // in the source
    QSet<QString> loaded_;         // the source's folders read whole, once each
    QSet<QString> thinned_;        // folders Qt removed rows from, not yet read again
    std::vector<Entry> extras_;
    quint64 reading_ = 0; // the refresh whose rows are awaited
    // What the rows were read under: the hidden option and the file type.
    bool readHidden_ = false;
    QStringList readPatterns_;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
