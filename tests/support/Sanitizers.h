#pragma once

// Whether this build runs under AddressSanitizer. It reserves terabytes of
// address space for its shadow and aborts where std::bad_alloc would be
// thrown, so an address-space limit proves nothing there.
#if defined(__SANITIZE_ADDRESS__)
#define PELLORIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLORIN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PELLORIN_ADDRESS_SANITIZER
#define PELLORIN_ADDRESS_SANITIZER 0
#endif

inline constexpr bool kAddressSanitizer = PELLORIN_ADDRESS_SANITIZER;

inline constexpr const char* kNoMemoryLimitUnderAsan =
    "AddressSanitizer build: it reserves its shadow memory and aborts instead of throwing "
    "std::bad_alloc, so out-of-memory cases run in the plain build only";
