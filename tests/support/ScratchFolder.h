#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// A fresh folder for one test, removed with everything in it. Under /tmp
// unless told otherwise, and open to all, so that a child running as
// nobody reaches it.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& parent = "/tmp");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Names in the folder (or its subfolder `sub`), sorted, without . and ..
    std::vector<std::string> entries(std::string_view sub = "") const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes, mode_t mode = 0644);
void makeFolder(const std::string& path, mode_t mode = 0755);
struct stat statOf(const std::string& path);   // lstat: a link is a link

// Files this process has open now, to show that an operation closed its own.
int openDescriptorCount();
