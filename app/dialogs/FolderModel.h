#pragma once

#include "files/FolderRows.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <string>
#include <vector>

class FolderWatch;

// One folder's names as a file dialog lists them, each a row of the same
// kind whatever its bytes: a UTF-8 name and a Shift-JIS one sort, read,
// rename and delete alike, and differ only in the mark of the encoding they
// read in (italics, a tooltip and the screen reader's words). Columns: name,
// size, type, date. The folder is read on a worker thread: a folder whose
// file system hangs leaves the dialog answering, its rows not yet in.
class FolderModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit FolderModel(QObject* parent = nullptr);
    ~FolderModel() override;

    // Shows `folder` (its rows come in once read), or reads it again.
    void show(const std::string& folder);
    void refresh();
    const std::string& folder() const { return folder_; }
    bool isListed() const { return listed_; }

    void setFilter(pellorin::RowFilter filter);
    const pellorin::RowFilter& filter() const { return filter_; }

    const pellorin::FolderRow* row(const QModelIndex& index) const;
    QModelIndex indexOf(const std::string& name) const;
    std::string pathOf(const pellorin::FolderRow& row) const;
    std::vector<std::string> names() const;

    // The file operations of the list's menu; each raises the one failure
    // type where the system refuses it.
    QModelIndex makeFolder(const std::string& base);
    void remove(const QModelIndex& index);
    void rename(const QModelIndex& index, const std::string& name);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // The folder's rows are in, read whole.
    void listed();
    // A row's name changed from `from` to `to` (bytes), by the user.
    void renamed(const std::string& from, const std::string& to);

private:
    void take(std::vector<pellorin::FolderRow> rows);
    void typeRows(std::vector<pellorin::FolderRow>& rows) const;
    void sortRows(std::vector<pellorin::FolderRow>& rows) const;
    void resort();
    QIcon iconOf(const pellorin::FolderRow& row) const;

    std::string folder_;
    std::vector<pellorin::FolderRow> rows_;
    pellorin::RowFilter filter_;
    bool listed_ = false;
    quint64 reading_ = 0; // the read whose rows are awaited
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    FolderWatch* watch_;
    mutable QHash<QString, QIcon> icons_; // by MIME type
};
