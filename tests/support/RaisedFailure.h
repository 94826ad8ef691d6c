#pragma once

#include "failures/Failure.h"

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

// What a Failure says failed, comparable in one step.
struct Raised {
    pellorin::FailureKind kind;
    int errnum = 0;
    std::string path; // absolute
    unsigned fileType = 0; // S_IFMT bits of a special file refused
    long fileSystem = 0;   // statfs type of a kernel's file refused

    bool operator==(const Raised&) const = default;
};

inline std::string toString(const Raised& r)
{
    static constexpr const char* kNames[] = {"Open",          "Create",      "Write",  "WriteLeftDamaged",
                                             "Read",          "ShortRead",   "TooLarge",
                                             "EditorRefused", "OutOfMemory", "NoCode", "ByteReadBack"};
    return std::string(kNames[static_cast<int>(r.kind)]) + " errno " + std::to_string(r.errnum) + " ("
           + (r.errnum != 0 ? strerrorname_np(r.errnum) : "none") + ") " + r.path
           + (r.fileType != 0 ? " type " + std::to_string(r.fileType) : "")
           + (r.fileSystem != 0 ? " on file system " + std::to_string(r.fileSystem) : "");
}

inline void PrintTo(const Raised& r, std::ostream* out)
{
    *out << toString(r);
}

// The Failure that `operation` raises, or none.
template <class Operation>
std::optional<Raised> raised(Operation&& operation)
{
    try {
        operation();
    } catch (const pellorin::Failure& failure) {
        return Raised{failure.kind(), failure.errnum(), failure.path(), failure.fileType(), failure.fileSystem()};
    }
    return std::nullopt;
}

// The same as one line, for a child process to report.
template <class Operation>
std::string raisedText(Operation&& operation)
{
    const std::optional<Raised> r = raised(operation);
    return r ? toString(*r) : "(no failure)";
}
