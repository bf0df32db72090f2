#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "relam/model/attributes.h"
#include "relam/model/data.h"
#include "relam/model/table.h"

namespace {

// Rows like the benchmark's set workloads: a number, a short word and a distinct key, laid out
// row after row as a table stores them.
std::vector<relam::Data> makeRows(int count, std::uint64_t seed) {
    std::vector<relam::Data> cells;
    cells.reserve(static_cast<std::size_t>(count) * 3);
    std::uint64_t state = seed;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    };
    for (int i = 0; i < count; ++i) {
        cells.emplace_back(std::to_string(next() % 100000000));
        std::string word(1 + next() % 8, 'a');
        for (char& c : word) c = static_cast<char>('a' + next() % 26);
        cells.emplace_back(std::move(word));
        cells.emplace_back(std::to_string(seed * 100000000 + static_cast<std::uint64_t>(i)));
    }
    return cells;
}

relam::Attributes setSchema() {
    return relam::Attributes(
        std::vector<relam::Attribute>{{"int", "a"}, {"string", "b"}, {"int", "c"}});
}

// Filling a table with distinct rows: the cost of reading a table or building a union's left
// side.
void BM_InsertDistinctRows(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<relam::Data> cells = makeRows(count, 1);
    for (auto _ : state) {
        relam::Table t("R", setSchema());
        for (int i = 0; i < count; ++i) t.addRow(cells.data() + static_cast<std::size_t>(i) * 3);
        benchmark::DoNotOptimize(t.getRowNumber());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InsertDistinctRows)->Arg(1 << 14)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

// Offering every row twice: the second offer is a lookup that finds its row, as for the rows
// that a union's right side shares with its left.
void BM_InsertRepeatedRows(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<relam::Data> cells = makeRows(count, 2);
    for (auto _ : state) {
        relam::Table t("R", setSchema());
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < count; ++i)
                t.addRow(cells.data() + static_cast<std::size_t>(i) * 3);
        }
        benchmark::DoNotOptimize(t.getRowNumber());
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_InsertRepeatedRows)->Arg(1 << 14)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

// Membership tests against a filled table, half of them hits: the probe side of a difference
// or an intersection.
void BM_ContainsRow(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<relam::Data> stored = makeRows(count, 3);
    const std::vector<relam::Data> absent = makeRows(count, 4);
    relam::Table t("R", setSchema());
    for (int i = 0; i < count; ++i) t.addRow(stored.data() + static_cast<std::size_t>(i) * 3);
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < count; ++i) {
            const std::vector<relam::Data>& probe = (i % 2 == 0) ? stored : absent;
            found += t.containsRow(probe.data() + static_cast<std::size_t>(i) * 3) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ContainsRow)->Arg(1 << 14)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

// A copy of a table followed by one new row: the copy shares the rows and the change gives it
// rows of its own, as when a union starts from a copy of its left operand.
void BM_CopyThenChange(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<relam::Data> cells = makeRows(count + 1, 5);
    relam::Table t("R", setSchema());
    for (int i = 0; i < count; ++i) t.addRow(cells.data() + static_cast<std::size_t>(i) * 3);
    for (auto _ : state) {
        relam::Table copy = t;
        copy.addRow(cells.data() + static_cast<std::size_t>(count) * 3);
        benchmark::DoNotOptimize(copy.getRowNumber());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CopyThenChange)->Arg(1 << 14)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

}  // namespace
