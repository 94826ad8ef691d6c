#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

// Ends a case that needs root's powers (giving a file to another owner,
// becoming another user) as skipped, saying which, when the tests run as an
// ordinary user.
#define SKIP_UNLESS_ROOT(why)                                                                                          \
    do {                                                                                                               \
        if (::geteuid() != 0)                                                                                          \
            GTEST_SKIP() << "needs root: " << (why);                                                                   \
    } while (0)
