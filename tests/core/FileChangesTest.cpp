/*
 * Checks loadTemplateFile against a file that changes at one of two moments. In the first test the
 * change runs directly before the load; in the second, a fanotify permission hook runs it when the
 * load's first read begins and holds that read until the change is done. Each case checks the
 * failure raised (Open with its errno, ShortRead, or none), the bytes returned with every LF
 * turned into CR LF, and that the open descriptor count is back where it started. The hook must
 * exist before the load begins, and it must be destroyed before descriptors are counted.
 */
#include "files/TemplateFile.h"

#include "ChildProcess.h"
#include "RaisedFailure.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <thread>
#include <unistd.h>

using pellorin::FailureKind;
using pellorin::loadTemplateFile;

// Files that another program changes after the user has picked them in the
// open dialog: before the load opens them, or while it reads them.

namespace {

constexpr std::string_view kFile = "<ASX>\n<Entry>\n<title>a</title>\n</Entry>\n</ASX>\n";
// kFile as a load returns it, with each LF now CR LF; the file on disk keeps its LF bytes.
constexpr std::string_view kFileLoaded = "<ASX>\r\n<Entry>\r\n<title>a</title>\r\n</Entry>\r\n</ASX>\r\n";

// Runs `change` on a file at the moment the first read of it begins, as a
// program that writes it then would: fanotify holds each read until it is
// allowed. Throws SystemRefused where fanotify is not to be had.
class ChangeOnFirstRead {
public:
    ChangeOnFirstRead(const std::string& path, std::function<void(int fd)> change) : change_(std::move(change))
    {
        // Permission events such as FAN_ACCESS_PERM need the FAN_CLASS_CONTENT class, and
        // fanotify_init fails without the privilege for it; the test then skips instead of
        // failing.
        group_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDWR | O_CLOEXEC);
        if (group_ < 0)
            throw SystemRefused{std::string("fanotify_init refused: ") + std::strerror(errno)};
        if (fanotify_mark(group_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, path.c_str()) != 0) {
            // errno is saved first because close could overwrite it.
            const int error = errno;
            close(group_);
            throw SystemRefused{std::string("fanotify_mark(FAN_ACCESS_PERM) refused: ") + std::strerror(error)};
        }
        // The eventfd is only a wake-up signal that gets the listener out of its blocking poll
        // when the hook is destroyed.
        stop_ = eventfd(0, EFD_CLOEXEC);
        listener_ = std::thread([this] { listen(); });
    }

    ~ChangeOnFirstRead()
    {
        const std::uint64_t one = 1;
        // Writing 1 makes the eventfd readable, so poll returns and listen sees the stop request.
        [[maybe_unused]] const auto written = write(stop_, &one, sizeof one);
        // The thread is joined before its descriptors are closed, so the listener never polls or
        // reads a closed descriptor.
        listener_.join();
        close(stop_);
        close(group_);
    }

    ChangeOnFirstRead(const ChangeOnFirstRead&) = delete;
    ChangeOnFirstRead& operator=(const ChangeOnFirstRead&) = delete;

    bool changed() const { return changed_; }

private:
    void listen()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{group_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            // A stop request ends the loop even when events are still queued.
            if (fds[1].revents & POLLIN)
                return;
            const ssize_t length = read(group_, buffer, sizeof buffer);
            if (length <= 0)
                continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            // Events are records of varying length; FAN_EVENT_OK and FAN_EVENT_NEXT step through
            // them while reducing left.
            for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                // An event without a descriptor cannot be answered, so it is skipped.
                if (event->fd < 0)
                    continue;
                // Only the first permission event runs the change; later reads, such as those
                // after a file has grown, just go through.
                if ((event->mask & FAN_ACCESS_PERM) && !changed_) {
                    change_(event->fd);
                    changed_ = true;
                }
                // Every event is answered with FAN_ALLOW, otherwise the load's read would block
                // forever. The event's descriptor belongs to this process, so it is closed here to
                // keep the test's descriptor count unchanged.
                const fanotify_response allow{event->fd, FAN_ALLOW};
                [[maybe_unused]] const auto answered = write(group_, &allow, sizeof allow);
                close(event->fd);
            }
        }
    }

    std::function<void(int fd)> change_;
    int group_ = -1;
    int stop_ = -1;
    // The listener thread writes this flag and the test thread reads it.
    std::atomic<bool> changed_ = false;
    std::thread listener_;
};

} // namespace

// Here the change is already finished when the load opens the file, so every failure is one of
// opening.
TEST(FileChanges, ChangedBetweenTheDialogAndTheLoad)
{
    const struct {
        const char* what;
        std::function<void(const ScratchFolder&, const std::string& path)> change;
        int errnum; // of the open failure; 0: the load succeeds
        std::string_view loaded;
    } cases[] = {
        {"removed", [](const ScratchFolder&, const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); },
         ENOENT, ""},
        {"its folder removed",
         [](const ScratchFolder& folder, const std::string& path) {
             ASSERT_EQ(unlink(path.c_str()), 0);
             ASSERT_EQ(rmdir((folder / "sub").c_str()), 0);
         },
         ENOENT, ""},
        {"a folder put in its place",
         [](const ScratchFolder&, const std::string& path) {
             ASSERT_EQ(unlink(path.c_str()), 0);
             makeFolder(path);
         },
         EISDIR, ""},
        {"emptied", [](const ScratchFolder&, const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 0), 0); },
         0, ""},
        {"cut after its second line",
         [](const ScratchFolder&, const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 14), 0); },
         0, "<ASX>\r\n<Entry>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        makeFolder(folder / "sub");
        const std::string path = folder / "sub/picked.asx";
        writeFile(path, kFile);
        c.change(folder, path);
        // The count is taken after the change, so descriptors left by the change itself do not
        // matter.
        const int openBefore = openDescriptorCount();

        pellorin::LoadedText loaded;
        // When the load raises, loaded stays default-constructed, which is why the failing cases
        // expect empty bytes.
        const std::optional<Raised> failure = raised([&] { loaded = loadTemplateFile(path); });

        if (c.errnum != 0)
            EXPECT_EQ(failure, (Raised{FailureKind::Open, c.errnum, path}));
        else
            EXPECT_EQ(failure, std::nullopt);
        EXPECT_EQ(loaded.bytes, c.loaded);
        EXPECT_EQ(openDescriptorCount(), openBefore);
    }
}

TEST(FileChanges, ChangedWhileTheLoadReadsIt)
{
    const struct {
        const char* what;
        std::function<void(int fd, const std::string& path)> change;
        bool fails; // as a file that became shorter
        std::string_view loaded;
        std::optional<std::string_view> fileAfter; // none: no file left
    } cases[] = {
        {"cut short", [](int fd, const std::string&) { ASSERT_EQ(ftruncate(fd, 13), 0); }, true, "",
         kFile.substr(0, 13)},
        {"emptied", [](int fd, const std::string&) { ASSERT_EQ(ftruncate(fd, 0), 0); }, true, "", ""},
        // The open file stays readable to its end.
        {"removed", [](int, const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }, false, kFileLoaded,
         std::nullopt},
        // The load reads on to the end, as for a file whose size is not its length.
        {"grown",
         [](int fd, const std::string&) {
             // pwrite writes at kFile.size(), which is the end of the file, so it appends "more\n"
             // without moving the read offset; the load reads on and returns "more\r\n".
             ASSERT_EQ(pwrite(fd, "more\n", 5, static_cast<off_t>(kFile.size())), 5);
         },
         false, "<ASX>\r\n<Entry>\r\n<title>a</title>\r\n</Entry>\r\n</ASX>\r\nmore\r\n",
         "<ASX>\n<Entry>\n<title>a</title>\n</Entry>\n</ASX>\nmore\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::string path = folder / "picked.asx";
        writeFile(path, kFile);
        // This count is taken before the hook exists, so the hook's own fanotify and eventfd
        // descriptors must already be closed when the count is checked again.
        const int openBefore = openDescriptorCount();
        pellorin::LoadedText loaded;
        std::optional<Raised> failure;
        try {
            // The hook is built inside the try so that a SystemRefused skips the test. Its
            // destructor runs at the end of the try block, before any checks, so all reads have
            // been allowed by then.
            const ChangeOnFirstRead hook(path, [&](int fd) { c.change(fd, path); });
            failure = raised([&] { loaded = loadTemplateFile(path); });
            ASSERT_TRUE(hook.changed()) << "the load read nothing";
        } catch (const SystemRefused& refused) {
            GTEST_SKIP() << refused.reason;
        }

        // A file cut short or emptied during the read fails as ShortRead with no errno and returns
        // no bytes.
        if (c.fails)
            EXPECT_EQ(failure, (Raised{FailureKind::ShortRead, 0, path}));
        else
            EXPECT_EQ(failure, std::nullopt);
        EXPECT_EQ(loaded.bytes, c.loaded);
        EXPECT_EQ(openDescriptorCount(), openBefore);
        if (c.fileAfter)
            EXPECT_EQ(readFile(path), *c.fileAfter);
        else
            EXPECT_EQ(folder.entries(), std::vector<std::string>{});
    }
}
