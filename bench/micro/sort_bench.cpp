#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "relam/model/attributes.h"
#include "relam/model/data.h"
#include "relam/model/table.h"
#include "relam/operators/keyorder.h"
#include "relam/operators/tableaction.h"

namespace {

std::uint64_t nextRandom(std::uint64_t& state) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
}

// A table like the benchmark's sort workload: a distinct 8-digit key, a group key and a number
// of 1 to 8 digits; with `texts`, the number is a word instead.
relam::Table makeTable(int count, bool texts) {
    relam::Table t("R", relam::Attributes(std::vector<relam::Attribute>{
                            {"int", "id"}, {"int", "g"}, {texts ? "string" : "int", "v"}}));
    std::uint64_t state = 1;
    std::vector<relam::Data> row(3);
    for (int i = 0; i < count; ++i) {
        row[0] = relam::Data(std::to_string(10000000 + (nextRandom(state) % 80000000)));
        row[1] = relam::Data(std::to_string(nextRandom(state) % (count / 10 + 1)));
        std::string v;
        if (texts) {
            v.assign(1 + nextRandom(state) % 12, 'a');
            for (char& c : v) c = static_cast<char>('a' + nextRandom(state) % 26);
        } else {
            v = std::to_string(nextRandom(state) %
                               (std::uint64_t{1} << (1 + nextRandom(state) % 27)));
        }
        row[2] = relam::Data(v);
        t.addRow(row.data());
    }
    return t;
}

// The whole operator as the workload runs it: keys read, rows ordered, the result filled.
void BM_SortNumbers(benchmark::State& state) {
    const relam::Table t = makeTable(static_cast<int>(state.range(0)), false);
    for (auto _ : state) benchmark::DoNotOptimize(relam::sort(t, "v desc, id", true));
    state.SetItemsProcessed(state.iterations() * t.getRowNumber());
}
BENCHMARK(BM_SortNumbers)->Arg(1 << 14)->Arg(200000)->Unit(benchmark::kMillisecond);

// Texts, ranked through their first eight bytes.
void BM_SortTexts(benchmark::State& state) {
    const relam::Table t = makeTable(static_cast<int>(state.range(0)), true);
    for (auto _ : state) benchmark::DoNotOptimize(relam::sort(t, "v, g desc", true));
    state.SetItemsProcessed(state.iterations() * t.getRowNumber());
}
BENCHMARK(BM_SortTexts)->Arg(1 << 14)->Arg(200000)->Unit(benchmark::kMillisecond);

// The radix sort alone, on two columns of keys packed into one word.
void BM_OrderByKeys(benchmark::State& state) {
    const std::uint32_t count = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t seed = 1;
    std::vector<relam::KeyBuffer<std::uint64_t>> columns(2);
    for (std::uint32_t i = 0; i < count; ++i) {
        columns[0].push_back(nextRandom(seed) % 100000000);
        columns[1].push_back(nextRandom(seed) % 67108864);
    }
    for (auto _ : state) benchmark::DoNotOptimize(relam::orderByKeys(columns, count));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OrderByKeys)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
