#include "tools/document_bundle/brotli_encode.hpp"

#include <brotli/encode.h>

#include <memory>

namespace vornika::tools {
namespace {

struct EncoderDeleter {
    void operator()(BrotliEncoderState* state) const { BrotliEncoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> compressBrotli(std::span<const std::uint8_t> bytes) {
    const std::unique_ptr<BrotliEncoderState, EncoderDeleter> encoder(
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
    if (!encoder ||
        !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, kBundleQuality) ||
        !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, kBundleWindowBits)) {
        return std::nullopt;
    }

    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
    std::size_t availableIn = bytes.size();
    const std::uint8_t* nextIn = bytes.data();
    std::size_t availableOut = out.size();
    std::uint8_t* nextOut = out.data();
    // The buffer holds the worst case, so one finishing call completes the stream.
    if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &availableIn, &nextIn,
                                     &availableOut, &nextOut, nullptr) ||
        !BrotliEncoderIsFinished(encoder.get())) {
        return std::nullopt;
    }
    out.resize(out.size() - availableOut);
    return out;
}

}  // namespace vornika::tools
