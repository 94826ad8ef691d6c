/*
 * Watches one folder through an inotify descriptor that a QSocketNotifier reports as readable.
 * drain() reads off every waiting event and restarts a single-shot 100 ms timer, whose timeout
 * emits changed(), so a burst of events gives one signal. Where inotify_init1 fails, no notifier
 * is made and watch() does nothing.
 */
#include "dialogs/FolderWatch.h"

#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    settle_.setSingleShot(true);
    settle_.setInterval(100);
    connect(&settle_, &QTimer::timeout, this, &FolderWatch::changed);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FolderWatch::drain);
}

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void FolderWatch::watch(const std::string& folder)
{
    if (fd_ < 0)
        return;
    if (watched_ >= 0)
        inotify_rm_watch(fd_, watched_);
    // IN_ONLYDIR refuses a path that is no folder; watched_ is then -1, and drain() starts no
    // timer.
    watched_ = inotify_add_watch(fd_, folder.c_str(),
                                 IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB | IN_ONLYDIR);
    settle_.stop();
}

void FolderWatch::drain()
{
    alignas(inotify_event) char events[4096];
    bool any = false;
    // The descriptor is non-blocking, so the loop ends once nothing is left; the events themselves
    // are thrown away.
    while (::read(fd_, events, sizeof events) > 0)
        any = true;
    // Events of a folder watched before this one may still come in.
    if (any && watched_ >= 0)
        settle_.start();
}
