#include "relam/model/keyedhash.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#if defined(__linux__) && defined(__has_include)
#if __has_include(<sys/random.h>)
#include <sys/random.h>
#define RELAM_HAS_GETRANDOM 1
#endif
#endif

namespace relam {

namespace {

// Fills `size` bytes at `buffer` from the operating system; false when it gives none.
bool systemRandom(void* buffer, std::size_t size) {
#ifdef RELAM_HAS_GETRANDOM
    // Without waiting: a pool not yet ready early in boot leaves the work to /dev/urandom,
    // which never blocks.
    if (getrandom(buffer, size, GRND_NONBLOCK) == static_cast<ssize_t>(size)) return true;
#endif
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char* at = static_cast<char*>(buffer);
    std::size_t left = size;
    while (left > 0) {
        ssize_t got = read(fd, at, left);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        at += got;
        left -= static_cast<std::size_t>(got);
    }
    close(fd);
    return left == 0;
}

// splitmix64's step: spreads each input bit over the whole word.
std::uint64_t spread(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The key for a system that gives no randomness (no getrandom, no readable /dev/urandom: a
// bare container, say). Far weaker than a drawn key, but still unknown before the run: the
// clocks to the nanosecond, the process id, and where the system placed the stack, the heap
// and the code.
HashKey mixedKey() {
    std::uint64_t h = 0;
    auto add = [&h](std::uint64_t x) { h = spread(h ^ x); };
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    add(static_cast<std::uint64_t>(now.tv_sec));
    add(static_cast<std::uint64_t>(now.tv_nsec));
    clock_gettime(CLOCK_MONOTONIC, &now);
    add(static_cast<std::uint64_t>(now.tv_nsec));
    add(static_cast<std::uint64_t>(getpid()));
    int local = 0;
    add(reinterpret_cast<std::uintptr_t>(&local));
    add(reinterpret_cast<std::uintptr_t>(&mixedKey));
    add(reinterpret_cast<std::uintptr_t>(&errno));
    HashKey key;
    key.k0 = h;
    add(0);
    key.k1 = h;
    return key;
}

}  // namespace

HashKey drawHashKey() {
    HashKey key{};
    if (systemRandom(&key, sizeof key)) return key;
    return mixedKey();
}

}  // namespace relam
