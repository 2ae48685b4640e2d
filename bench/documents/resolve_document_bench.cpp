// How long one document request takes, decompression included: the entry document should
// resolve in well under 20 us. Run: build/<dir>/bench/documents/vornika_documents_bench
#include <benchmark/benchmark.h>

#include <string>

#include "documents/resolve_document.hpp"

namespace vornika {
namespace {

constexpr std::string_view kOrigin = "vornika://localhost";

// The largest script under /assets/, whatever hash its name carries.
std::string scriptPath(const ResourceBundle& bundle) {
    std::string path = "/missing-script.js";
    std::size_t largest = 0;
    for (const BundleEntry& entry : bundle.entries()) {
        if (entry.key.starts_with("/assets/") && entry.key.ends_with(".js") &&
            entry.compressed.size() > largest) {
            path = entry.key;
            largest = entry.compressed.size();
        }
    }
    return path;
}

void resolve(benchmark::State& state, const std::string& path) {
    const ResourceBundle bundle(interfaceDocuments());
    const std::string address = std::string(kOrigin) + path;
    std::size_t bytes = 0;
    for (auto _ : state) {
        Result<ServedDocument> served = resolveDocument(bundle, address, kOrigin);
        if (!served) {
            state.SkipWithError(served.error().message.c_str());
            return;
        }
        bytes = served->bytes.size();
        benchmark::DoNotOptimize(served);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetLabel(std::string(VORNIKA_BENCH_BUNDLE) + ", " + std::to_string(bytes) + " bytes");
}

void BM_ResolveEntryDocument(benchmark::State& state) { resolve(state, "/"); }
void BM_ResolveUnknownPathToEntryDocument(benchmark::State& state) { resolve(state, "/timer"); }
void BM_ResolveManifest(benchmark::State& state) { resolve(state, "/manifest.json"); }
void BM_ResolveIcon(benchmark::State& state) { resolve(state, "/icon.png"); }
void BM_ResolveScript(benchmark::State& state) {
    resolve(state, scriptPath(ResourceBundle(interfaceDocuments())));
}

void BM_RespondWithEntryDocument(benchmark::State& state) {
    const ResourceBundle bundle(interfaceDocuments());
    for (auto _ : state) {
        DocumentResponse response =
            respondToDocumentRequest(bundle, "vornika://localhost/", kOrigin);
        benchmark::DoNotOptimize(response);
    }
    state.SetLabel(VORNIKA_BENCH_BUNDLE);
}

BENCHMARK(BM_ResolveEntryDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveUnknownPathToEntryDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RespondWithEntryDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveManifest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveIcon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveScript)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornika

BENCHMARK_MAIN();
