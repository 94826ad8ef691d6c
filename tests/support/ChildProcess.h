#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

// Thrown by a child's body when the system refuses what the case needs
// (a mount namespace, a mount); the case is skipped with this reason.
struct SystemRefused {
    std::string reason;
};

struct ChildReport {
    std::string text;    // what the body returned
    std::string refused; // why the system refused, when it did
};

// Runs `body` in a forked child, for what must not reach this process:
// dropped privileges, resource limits, a private mount namespace. Any
// other exception or a crash in the body comes back as a text that no
// case expects.
ChildReport runInChild(const std::function<std::string()>& body);

// Makes the calling (child) process user and group nobody, without root's
// groups, so that permission bits apply to it. Throws when it cannot.
void becomeNobody();
inline constexpr uid_t kNobody = 65534;
// The same for any user and group `id`, who need not be named anywhere.
void becomeUser(uid_t id);

// Gives the calling (child) process a mount namespace of its own, so that
// what it mounts stays there. Throws when it cannot.
void enterPrivateMounts();

// Lets the calling (child) process map only `room` bytes more than it has
// mapped now, so that a larger allocation fails. Throws when it cannot.
void limitAddressSpace(std::size_t room);

// Another process that holds an flock (LOCK_SH or LOCK_EX) on a file from
// construction until destruction.
class LockHolder {
public:
    LockHolder(const std::string& path, int operation);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    pid_t pid_ = -1;
    int release_ = -1;
};
