#include "documents/content_type.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/documents/test_bundle.hpp"

namespace vornika {
namespace {

using namespace std::string_literals;

const std::string kPng = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s;
const std::string kJpeg = "\xFF\xD8\xFF\xE0\0\x10JFIF"s;

struct TypeCase {
    std::string path;
    std::string bytes;
    std::string type;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
    *out << "path \"" << c.path << "\", " << c.bytes.size() << " bytes";
}

class ContentTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentTypeTest, FromPathAndBytes) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(contentTypeFor(c.path, testing::bytesOf(c.bytes)), c.type)
        << "path: " << c.path << ", bytes: " << c.bytes;
}

INSTANTIATE_TEST_SUITE_P(SvgFirst, ContentTypeTest,
                         ::testing::Values(TypeCase{"logo.svg", "<!DOCTYPE html>", "image/svg+xml"},
                                           TypeCase{"logo.svg", kPng, "image/svg+xml"},
                                           TypeCase{"LOGO.SVG", "", "image/svg+xml"}));

// A signature overrides the extension; text never does.
INSTANTIATE_TEST_SUITE_P(
    SignatureThenExtension, ContentTypeTest,
    ::testing::Values(
        TypeCase{"icon.png", kPng, "image/png"}, TypeCase{"data.json", kPng, "image/png"},
        TypeCase{"photo", kJpeg, "image/jpeg"}, TypeCase{"a.txt", "GIF89a\x01\0", "image/gif"},
        TypeCase{"a", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
        TypeCase{"a", "RIFF\x10\0\0\0AVI "s, "text/html"},
        TypeCase{"favicon", "\0\0\x01\0\x01\0"s, "image/vnd.microsoft.icon"},
        TypeCase{"clip",
                 "\0\0\0\x18"
                 "ftypmp42"s,
                 "video/mp4"},
        TypeCase{"a.txt", "%PDF-1.7", "application/pdf"},
        TypeCase{"font.bin", "wOF2\0\x01"s, "font/woff2"},
        TypeCase{"a.bin", "\0asm\x01\0\0\0"s, "application/wasm"},
        TypeCase{"page.txt", "<html><body>", "text/html"},
        TypeCase{"page.js", " \r\n\t<!DOCTYPE HTML>", "text/html"},
        TypeCase{"page.json", "<!-- note -->", "text/html"},
        TypeCase{"page.txt", "<p>", "text/html"}, TypeCase{"page.txt", "<BR >", "text/html"},
        // a tag name must end where the HTML start does
        TypeCase{"notes.txt", "<abbr>", "text/plain"}, TypeCase{"notes.txt", "<html", "text/plain"},
        TypeCase{"notes.txt", "x <html>", "text/plain"},
        TypeCase{"data.json", "{\"a\":1}", "application/json"},
        TypeCase{"a.txt", "\xEF\xBB\xBFhello", "text/plain"},
        TypeCase{"png", "not a picture", "text/html"}));

INSTANTIATE_TEST_SUITE_P(
    Extensions, ContentTypeTest,
    ::testing::Values(
        TypeCase{"a.bin", "x", "application/octet-stream"}, TypeCase{"a.css", "x", "text/css"},
        TypeCase{"a.less", "x", "text/css"}, TypeCase{"a.sass", "x", "text/css"},
        TypeCase{"a.styl", "x", "text/css"}, TypeCase{"a.csv", "x", "text/csv"},
        TypeCase{"a.html", "x", "text/html"}, TypeCase{"a.ico", "x", "image/vnd.microsoft.icon"},
        TypeCase{"assets/index-AbCd1234.js", "export {}", "text/javascript"},
        TypeCase{"a.mjs", "x", "text/javascript"}, TypeCase{"a.json", "x", "application/json"},
        TypeCase{"a.jsonld", "x", "application/ld+json"}, TypeCase{"a.mp4", "x", "video/mp4"},
        TypeCase{"a.rtf", "x", "application/rtf"}, TypeCase{"a.txt", "x", "text/plain"},
        TypeCase{"A.JSON", "x", "application/json"},
        // the last "." decides, even inside a folder name
        TypeCase{"archive.tar.gz", "x", "text/html"}, TypeCase{"v1.2/file", "x", "text/html"},
        TypeCase{"a.js.map", "x", "text/html"}, TypeCase{"README", "x", "text/html"},
        TypeCase{"txt", "x", "text/plain"}, TypeCase{"", "", "text/html"}));

}  // namespace
}  // namespace vornika
