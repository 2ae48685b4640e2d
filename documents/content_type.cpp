/*
 * Picks a content type from a path and the document's bytes. contentTypeFor() ties the steps
 * together: an ".svg" path settles it at once, then signatures and HTML openings are tried, and
 * the extension table is the last resort. Returned views refer to string literals, so they stay
 * valid after the path and bytes are gone.
 */
#include "documents/content_type.hpp"

#include <algorithm>
#include <array>

namespace vornika {
namespace {

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters from `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

struct Signature {
    std::string_view type;
    // A signature may contain zero bytes, so the entries need the `sv` suffix: built from a plain
    // literal, "\x00\x00\x01\x00" would give an empty view, which every document starts with.
    std::string_view lead;
    std::size_t markerOffset = 0;  // a second mark further in, for container formats
    std::string_view marker = {};

    // substr() throws when the offset lies past the end, hence the clamp: for the 5 bytes "RIFFx"
    // and offset 8 it yields an empty view, which does not start with "WEBP". An entry without a
    // marker passes this second test on any input.
    bool matches(std::string_view bytes) const {
        return bytes.starts_with(lead) &&
               bytes.substr(std::min(markerOffset, bytes.size())).starts_with(marker);
    }
};

using namespace std::string_view_literals;

// Only signatures long or binary enough that no text document starts with them by chance,
// since a match here overrides the extension.
constexpr std::array kSignatures{
    Signature{"image/png", "\x89PNG\r\n\x1A\n"sv},
    Signature{"image/jpeg", "\xFF\xD8\xFF"sv},
    Signature{"image/gif", "GIF87a"sv},
    Signature{"image/gif", "GIF89a"sv},
    Signature{"image/webp", "RIFF"sv, 8, "WEBP"sv},
    Signature{"audio/wav", "RIFF"sv, 8, "WAVE"sv},
    Signature{"image/vnd.microsoft.icon", "\x00\x00\x01\x00"sv},
    Signature{"image/tiff", "II*\x00"sv},
    Signature{"image/tiff", "MM\x00*"sv},
    Signature{"image/avif", ""sv, 4, "ftypavif"sv},
    Signature{"video/quicktime", ""sv, 4, "ftypqt  "sv},
    Signature{"video/mp4", ""sv, 4, "ftyp"sv},
    Signature{"video/webm", "\x1A\x45\xDF\xA3"sv},
    Signature{"audio/ogg", "OggS"sv},
    Signature{"audio/flac", "fLaC"sv},
    Signature{"audio/mpeg", "ID3"sv},
    Signature{"application/pdf", "%PDF-"sv},
    Signature{"application/zip", "PK\x03\x04"sv},
    Signature{"application/gzip", "\x1F\x8B\x08"sv},
    Signature{"application/wasm", "\x00\x61sm"sv},
    Signature{"font/woff", "wOFF"sv},
    Signature{"font/woff2", "wOF2"sv},
    Signature{"font/otf", "OTTO"sv},
    Signature{"font/ttf", "\x00\x01\x00\x00\x00"sv},
};

// Tag openings that mark a document as HTML when they come first (after white space) and
// are followed by a space or ">".
constexpr std::array kHtmlStarts{
    "<!doctype html"sv,
    "<html"sv,
    "<head"sv,
    "<script"sv,
    "<iframe"sv,
    "<h1"sv,
    "<div"sv,
    "<font"sv,
    "<table"sv,
    "<a"sv,
    "<style"sv,
    "<title"sv,
    "<b"sv,
    "<body"sv,
    "<br"sv,
    "<p"sv,
    "<!--"sv,
};

// An opening counts only with another character behind it, which also keeps the index in range.
// For "<br>" the entry "<b" fails on 'r', and "<br" then matches on '>'.
bool startsWithHtml(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\n\f\r");
    if (first == std::string_view::npos) return false;
    text.remove_prefix(first);
    return std::any_of(kHtmlStarts.begin(), kHtmlStarts.end(), [text](std::string_view start) {
        return text.size() > start.size() &&
               equalsIgnoringCase(text.substr(0, start.size()), start) &&
               (text[start.size()] == ' ' || text[start.size()] == '>');
    });
}

struct ExtensionType {
    std::string_view extension;
    std::string_view type;
};

constexpr std::array kExtensionTypes{
    ExtensionType{"bin", "application/octet-stream"},
    ExtensionType{"css", "text/css"},
    ExtensionType{"less", "text/css"},
    ExtensionType{"sass", "text/css"},
    ExtensionType{"styl", "text/css"},
    ExtensionType{"csv", "text/csv"},
    ExtensionType{"html", "text/html"},
    ExtensionType{"ico", "image/vnd.microsoft.icon"},
    ExtensionType{"js", "text/javascript"},
    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"json", "application/json"},
    ExtensionType{"jsonld", "application/ld+json"},
    ExtensionType{"mp4", "video/mp4"},
    ExtensionType{"rtf", "application/rtf"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"txt", "text/plain"},
};

// Also the answer for sniffed HTML, so another default would change that result too.
constexpr std::string_view kDefaultType = "text/html";

}  // namespace

std::optional<std::string_view> sniffContentType(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The first match wins, so the order of the entries matters: "ftypavif" and "ftypqt  " have to
    // stand before the plain "ftyp" of MP4.
    for (const Signature& signature : kSignatures) {
        if (signature.matches(text)) return signature.type;
    }
    if (startsWithHtml(text)) return kDefaultType;
    return std::nullopt;
}

std::string_view contentTypeForExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // "app.min.JS" gives "JS" and so text/javascript. A dot in a folder name counts too:
    // "v1.2/readme" gives "2/readme", which is unknown and falls to the default.
    const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    for (const ExtensionType& known : kExtensionTypes) {
        if (equalsIgnoringCase(extension, known.extension)) return known.type;
    }
    return kDefaultType;
}

std::string_view contentTypeFor(std::string_view path, std::span<const std::uint8_t> bytes) {
    // Checked before the bytes because an SVG that opens with "<!-- " would be sniffed as HTML.
    // The length test keeps size() - 4 from wrapping around on shorter paths.
    if (path.size() >= 4 && equalsIgnoringCase(path.substr(path.size() - 4), ".svg")) {
        return "image/svg+xml";
    }
    if (const auto sniffed = sniffContentType(bytes)) return *sniffed;
    return contentTypeForExtension(path);
}

}  // namespace vornika
