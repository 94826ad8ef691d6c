/*
 * Provides throwaway folders and small file helpers for tests, built on plain system calls. Each
 * helper throws std::runtime_error with the call's name, the path and errno's text when a call
 * fails. ScratchFolder makes a uniquely named folder, opens it to other users, and removes the
 * whole tree when destroyed, ignoring errors there.
 */
#include "ScratchFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path)
{
    // errno must still hold the failed call's value, so callers invoke this straight after that
    // call.
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

} // namespace

ScratchFolder::ScratchFolder(const std::string& parent)
{
    // mkdtemp replaces the six X's in place to make the name unique.
    std::string pattern = parent + "/pellorin-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        fail("mkdtemp", pattern);
    path_ = pattern;
    // mkdtemp creates the folder with mode 0700; chmod lets a child running as another user enter
    // it.
    if (chmod(path_.c_str(), 0755) != 0)
        fail("chmod", path_);
}

ScratchFolder::~ScratchFolder()
{
    // The error code keeps a removal failure from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::entries(std::string_view sub) const
{
    // An empty sub lists the folder itself.
    const std::string folder = sub.empty() ? path_ : *this / sub;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        fail("opendir", folder);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("open", path);
    std::string bytes;
    char buffer[65536];
    ssize_t count;
    // A read error leaves count negative; it is checked only after the descriptor is closed.
    while ((count = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(count));
    close(fd);
    if (count < 0)
        fail("read", path);
    return bytes;
}

void writeFile(const std::string& path, std::string_view bytes, mode_t mode)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        fail("create", path);
    // A single write; a short write counts as failure.
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!written)
        fail("write", path);
    // The mode as asked, whatever the umask of the test run.
    if (chmod(path.c_str(), mode) != 0)
        fail("chmod", path);
}

void makeFolder(const std::string& path, mode_t mode)
{
    // chmod after mkdir gives the exact mode, since mkdir's mode is masked by the umask.
    if (mkdir(path.c_str(), mode) != 0 || chmod(path.c_str(), mode) != 0)
        fail("mkdir", path);
}

struct stat statOf(const std::string& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        fail("lstat", path);
    return status;
}

int openDescriptorCount()
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        fail("opendir", "/proc/self/fd");
    int count = 0;
    // Skips . and .., the only names starting with a dot; every descriptor's name is a number.
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(dir);
    return count - 1; // the listing's own
}
