#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "relam/model/data.h"
#include "relam/model/rowhash.h"

namespace {

// Rows like the benchmark's set workloads: a number, a short word and a distinct key; with
// `longWords`, words of 9 to 40 letters, too long to be held in a value.
std::vector<relam::Data> makeRows(int count, bool longWords) {
    std::vector<relam::Data> cells;
    std::uint64_t state = 7;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    };
    for (int i = 0; i < count; ++i) {
        cells.emplace_back(std::to_string(next() % 100000000));
        std::string word(longWords ? 9 + next() % 32 : 1 + next() % 8, 'a');
        for (char& c : word) c = static_cast<char>('a' + next() % 26);
        cells.emplace_back(std::move(word));
        cells.emplace_back(std::to_string(i));
    }
    return cells;
}

// The hash an index gives a row of three values: the fast seeded hash (first Arg 0) or the
// keyed one (1), which indexes turn to only for crafted rows; the word short (second Arg 0) or
// longer than a value holds (1).
void BM_HashRow(benchmark::State& state) {
    const int count = 1 << 16;
    const std::vector<relam::Data> cells = makeRows(count, state.range(1) == 1);
    const bool keyed = state.range(0) == 1;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int i = 0; i < count; ++i) {
            const relam::Data* row = cells.data() + static_cast<std::size_t>(i) * 3;
            auto valueAt = [row](int c) -> const relam::Data& { return row[c]; };
            sum += keyed ? relam::hashRow(3, valueAt) : relam::fastHashRow(3, valueAt);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(std::string(keyed ? "keyed" : "fast") +
                   (state.range(1) == 1 ? ", long words" : ", short words"));
}
BENCHMARK(BM_HashRow)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

}  // namespace
