// Any bytes read as UTF-8 the way pages are served, and any path and bytes typed for serving.
// Repair gives valid UTF-8, leaves valid text alone and matches a reference that replaces each
// maximal invalid subpart by one U+FFFD; content types always come from the known list.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/content_type.hpp"
#include "documents/utf8_repair.hpp"
#include "fuzz/fuzz_checks.hpp"

namespace {

using namespace vornika;
using fuzzing::isKnownType;
using fuzzing::isValidUtf8;
using fuzzing::require;

// The longest prefix of `rest` (up to four bytes) that some valid sequence starts with; a valid
// sequence itself when that prefix is complete.
std::size_t maximalSubpart(std::string_view rest) {
    std::size_t best = 0;
    for (std::size_t k = 1; k <= std::min<std::size_t>(4, rest.size()); ++k) {
        const std::string_view prefix = rest.substr(0, k);
        // A prefix of a valid sequence completes to one with some continuation bytes.
        for (const std::string_view tail :
             {"", "\x80", "\x80\x80", "\x80\x80\x80", "\xBF", "\xBF\xBF", "\xBF\xBF\xBF",
              "\x90\x80\x80", "\xA0\x80", "\x8F\x80\x80", "\x9F\x80"}) {
            const std::string whole = std::string(prefix) + std::string(tail);
            const auto lead = static_cast<unsigned char>(whole[0]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (whole.size() == length && isValidUtf8(whole)) {
                best = k;
                break;
            }
        }
        if (best != k) break;
    }
    return best;
}

std::string referenceRepair(std::string_view bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t part = maximalSubpart(bytes.substr(at));
        const std::string_view piece = bytes.substr(at, std::max<std::size_t>(part, 1));
        out += isValidUtf8(piece) && part > 0 ? std::string(piece) : "\xEF\xBF\xBD";
        at += piece.size();
    }
    return out;
}

bool endsWithSvg(std::string_view path) {
    if (path.size() < 4) return false;
    std::string tail(path.substr(path.size() - 4));
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".svg";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string repaired = repairUtf8(bytes);
    require(isValidUtf8(repaired), "repair gives valid UTF-8");
    require(!isValidUtf8(bytes) || repaired == bytes, "valid text is left alone");
    require(repaired == referenceRepair(bytes), "one U+FFFD per maximal invalid subpart");

    FuzzedDataProvider input(data, size);
    const std::string path = input.ConsumeRandomLengthString(64);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const std::span<const std::uint8_t> body(reinterpret_cast<const std::uint8_t*>(rest.data()),
                                             rest.size());
    const std::string_view type = contentTypeFor(path, body);
    require(isKnownType(type), "the content type is a known one");
    require(!endsWithSvg(path) || type == "image/svg+xml", "an .svg path is SVG");
    const auto sniffed = sniffContentType(body);
    require(sniffed != "text/plain", "the bytes never prove plain text");
    require(isKnownType(contentTypeForExtension(path)), "the extension gives a known type");
    return 0;
}
