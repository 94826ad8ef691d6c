#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace pellorin {

// For the build's own generators: `target` as `write` makes it, written
// aside and renamed, so that a failed run never leaves a file that a build
// would take for finished. False, with the reason on stderr, on failure.
inline bool writeGeneratedFile(const std::string& target, const std::function<void(std::FILE*)>& write)
{
    const std::string partial = target + ".part";
    std::FILE* out = std::fopen(partial.c_str(), "w");
    if (!out) {
        std::perror(partial.c_str());
        return false;
    }
    write(out);
    const bool written = std::fflush(out) == 0 && !std::ferror(out);
    if (std::fclose(out) != 0 || !written || std::rename(partial.c_str(), target.c_str()) != 0) {
        std::perror(target.c_str());
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

} // namespace pellorin
