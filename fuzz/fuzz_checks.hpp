/*
 * Gives the fuzz targets one way to stop on a broken invariant and two predicates to state
 * invariants with. The predicates only return a bool, so a false result has no effect until the
 * caller hands it to require or acts on it. Nothing is carried from one input to the next except a
 * constant set, built on first use.
 */
#pragma once
// What every fuzz target uses to state its invariants: a broken one aborts, which libFuzzer
// reports as a crash and saves the input that caused it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

namespace vornika::fuzzing {

// The condition is evaluated in every build, unlike that of assert, so a call whose effects are
// needed may stand inside the check. The abort cannot be caught, so nothing after a broken
// invariant runs.
inline void require(bool holds, const char* invariant) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
}

// Strict UTF-8 (shortest forms, no surrogates, nothing above U+10FFFF), written out separately
// from the code under test so that the two check each other.
inline bool isValidUtf8(std::string_view text) {
    // At the top of each round i stands on the first byte of a sequence; empty text is valid.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<std::uint8_t>(text[i]);
        // Reads 0 past the end. As 0 is no continuation byte and lies below every lower bound, a
        // truncated sequence fails without a length check: for E2 82, at(2) is 0 and cont refuses
        // it.
        auto at = [&](std::size_t k) {
            return i + k < text.size() ? static_cast<std::uint8_t>(text[i + k]) : 0u;
        };
        auto cont = [](unsigned b) { return (b & 0xC0u) == 0x80u; };
        // Stray continuation bytes fit no branch and end in the last return false, as do C0 and
        // C1, which could only spell code points below 0x80 in two bytes.
        if (b0 < 0x80) {
            i += 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF && cont(at(1))) {
            i += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            // E0 followed by less than A0 would be an overlong form, and ED followed by more than
            // 9F a surrogate: ED A0 80 would be U+D800.
            const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
            const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
            if (at(1) < lo || at(1) > hi || !cont(at(2))) return false;
            i += 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            // F0 90 80 80 is U+10000, the first code point that needs four bytes, and F4 8F BF BF
            // is U+10FFFF, the last one allowed.
            const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
            const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
            if (at(1) < lo || at(1) > hi || !cont(at(2)) || !cont(at(3))) return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Every content type the program may answer with, listed apart from the code that picks one.
inline bool isKnownType(std::string_view type) {
    // The views point at string literals, which live as long as the program. The comparison is
    // exact, so a type with a parameter, such as "text/html; charset=utf-8", is not known.
    static const std::set<std::string_view> types{"application/gzip",
                                                  "application/json",
                                                  "application/ld+json",
                                                  "application/octet-stream",
                                                  "application/pdf",
                                                  "application/rtf",
                                                  "application/wasm",
                                                  "application/zip",
                                                  "audio/flac",
                                                  "audio/mpeg",
                                                  "audio/ogg",
                                                  "audio/wav",
                                                  "font/otf",
                                                  "font/ttf",
                                                  "font/woff",
                                                  "font/woff2",
                                                  "image/avif",
                                                  "image/gif",
                                                  "image/jpeg",
                                                  "image/png",
                                                  "image/svg+xml",
                                                  "image/tiff",
                                                  "image/vnd.microsoft.icon",
                                                  "image/webp",
                                                  "text/css",
                                                  "text/csv",
                                                  "text/html",
                                                  "text/javascript",
                                                  "text/plain",
                                                  "video/mp4",
                                                  "video/quicktime",
                                                  "video/webm"};
    return types.contains(type);
}

}  // namespace vornika::fuzzing
