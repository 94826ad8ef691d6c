#include "files/TempFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace pellorin {

namespace {

// A leading dot keeps the file out of ordinary listings; a name cut to 200
// bytes leaves room for the rest within the 255 a folder entry may hold.
std::string tempName(std::string_view name, std::mt19937_64& random)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out = ".";
    out += name.substr(0, 200);
    out += '.';
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int i = 0; i < 6; ++i)
        out += kLetters[pick(random)];
    return out;
}

} // namespace

TempFile::~TempFile()
{
    discard();
}

int TempFile::create(const std::string& folder, std::string_view name, mode_t mode)
{
    discard();
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = folder + tempName(name, random);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            file_ = FileDescriptor(fd);
            path_ = std::move(path);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

void TempFile::discard()
{
    if (path_.empty())
        return;
    file_.close();
    ::unlink(path_.c_str());
    path_.clear();
}

int TempFile::renameOver(const std::string& target)
{
    if (std::rename(path_.c_str(), target.c_str()) != 0)
        return errno;
    path_.clear();
    return 0;
}

} // namespace pellorin
