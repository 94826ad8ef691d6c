#pragma once

#include "Failure.h"

#include <string>

namespace pellorin {

// The failures of saving and loading a template file, with the texts the
// user sees. `path` is the name as the caller gave it; the message shows it
// absolute. `errnum` is the errno of the call that failed.

Failure openFailure(const std::string& path, int errnum);
Failure createFailure(const std::string& path, int errnum);
Failure writeFailure();
Failure editorRefusal();
Failure outOfMemory();

// Loading reads the whole file at once and only up to 2 GiB.
Failure tooLargeFailure(const std::string& path);
// A read that failed (`errnum` set) or ended before the size the file had
// when it was opened (`errnum` 0: it shrank meanwhile, or lied about it).
Failure readFailure(const std::string& path, int errnum);

} // namespace pellorin
