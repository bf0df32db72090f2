#include "relam/model/largeblocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Held {
    unsigned char* bytes;
    std::size_t size;
    unsigned char mark;
};

// Fills the first, a middle and the last bytes of a block with its mark, so that two blocks
// given overlapping memory overwrite each other's marks.
void stamp(const Held& block) {
    block.bytes[0] = block.mark;
    block.bytes[block.size / 2] = block.mark;
    block.bytes[block.size - 1] = block.mark;
}

bool intact(const Held& block) {
    return block.bytes[0] == block.mark && block.bytes[block.size / 2] == block.mark &&
           block.bytes[block.size - 1] == block.mark;
}

// Blocks of every size class (small ones from the C++ allocator, pooled ones, ones larger than
// a whole mapping), taken and returned in a random order, never share a byte, and memory
// returned is taken again without harm to the blocks still held.
TEST(LargeBlocksTest, BlocksTakenAndReturnedInAnyOrderNeverOverlap) {
    const std::size_t sizes[] = {1,       4096,           (1 << 17) - 1, 1 << 17,  (1 << 17) + 1,
                                 3 << 20, (2 << 20) + 12, 5 << 20,       40 << 20, 200000};
    std::mt19937 random(7);
    std::vector<Held> held;
    unsigned char next_mark = 1;
    for (int step = 0; step < 400; ++step) {
        if (!held.empty() && random() % 3 == 0) {
            std::size_t victim = random() % held.size();
            ASSERT_TRUE(intact(held[victim])) << "step " << step << ", " << held[victim].size;
            relam::freeLargeBlock(held[victim].bytes, held[victim].size);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(victim));
            continue;
        }
        std::size_t size = sizes[random() % (sizeof sizes / sizeof sizes[0])];
        auto* bytes = static_cast<unsigned char*>(relam::allocateLargeBlock(size));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u);
        held.push_back(Held{bytes, size, next_mark});
        next_mark = static_cast<unsigned char>(next_mark % 250 + 1);
        stamp(held.back());
        for (const Held& other : held) {
            if (&other == &held.back()) continue;
            bool apart = other.bytes + other.size <= bytes || bytes + size <= other.bytes;
            ASSERT_TRUE(apart) << "step " << step << ": " << size << " over " << other.size;
        }
    }
    for (const Held& block : held) {
        EXPECT_TRUE(intact(block)) << block.size;
        relam::freeLargeBlock(block.bytes, block.size);
    }
    // With every block returned the pool starts afresh, and works as before.
    auto* again = static_cast<unsigned char*>(relam::allocateLargeBlock(3 << 20));
    std::memset(again, 1, 3 << 20);
    relam::freeLargeBlock(again, 3 << 20);
}

// A zeroed block is all zeros whether its memory is fresh from the system, was used and given
// back, or is partly each (a block larger than the memory given back, which then takes fresh
// memory beyond it); blocks of every size class, taken while others are held, so that the pool
// does not start afresh between them.
TEST(LargeBlocksTest, ZeroedBlocksAreZeroOverUsedAndFreshMemoryAlike) {
    const std::size_t held = 1 << 20;
    void* keep = relam::allocateLargeBlock(held);
    const std::size_t sizes[] = {100, (1 << 17) - 1, 1 << 17, 3 << 20, 5 << 20, 200000};
    for (std::size_t size : sizes) {
        for (int round = 0; round < 3; ++round) {
            // Round 0 may take fresh memory; later rounds take back what the round before
            // dirtied, and then some more.
            std::size_t bytes = size + static_cast<std::size_t>(round) * 4096;
            auto* block = static_cast<unsigned char*>(relam::allocateZeroedLargeBlock(bytes));
            std::size_t nonzero = 0;
            for (std::size_t i = 0; i < bytes; ++i) nonzero += block[i] != 0;
            EXPECT_EQ(nonzero, 0u) << size << " round " << round;
            std::memset(block, 0xa5, bytes);
            relam::freeLargeBlock(block, bytes);
        }
    }
    // An array over such blocks starts with every value zero, also over memory an array before
    // it wrote.
    for (int round = 0; round < 2; ++round) {
        relam::ZeroedArray<std::uint64_t> values(100000);
        ASSERT_EQ(values.size(), 100000u);
        std::size_t nonzero = 0;
        for (std::uint64_t v : values) nonzero += v != 0;
        EXPECT_EQ(nonzero, 0u) << "round " << round;
        for (std::uint64_t& v : values) v = ~std::uint64_t{0};
    }
    relam::freeLargeBlock(keep, held);
}

}  // namespace
