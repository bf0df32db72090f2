#include "relam/operators/keyorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace relam {
namespace {

using Columns = std::vector<KeyBuffer<std::uint64_t>>;

// The order by a plain stable sort.
KeyBuffer<std::uint32_t> plainOrder(const Columns& columns, std::uint32_t count) {
    KeyBuffer<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) {
        for (const KeyBuffer<std::uint64_t>& column : columns) {
            if (column[i] != column[j]) return column[i] < column[j];
        }
        return false;
    });
    return order;
}

// Columns of every range the packing meets: constant ones, a few values far apart (so that
// single bytes are constant), small ranges that share a word, and whole 64-bit ones, whose
// ends sit next to 0 and to the largest key.
TEST(OrderByKeys, AgreesWithAPlainStableSort) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937_64 random(seed);
        std::uint32_t count = static_cast<std::uint32_t>(random() % (seed % 25 == 0 ? 5000 : 40));
        Columns columns(1 + random() % 5);
        for (KeyBuffer<std::uint64_t>& column : columns) {
            unsigned kind = static_cast<unsigned>(random() % 5);
            std::uint64_t base = random();
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint64_t key = base;
                if (kind == 1) key = base + (random() % 3) * (std::uint64_t{1} << 40);
                if (kind == 2) key = random() % 5;
                if (kind == 3) key = random() >> (random() % 64);
                if (kind == 4) key = random() % 2 == 0 ? ~(random() % 4) : random() % 4;
                column.push_back(key);
            }
        }
        KeyBuffer<std::uint32_t> expected = plainOrder(columns, count);
        EXPECT_EQ(orderByKeys(columns, count), expected) << "seed " << seed;
    }
}

}  // namespace
}  // namespace relam
