#pragma once

#include "HostileTexts.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

class LockHolder;

// The files a user points the four dialogs at, in a folder of the run's
// own: a file that is no valid Shift-JIS, one with LF line breaks only, one
// with a zero byte, a file named in Shift-JIS (as unzip leaves an archive
// from Japanese Windows), a name that is missing, a folder, a file another
// process holds locked, a file on a 64 KiB tmpfs kept full, a FIFO, a
// device node of its own, a file bind-mounted over another, and the files
// that earlier saves wrote. Loads read the hostile ones unchanged; saves
// write beside them.
class HostileFiles {
public:
    // `privateMounts`: whether this process has a mount namespace of its
    // own, in which a tmpfs may be mounted.
    HostileFiles(Random& random, bool privateMounts);
    ~HostileFiles();

    struct Choice {
        QString kind;
        QString path;      // as the user types it into the dialog
        std::string bytes; // the path the system takes
        // Chosen by clicking its row, then the dialog's button, once the
        // dialog shows its folder; a folder's row is entered, and the
        // dialog stays open.
        bool byRow = false;
    };
    Choice loadSource(Random& random) const;
    Choice saveTarget(Random& random);
    Choice newTarget();

    // Why there is no full disk in this run; empty when there is one.
    QString fullDiskMissing() const { return fullDiskMissing_; }
    // Takes back what a save freed on the full disk.
    void keepDiskFull() const;

private:
    QString path(const QString& name) const { return folder_.filePath(name); }
    std::string twinsFolder() const { return QFile::encodeName(folder_.filePath(QStringLiteral("twins"))).toStdString(); }
    static Choice typed(const QString& kind, const QString& path);
    Choice shiftJisNamed() const;
    Choice twin(Random& random) const;
    void mountFullDisk(bool privateMounts);
    void bindMountTarget(bool privateMounts);

    QTemporaryDir folder_;
    std::unique_ptr<LockHolder> lock_;
    QString fullDiskMissing_;
    QString fullDisk_;
    QString bound_;
    bool hasDevice_ = false;
    int newFiles_ = 0;
};
