// Any bytes as a document's compressed stream: the decoder gives the whole document or nothing,
// agreeing with the Brotli library driven another way (one byte at a time), and a table entry
// holding such a stream answers exactly what the decoder does.

#include <brotli/decode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "documents/brotli_decode.hpp"
#include "documents/resource_bundle.hpp"
#include "fuzz/fuzz_checks.hpp"

namespace {

using namespace vornika;
using fuzzing::require;

// The compiled-in streams come from our own build and are a few hundred kilobytes at most;
// streams that would expand beyond this are a memory test, not a decoding one, and are skipped.
constexpr std::size_t kOutputBudget = 64 * 1024 * 1024;

struct Reference {
    bool overBudget = false;
    std::optional<std::vector<std::uint8_t>> bytes;
};

Reference referenceDecode(std::span<const std::uint8_t> compressed) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    for (;;) {
        std::size_t availableIn = at < compressed.size() ? 1 : 0;
        const std::uint8_t* nextIn = compressed.data() + at;
        std::size_t availableOut = 0;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &availableIn, &nextIn, &availableOut, nullptr, nullptr);
        at = static_cast<std::size_t>(nextIn - compressed.data());
        std::size_t taken = 0;
        const std::uint8_t* produced = BrotliDecoderTakeOutput(decoder.get(), &taken);
        out.insert(out.end(), produced, produced + taken);
        if (out.size() > kOutputBudget) return {true, std::nullopt};
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            if (at != compressed.size() || BrotliDecoderHasMoreOutput(decoder.get())) return {};
            return {false, std::move(out)};
        }
        if (result == BROTLI_DECODER_RESULT_ERROR) return {};
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && at == compressed.size()) return {};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> compressed(data, size);
    const Reference expected = referenceDecode(compressed);
    if (expected.overBudget) return 0;

    const auto decoded = decompressBrotli(compressed);
    require(decoded == expected.bytes, "the decoder agrees with the reference decoding");

    const std::array entries{BundleEntry{"/assets/app.js", compressed}};
    const ResourceBundle bundle(entries);
    require(bundle.get("assets//app.js") == decoded, "a table entry answers what its stream holds");
    require(!bundle.get("/assets/App.js"), "keys are compared exactly");
    return 0;
}
