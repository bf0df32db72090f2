#include "relam/model/largeblocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <vector>

namespace relam {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;
// Blocks below this size come from the C++ allocator, whose heap reuses them well.
constexpr std::size_t kPooled = std::size_t{1} << 17;
// Mappings are made at least this large, so that blocks that follow one another share huge
// pages and few mappings are made.
constexpr std::size_t kRegion = std::size_t{32} << 20;

std::size_t pageRounded(std::size_t bytes) {
    return (bytes + kPage - 1) & ~(kPage - 1);
}

// An anonymous mapping of `length` bytes starting on a huge page, marked for transparent huge
// pages; one huge page more is mapped and the ends beyond the aligned part are given back.
// Where the system refuses that much (a tight memory limit), the mapping is unaligned; null
// when it refuses the mapping itself.
void* mapRegion(std::size_t length) {
    void* block = nullptr;
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw != MAP_FAILED) {
        auto begin = reinterpret_cast<std::uintptr_t>(raw);
        std::uintptr_t aligned = (begin + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > begin) munmap(raw, aligned - begin);
        std::uintptr_t end = begin + length + kHugePage;
        if (end > aligned + length) {
            munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
        }
        block = reinterpret_cast<void*>(aligned);
    } else {
        raw = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) return nullptr;
        block = raw;
    }
#ifdef MADV_HUGEPAGE
    // A hint: a system without transparent huge pages refuses it, and the memory stays as it
    // is.
    madvise(block, length, MADV_HUGEPAGE);
#endif
    return block;
}

// Large blocks carved from a few large mappings. A freed block is kept for the next one
// instead of being given back to the system, since memory given back and taken again costs
// its page faults again; when no block is in use any more, the mappings are given back, so a
// process that runs many inputs one after another does not keep its largest run's memory.
//
// Invariants: `spans` holds the free parts of the mappings, by address, none adjacent to
// another; `inUse` counts the blocks given out and not yet returned; the bytes of a region from
// its `fresh` address on were never given out, so they still hold the zeros the system mapped. Not
// thread-safe: the whole system runs on one thread.
class Pool {
  public:
    // A block of `length` bytes; all zero when `zeroed`, which costs writing zeros only over
    // the part that was given out before.
    void* take(std::size_t length, bool zeroed) {
        auto best = spans.end();
        for (auto span = spans.begin(); span != spans.end(); ++span) {
            if (span->second >= length && (best == spans.end() || span->second < best->second)) {
                best = span;
            }
        }
        if (best == spans.end()) best = addRegion(length);
        std::uintptr_t at = best->first;
        // The rest of the span keeps its node, so that taking a block allocates nothing.
        auto node = spans.extract(best);
        if (node.mapped() > length) {
            node.key() = at + length;
            node.mapped() -= length;
            spans.insert(std::move(node));
        }
        ++inUse;
        for (Region& region : regions) {
            auto begin = reinterpret_cast<std::uintptr_t>(region.begin);
            if (at < begin || at >= begin + region.size) continue;
            std::uintptr_t used = std::min(at + length, region.fresh);
            if (zeroed && used > at) std::memset(reinterpret_cast<void*>(at), 0, used - at);
            region.fresh = std::max(region.fresh, at + length);
            break;
        }
        return reinterpret_cast<void*>(at);
    }

    void give(void* block, std::size_t length) noexcept {
        auto at = reinterpret_cast<std::uintptr_t>(block);
        auto next = spans.lower_bound(at);
        bool joinsNext = next != spans.end() && next->first == at + length;
        auto previous = next == spans.begin() ? spans.end() : std::prev(next);
        bool joinsPrevious = previous != spans.end() && previous->first + previous->second == at;
        if (joinsPrevious) {
            previous->second += length;
            if (joinsNext) {
                previous->second += next->second;
                spans.erase(next);
            }
        } else if (joinsNext) {
            auto node = spans.extract(next);
            node.key() = at;
            node.mapped() += length;
            spans.insert(std::move(node));
        } else {
            try {
                spans.emplace(at, length);
            } catch (const std::bad_alloc&) {
                // No memory to note the span in: give the pages back to the system instead.
                munmap(block, length);
            }
        }
        if (--inUse == 0) releaseRegions();
    }

  private:
    std::map<std::uintptr_t, std::size_t>::iterator addRegion(std::size_t length) {
        std::size_t size = length > kRegion ? pageRounded(length) : kRegion;
        void* region = mapRegion(size);
        if (region == nullptr && size > length) {
            size = length;
            region = mapRegion(size);
        }
        if (region == nullptr) throw std::bad_alloc();
        regions.push_back(Region{region, size, reinterpret_cast<std::uintptr_t>(region)});
        try {
            return spans.emplace(reinterpret_cast<std::uintptr_t>(region), size).first;
        } catch (...) {
            munmap(region, size);
            regions.pop_back();
            throw;
        }
    }

    void releaseRegions() {
        for (const Region& region : regions) munmap(region.begin, region.size);
        regions.clear();
        spans.clear();
    }

    std::map<std::uintptr_t, std::size_t> spans;
    struct Region {
        void* begin;
        std::size_t size;
        std::uintptr_t fresh;  // where the bytes never given out start
    };
    std::vector<Region> regions;
    std::size_t inUse = 0;
};

// Never destroyed, so that blocks held by objects in static storage may outlive every other
// static.
Pool& pool() {
    static Pool* instance = new Pool();
    return *instance;
}

}  // namespace

void* allocateLargeBlock(std::size_t bytes) {
    if (bytes < kPooled) return ::operator new(bytes);
    return pool().take(pageRounded(bytes), false);
}

void* allocateZeroedLargeBlock(std::size_t bytes) {
    if (bytes < kPooled) {
        void* block = ::operator new(bytes);
        std::memset(block, 0, bytes);
        return block;
    }
    return pool().take(pageRounded(bytes), true);
}

void freeLargeBlock(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kPooled) {
        ::operator delete(block);
        return;
    }
    pool().give(block, pageRounded(bytes));
}

}  // namespace relam
