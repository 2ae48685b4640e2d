/*
 * Feeds the input to a streaming decoder and collects the output through a fixed stack buffer, so
 * the decompressed size need not be known beforehand. The decoder moves `nextIn` forward itself,
 * and comparing it with `end` tells a complete stream from a truncated one or one with trailing
 * bytes.
 */
#include "documents/brotli_decode.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace vornika {
namespace {

constexpr std::size_t kWorkingBufferSize = 4096;

// Frees the C library's state on every way out, including when growing `out` throws.
struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decompressBrotli(
    std::span<const std::uint8_t> compressed) {
    const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    // The documents are mostly text that compresses two- to threefold, so starting at the
    // compressed size saves the first few regrowths without overshooting small documents.
    std::vector<std::uint8_t> out;
    out.reserve(compressed.size());

    std::array<std::uint8_t, kWorkingBufferSize> chunk;
    const std::uint8_t* nextIn = compressed.data();
    const std::uint8_t* const end = nextIn + compressed.size();
    for (;;) {
        // Recomputed each round because the decoder may leave input unread. With 10000 bytes,
        // fully read each time, the rounds offer 4096, 4096 and 1808.
        std::size_t availableIn =
            std::min(static_cast<std::size_t>(end - nextIn), kWorkingBufferSize);
        std::uint8_t* nextOut = chunk.data();
        std::size_t availableOut = chunk.size();
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
        // Has to come before the result is judged: the call that reports success can also have
        // written the last bytes.
        out.insert(out.end(), chunk.data(), nextOut);
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (nextIn != end) return std::nullopt;  // stray bytes after the stream
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                // Empty input ends here too, in the first round.
                if (nextIn == end) return std::nullopt;  // truncated
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                break;
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
    }
}

}  // namespace vornika
