/*
 * Lists a folder's names, stats the names a caller wants, and splits or joins paths at their last
 * slash. statedEntries gets its names from folderEntries and builds each path with inFolder before
 * stating it.
 */
#include "files/FolderNames.h"

#include "text/NameText.h"
#include "text/Utf8.h"

#include <dirent.h>
#include <memory>

namespace pellorin {

namespace {

struct CloseFolder {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // The deleter closes the stream on every exit, even if emplace_back throws.
    const std::unique_ptr<DIR, CloseFolder> dir(opendir(folder.c_str()));
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

std::vector<StatedEntry> statedEntries(const std::string& folder, const std::function<bool(const std::string&)>& wanted)
{
    std::vector<StatedEntry> stated;
    for (std::string& name : folderEntries(folder)) {
        if (!wanted(name))
            continue;
        const std::string path = inFolder(folder, name);
        struct stat st {};
        // stat follows links; lstat is tried only when that fails, so a link that leads nowhere
        // keeps its own status. A name that fails both is left out.
        if (::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0)
            stated.push_back({std::move(name), st});
    }
    return stated;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "a/b" gives "a", "/x" gives "/", and "x" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    // With folder "/" and name "x" this gives "/x", not "//x".
    return (folder.ends_with('/') ? folder : folder + "/") + name;
}

} // namespace pellorin
