#pragma once

#include "dialogs/FolderModel.h"

#include <QCompleter>
#include <QString>

class QLineEdit;

// The name field's completer: the names of the folder shown, and once the
// text holds a slash, those of the folder that its path leads to, each
// offered after the path typed before it, as Qt's own dialog completes
// paths. That folder is read as the list reads one, on a worker thread.
class PathCompleter : public QCompleter {
    Q_OBJECT

public:
    PathCompleter(FolderModel& shown, QLineEdit& field);

    // Whether `picked`, an index of the names offered, stands for a row of
    // the folder shown; `row` is then set to it.
    bool shownRow(const QModelIndex& picked, QModelIndex& row) const;

    QStringList splitPath(const QString& path) const override;
    QString pathFromIndex(const QModelIndex& index) const override;

signals:
    // Enter pressed while the names that fit show, none of them chosen:
    // the text stands as typed, as if they did not show.
    void enteredAsTyped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(const QString& text);
    void offerListed();

    FolderModel& shown_;
    QLineEdit& field_;
    FolderModel typedFolder_;
    QString typedPath_; // the text up to and with its last slash; empty: the folder shown
};
