#include "memorytuning.h"

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__linux__) && defined(__GLIBC__)
#include <unistd.h>
#define RELAM_CAN_TUNE 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#undef RELAM_CAN_TUNE
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef RELAM_CAN_TUNE
#endif
#endif

#ifdef RELAM_CAN_TUNE
namespace {

// Huge pages for the heap; large blocks from the heap rather than from fresh mappings; the
// heap grows in 32 MiB steps.
constexpr const char* kTunables =
    "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:glibc.malloc.top_pad=33554432";
constexpr const char* kDone = "RELAM_NO_TUNING";

}  // namespace
#endif

void tuneMemory(char** argv) {
#ifdef RELAM_CAN_TUNE
    if (std::getenv(kDone) != nullptr) return;
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload != nullptr && std::strstr(preload, "vgpreload") != nullptr) return;  // valgrind
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables != nullptr && std::strstr(tunables, "glibc.malloc.") != nullptr) return;

    std::string wanted = tunables != nullptr && *tunables != '\0'
                             ? std::string(tunables) + ":" + kTunables
                             : std::string(kTunables);
    if (setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) return;
    if (setenv(kDone, "1", 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Still here: the restart failed. Run as we are, and leave the environment as it was.
    if (tunables != nullptr) {
        setenv("GLIBC_TUNABLES", tunables, 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
    unsetenv(kDone);
#else
    (void)argv;
#endif
}
