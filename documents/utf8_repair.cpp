#include "documents/utf8_repair.hpp"

#include <cstdint>

namespace vornika {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Lead {
    std::size_t length;           // whole sequence, lead byte included
    std::uint8_t secondLow = 0;   // the second byte's range narrows against overlongs,
    std::uint8_t secondHigh = 0;  // surrogates and code points above U+10FFFF
};

// Length and second-byte range of the sequence a byte starts; length 0 for no sequence.
constexpr Lead leadOf(std::uint8_t byte) {
    if (byte < 0x80) return {1};
    if (byte < 0xC2) return {0};
    if (byte < 0xE0) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte < 0xF0) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte < 0xF4) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0};
}

struct Sequence {
    std::size_t length;  // bytes to copy when valid, bytes to replace when not
    bool valid;
};

Sequence sequenceAt(std::string_view bytes, std::size_t at) {
    const Lead lead = leadOf(static_cast<std::uint8_t>(bytes[at]));
    if (lead.length == 0) return {1, false};
    std::size_t taken = 1;
    while (taken < lead.length) {
        if (at + taken >= bytes.size()) return {taken, false};
        const auto byte = static_cast<std::uint8_t>(bytes[at + taken]);
        const std::uint8_t low = taken == 1 ? lead.secondLow : 0x80;
        const std::uint8_t high = taken == 1 ? lead.secondHigh : 0xBF;
        if (byte < low || byte > high) return {taken, false};
        ++taken;
    }
    return {taken, true};
}

}  // namespace

std::string repairUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Sequence sequence = sequenceAt(bytes, at);
        if (sequence.valid) {
            out.append(bytes.substr(at, sequence.length));
        } else {
            out.append(kReplacement);
        }
        at += sequence.length;
    }
    return out;
}

}  // namespace vornika
