/*
 * Runs test code in forked children and brings the outcome back through pipes. In runInChild the
 * child prefixes its report with T for a text or R for a refusal, writes it and leaves through
 * _exit; the parent reads to end of file, reaps the child and splits the report. becomeUser,
 * enterPrivateMounts and limitAddressSpace change the calling process for good, which is why the
 * header places them in a child. LockHolder forks a child that takes an flock, learns through one
 * pipe that the lock is held, and tells the child to let go by closing a second pipe.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stops silently on an error or a zero-byte write, so the parent then sees a shorter or empty
// report.
void writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count <= 0)
            return;
        done += static_cast<std::size_t>(count);
    }
}

std::string readAll(int fd)
{
    std::string bytes;
    char buffer[4096];
    ssize_t count;
    // Retries a read interrupted by a signal; any other error ends reading with what came so far.
    while ((count = read(fd, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
        if (count > 0)
            bytes.append(buffer, static_cast<std::size_t>(count));
    return bytes;
}

} // namespace

ChildReport runInChild(const std::function<std::string()>& body)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        close(pipeFds[0]);
        std::string report;
        try {
            report = "T" + body();
        } catch (const SystemRefused& refused) {
            report = "R" + refused.reason;
        } catch (const std::exception& e) {
            report = std::string("Tchild failed: ") + e.what();
        } catch (...) {
            report = "Tchild failed with an unknown exception";
        }
        writeAll(pipeFds[1], report);
        _exit(0); // nothing of the test runner's own clean-up in the child
    }
    // The parent drops its write end so that the read below sees end of file once the child has
    // exited.
    close(pipeFds[1]);
    // Reading before waitpid matters: a report larger than the pipe's buffer blocks the child
    // until the parent reads.
    const std::string report = readAll(pipeFds[0]);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // An empty report means the child died before writing, for example a crash in the body. A body
    // that returns "x" sends "Tx" and yields text "x".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
        return {"child ended abnormally, status " + std::to_string(status), {}};
    if (report[0] == 'R')
        return {{}, report.substr(1)};
    return {report.substr(1), {}};
}

void becomeUser(uid_t id)
{
    // Groups go first and the user last: after setuid drops root, setgroups and setgid would be
    // refused.
    if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0)
        throw std::runtime_error("cannot become user " + std::to_string(id) + ": " + std::strerror(errno));
}

void becomeNobody()
{
    becomeUser(kNobody);
}

void enterPrivateMounts()
{
    if (unshare(CLONE_NEWNS) != 0)
        throw SystemRefused{std::string("unshare(CLONE_NEWNS) refused: ") + std::strerror(errno)};
    // Makes every mount private, recursively, so that mounts made in the new namespace do not
    // spread back out.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        throw SystemRefused{std::string("making mounts private refused: ") + std::strerror(errno)};
}

void limitAddressSpace(std::size_t room)
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    if (pages <= 0)
        throw std::runtime_error("cannot read /proc/self/statm");
    // For example, 1000 pages of 4096 bytes plus a room of 65536 gives a limit of 4,161,536 bytes.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
    const rlimit space{limit, limit};
    if (setrlimit(RLIMIT_AS, &space) != 0)
        throw std::runtime_error(std::string("setrlimit: ") + std::strerror(errno));
}

LockHolder::LockHolder(const std::string& path, int operation)
{
    int ready[2];
    int release[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork");
    if (pid_ == 0) {
        close(ready[0]);
        close(release[1]);
        // The child opens the file itself, so the lock belongs to its own open file and ends when
        // it exits.
        const int fd = open(path.c_str(), O_RDONLY);
        // The child exits without writing, so the parent's read sees end of file.
        if (fd < 0 || flock(fd, operation) != 0)
            _exit(1);
        writeAll(ready[1], "L");
        char byte;
        // The parent closing the release pipe ends this wait, and _exit then drops the lock.
        while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    // One byte once the lock is held; end of file when the child failed.
    char answer = 0;
    while (read(ready[0], &answer, 1) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    if (answer != 'L') {
        close(release_);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the child could not lock " + path);
    }
}

// Closing the release end wakes the child, which exits and frees the lock; waiting means the lock
// is gone before this returns.
LockHolder::~LockHolder()
{
    close(release_);
    waitpid(pid_, nullptr, 0);
}
