#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "relam/expression/program.h"

namespace {

// A program in the textbook notation of about `bytes` bytes: statements that use every part
// of the notation (unary operators with bare, subscripted and bracketed parameters, infix
// operators of each level, conditions with symbols and words, comments), one a line.
std::string manyStatements(std::size_t bytes) {
    static const char* const kStatements[] = {
        "X := π name, city (σ city = 'Paris' ∧ sid ≠ 2 (S ⋈ SP));",
        "Y ← ρ T(a, b, c) (S) ∪ ρ a <- sid, b <- name, c <- city S -- all of them",
        "Z = γ city; count(*) -> n (σ_{S.sid >= 1 or not (S.name = 'O''Brien')} S);",
        "W :- τ name desc (π[name](S) − π name σ sid > 1 S) /* sorted */;",
        "V = (S × P) ⋈_{S.sid < P.pid} SP ÷ π pid P ∩ SP natural join P;",
    };
    std::string text;
    text.reserve(bytes + 128);
    for (std::size_t k = 0; text.size() < bytes; ++k) {
        text += kStatements[k % (sizeof kStatements / sizeof *kStatements)];
        text += '\n';
    }
    return text + "π name S";
}

// One expression of about `bytes` bytes: a left-associated chain of infix operators.
std::string longChain(std::size_t bytes) {
    std::string text = "S";
    text.reserve(bytes + 32);
    static const char* const kLinks[] = {" ⋈ SP", " ∪ S", " − π sid, name, city S", " ∩ S"};
    for (std::size_t k = 0; text.size() < bytes; ++k)
        text += kLinks[k % (sizeof kLinks / sizeof *kLinks)];
    return text;
}

// Parsing only: no table is looked up. The time per byte should stay flat as the program
// grows from 64 KiB to 1 MiB (Google Benchmark fits the complexity it sees).
void BM_ParseTextbookStatements(benchmark::State& state) {
    const std::string program = manyStatements(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(relam::parseProgram(program).statements.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(program.size()));
    state.SetComplexityN(static_cast<std::int64_t>(program.size()));
}
BENCHMARK(BM_ParseTextbookStatements)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ParseTextbookChain(benchmark::State& state) {
    const std::string program = longChain(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(relam::parseProgram(program).statements.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(program.size()));
    state.SetComplexityN(static_cast<std::int64_t>(program.size()));
}
BENCHMARK(BM_ParseTextbookChain)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
