#pragma once

#include <QObject>
#include <QTimer>

#include <string>

class QSocketNotifier;

// Says when names come, go or change in one folder, given by its bytes
// (inotify: Qt's watcher takes a path as text, which cannot hold every
// folder's name). A burst of changes is said once.
class FolderWatch : public QObject {
    Q_OBJECT

public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // Watches `folder` instead of the one before; nothing where it cannot.
    void watch(const std::string& folder);

signals:
    void changed();

private:
    void drain();

    int fd_ = -1;
    int watched_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settle_;
};
