#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A broken property: says which, shows the input's size, and aborts, so that
// libFuzzer keeps the input as a crash and the run fails.
inline void check(bool holds, const char* property, std::string_view input)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s (input of %zu bytes)\n", property, input.size());
    std::abort();
}
