#pragma once

#include <cstddef>

namespace relam {

// Asks the processor to start loading the `bytes` at `address` into the caches. A hint only: it
// changes no result. Hash tables much larger than the caches cost a wait for memory at every
// probe; loops that know their next probes ask for them early, so that the waits overlap.
inline void prefetch(const void* address, std::size_t bytes = 1) {
#if defined(__GNUC__) || defined(__clang__)
    const char* first = static_cast<const char*>(address);
    // A prefetch is no effect the language sees, so the compiler may delete a search whose
    // only use is the address to prefetch (it did, for a probe run walked ahead); the empty
    // statement uses the address and keeps the search.
    __asm__ volatile("" : : "r"(first));
    __builtin_prefetch(first);
    // A row may straddle two cache lines.
    if (bytes > 1) __builtin_prefetch(first + bytes - 1);
#else
    (void)address;
    (void)bytes;
#endif
}

}  // namespace relam
