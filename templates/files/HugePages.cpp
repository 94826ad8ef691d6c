/*
 * Rounds the buffer's start up and its end down to 2 MiB boundaries and advises only the whole
 * pages between. It does nothing where MADV_HUGEPAGE is undefined.
 */
#include "files/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace pellorin {

void adviseHugePages(void* p, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (start + size) & ~(kHuge - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)size;
#endif
}

} // namespace pellorin
