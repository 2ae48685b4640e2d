// One get_system_memory call as the request channel makes it, the fresh reading included.
#include <benchmark/benchmark.h>

#include "src/commands/command_handler.hpp"

namespace {

void BM_GetSystemMemory(benchmark::State& state) {
    const nlohmann::json args = nlohmann::json::object();
    for (auto _ : state) {
        auto answer = vornika::handleCommand("get_system_memory", args);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_GetSystemMemory)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
