#pragma once

#include <QString>

#include <map>
#include <string>

// Qt holds a path as UTF-8 text, so a folder whose path is not UTF-8 is
// shown to it under the folder's descriptor in /proc/self/fd, which the
// system resolves to the folder itself. This keeps those descriptors open
// while the dialog lives, and maps paths both ways; none of its paths ever
// leaves the dialog.
class DescriptorFolders {
public:
    DescriptorFolders() = default;
    DescriptorFolders(const DescriptorFolders&) = delete;
    DescriptorFolders& operator=(const DescriptorFolders&) = delete;
    ~DescriptorFolders();

    // The path Qt is given for `folder`: itself where it is UTF-8, else its
    // descriptor's; empty where it cannot be opened.
    QString qtPath(const std::string& folder);

    // The path the system takes for a path Qt gives, a descriptor's
    // included.
    std::string systemPath(const QString& qtPath) const;

    // Whether Qt's `qtPath` lies in /proc/self/fd.
    static bool isDescriptorPath(const QString& qtPath);

private:
    std::map<int, std::string> folders_; // descriptor → folder it stands for
};
