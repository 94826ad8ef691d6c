#pragma once

#include <cstddef>

namespace pellorin {

// Asks the kernel to back the whole 2 MiB pages inside [p, p + size) with
// huge pages, for a large buffer that is about to be written for the first
// time: filling 100 MB of fresh memory otherwise takes 25 000 page faults,
// which cost more than the filling. Only advice: nothing changes where the
// system has no huge pages.
void adviseHugePages(void* p, std::size_t size);

} // namespace pellorin
