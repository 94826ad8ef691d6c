#pragma once

#include "failures/Failure.h"

#include <string>
#include <sys/stat.h>

namespace pellorin {

// Whether `status` is a FIFO, socket or device: a file no load or save
// takes (refuseSpecialFile says why).
bool isSpecialFile(const struct stat& status);

// Only regular files hold a text: a FIFO, socket or device has no size to
// read and nothing to replace, and reading or writing one may block. Raises
// `kind` naming the file's type when `status` is one of those; folders and
// regular files pass, since opening a folder already says what it is.
void refuseSpecialFile(const struct stat& status, FailureKind kind, const std::string& path);

// The same for the file at `path`, links followed, before it is opened:
// opening a device may already act on it. Nothing is refused where the
// file cannot be looked at; opening it then says why.
void refuseSpecialFileAt(const std::string& path, FailureKind kind);

// The files of the kernel's own file systems (/proc, /sys, ...) look
// regular, but what is written to one is an order to the kernel, not a
// text it keeps. Raises `kind` naming that for the file open as `fd`, or
// at `path` (links followed) before it is opened.
void refuseKernelFile(int fd, FailureKind kind, const std::string& path);
void refuseKernelFileAt(const std::string& path, FailureKind kind);

} // namespace pellorin
