#pragma once

#include <QFileIconProvider>

// The dialogs' icons and file types, from a file's name alone. Qt's own
// guess a type from a file's first bytes where the name leaves it open,
// and reading a file can block for good (/proc/kmsg, a FIFO, a stale
// network mount); these never open the file.
class NameOnlyIcons : public QFileIconProvider {
public:
    // One for the life of the program: Qt's file model and its thread keep
    // using it until the dialog's model is gone.
    static NameOnlyIcons& instance();

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
