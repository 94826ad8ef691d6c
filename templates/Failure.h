#pragma once

#include <stdexcept>
#include <string>

namespace pellorin {

// The one failure the program reports to its user. The text is UTF-8 and is
// shown as it stands (the error display only appends its full stop).
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

} // namespace pellorin
