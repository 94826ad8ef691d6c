// Linked into the fault campaign's driver only: every number that
// std::random_device gives there is the same, so that the temporary file's
// name is known before the save and a link can be planted at it. The
// definition in the executable takes the place of the C++ library's.

#include <random>

unsigned int std::random_device::_M_getval()
{
    return 20261212;
}
