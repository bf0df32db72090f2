#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "relam/files/textcursor.h"
#include "relam/files/textformat.h"
#include "relam/model/data.h"
#include "relam/model/database.h"
#include "relam/model/table.h"

namespace {

// An input like the benchmark's set workloads: rows of a number, a short word and a larger
// number.
std::string makeInput(int rows) {
    std::string text = "union(R,S)\n\nR(a int, b string, c int)\n";
    std::uint64_t state = 1;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    };
    for (int i = 0; i < rows; ++i) {
        text += std::to_string(next() % 100000000);
        text.push_back(',');
        for (std::uint64_t length = 1 + next() % 8; length > 0; --length)
            text.push_back(static_cast<char>('a' + next() % 26));
        text.push_back(',');
        text += std::to_string(next() % 100000000);
        text.push_back('\n');
    }
    return text;
}

// A stream buffer that drops what it is given, so that only the formatting is measured.
class Discard : public std::streambuf {
  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// Reading an input block by block while copying it: the load of every two-argument run.
void BM_ReadInputInBlocks(benchmark::State& state) {
    const std::string input = makeInput(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(input);
        Discard discard;
        std::ostream copy(&discard);
        relam::TextCursor cursor(in, copy);
        relam::Database db;
        benchmark::DoNotOptimize(relam::readInput(cursor, db));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_ReadInputInBlocks)->Arg(1 << 10)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

// Splitting row lines into values, the innermost step of a load.
void BM_ReadRow(benchmark::State& state) {
    const std::string input = makeInput(1 << 14);
    std::vector<std::string_view> lines;
    std::string_view rest(input);
    for (int skip = 0; skip < 3; ++skip) rest.remove_prefix(rest.find('\n') + 1);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    std::vector<relam::Data> row;
    for (auto _ : state) {
        for (std::string_view line : lines) {
            relam::readRow(line, row);
            benchmark::DoNotOptimize(row.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_ReadRow);

// Writing a table as the result file holds it.
void BM_WriteTable(benchmark::State& state) {
    relam::Database db;
    const std::string input = makeInput(static_cast<int>(state.range(0)));
    relam::TextCursor cursor(input);
    relam::readInput(cursor, db);
    const relam::Table& table = db.getTableNamed("R");
    Discard discard;
    std::ostream out(&discard);
    for (auto _ : state) relam::writeTable(out, table);
    state.SetItemsProcessed(state.iterations() * table.getRowNumber());
}
BENCHMARK(BM_WriteTable)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

}  // namespace
