#include "documents/resolve_document.hpp"

#include <gtest/gtest.h>

#include "tests/documents/test_bundle.hpp"

namespace vornika {
namespace {

using testing::bytesOf;
using testing::fixtureBundle;
using testing::fixtureFile;
using testing::TestBundle;
using testing::textOf;

constexpr std::string_view kOrigin = "vornika://localhost";

struct ServedCase {
    const char* address;
    const char* key;
    const char* contentType;
};

void PrintTo(const ServedCase& c, std::ostream* out) { *out << c.address; }

class ResolveFixtureTest : public ::testing::TestWithParam<ServedCase> {};

TEST_P(ResolveFixtureTest, ServesTheDocumentWithItsType) {
    const ServedCase& c = GetParam();
    const Result<ServedDocument> served = resolveDocument(fixtureBundle(), c.address, kOrigin);
    ASSERT_TRUE(served) << c.address << ": " << served.error().message;
    EXPECT_EQ(served->key, c.key) << c.address;
    EXPECT_EQ(served->contentType, c.contentType) << c.address;
    EXPECT_EQ(served->bytes, fixtureFile(std::string_view(c.key).substr(1))) << c.address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ResolveFixtureTest,
    ::testing::Values(
        ServedCase{"vornika://localhost/", "/index.html", "text/html"},
        ServedCase{"vornika://localhost", "/index.html", "text/html"},
        ServedCase{"vornika://localhost/index.html", "/index.html", "text/html"},
        ServedCase{"vornika://localhost/assets/index-AbCd1234.js?x=1#y",
                   "/assets/index-AbCd1234.js", "text/javascript"},
        ServedCase{"vornika://localhost/assets/index-AbCd1234.js#y?x=1",
                   "/assets/index-AbCd1234.js", "text/javascript"},
        ServedCase{"vornika://localhost/icon.png", "/icon.png", "image/png"},
        ServedCase{"vornika://localhost/icon%2Epng", "/icon.png", "image/png"},
        ServedCase{"vornika://localhost/manifest.json", "/manifest.json", "application/json"},
        // its bytes open with an HTML comment: the extension must win for .svg
        ServedCase{"vornika://localhost/page-icon.svg", "/page-icon.svg", "image/svg+xml"},
        ServedCase{"vornika://localhost/index.html/", "/index.html", "text/html"},
        ServedCase{"vornika://localhost/index", "/index.html", "text/html"},
        // names no document: the entry document, typed by its bytes
        ServedCase{"vornika://localhost/timer", "/index.html", "text/html"},
        ServedCase{"vornika://localhost/ICON.PNG", "/index.html", "text/html"},
        ServedCase{"vornika://localhost/settings.json", "/index.html", "text/html"},
        ServedCase{"vornika://localhost/%ZZ", "/index.html", "text/html"},
        ServedCase{"vornika://localhost/%FF%FE", "/index.html", "text/html"},
        ServedCase{"vornika://localhost/../icon.png", "/index.html", "text/html"},
        // another origin, or one that only starts like ours, names no path of ours
        ServedCase{"https://example.com/icon.png", "/index.html", "text/html"},
        ServedCase{"vornika://localhost.example/icon.png", "/index.html", "text/html"},
        ServedCase{"", "/index.html", "text/html"}));

// With no entry document every step up to the failure shows in its text.
struct PathCase {
    const char* address;
    std::string path;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.address; }

class DocumentPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(DocumentPathTest, FailsNamingThePathItLookedFor) {
    const Result<ServedDocument> served =
        resolveDocument(ResourceBundle(), GetParam().address, kOrigin);
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error().message, "asset not found: " + GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DocumentPathTest,
    ::testing::Values(
        PathCase{"vornika://localhost", "index.html"},
        PathCase{"vornika://localhost/", "index.html"},
        PathCase{"vornika://localhost/?x=1", "index.html"},
        PathCase{"https://example.com/a/b", "index.html"},
        PathCase{"vornika://localhost/a/b/?q#f", "a/b"},
        PathCase{"vornika://localhost/a/b//", "a/b/"},  // only one "/" comes off
        PathCase{"vornika://localhost//", ""},
        PathCase{"vornika://localhost/a%2Fb%2F", "a/b/"},  // "/" trimmed before decoding
        PathCase{"vornika://localhost/%3Fq", "?q"},        // and the query cut too
        PathCase{"vornika://localhost/caf%C3%A9", "caf\xC3\xA9"},
        PathCase{"vornika://localhost/%f0%9f%8e%89", "\xF0\x9F\x8E\x89"},
        PathCase{"vornika://localhost/100%", "100%"}, PathCase{"vornika://localhost/%4", "%4"},
        PathCase{"vornika://localhost/%ZZ%4g", "%ZZ%4g"},
        PathCase{"vornika://localhost/%2541", "%41"},  // decoded once only
        PathCase{"vornika://localhost/%FF.png", "\xEF\xBF\xBD.png"},
        PathCase{"vornika://localhost/%E2%82", "\xEF\xBF\xBD"},  // one mark per truncated sequence
        PathCase{"vornika://localhost/%E2%82x", "\xEF\xBF\xBDx"},
        PathCase{"vornika://localhost/\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong "/"
        PathCase{"vornika://localhost/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        PathCase{"vornika://localhost/%F4%90%80%80",
                 "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        PathCase{"vornika://localhost/a%00b", std::string("a\0b", 3)}));

TEST(ResolveDocument, TriesThePathThenAsPageThenAsFolderThenTheEntryDocument) {
    const TestBundle built = TestBundle()
                                 .add("/index.html", "<!DOCTYPE html><p>entry</p>")
                                 .add("/about", "<p>exact</p>")
                                 .add("/about.html", "<p>page</p>")
                                 .add("/about/index.html", "<p>folder page</p>")
                                 .add("/help.html", "<p>help page</p>")
                                 .add("/help/index.html", "<p>help folder</p>")
                                 .add("/guide/index.html", "<p>guide folder</p>");
    const ResourceBundle bundle = built.bundle();
    const std::pair<const char*, const char*> cases[] = {
        {"/about", "/about"},
        {"/help", "/help.html"},
        {"/help/", "/help.html"},
        {"/guide", "/guide/index.html"},
        {"/guide/", "/guide/index.html"},
        {"/missing", "/index.html"},
    };
    for (const auto& [path, key] : cases) {
        const auto served = resolveDocument(bundle, std::string(kOrigin) + path, kOrigin);
        ASSERT_TRUE(served) << path;
        EXPECT_EQ(served->key, key) << path;
    }
}

TEST(ResolveDocument, SkipsAnEntryWhoseStreamIsBroken) {
    const TestBundle built = TestBundle()
                                 .add("/index.html", "<!DOCTYPE html><p>entry</p>")
                                 .addStream("/timer", bytesOf("\xFF\xFF broken"))
                                 .add("/timer.html", "<p>timer page</p>")
                                 .addStream("/broken.js", {0x0B});
    const ResourceBundle bundle = built.bundle();

    auto served = resolveDocument(bundle, "vornika://localhost/timer", kOrigin);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, "/timer.html");
    EXPECT_EQ(textOf(served->bytes), "<p>timer page</p>");

    served = resolveDocument(bundle, "vornika://localhost/broken.js", kOrigin);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, "/index.html");
}

TEST(ResolveDocument, FailsWhenTheEntryDocumentDoesNotDecompress) {
    const TestBundle built = TestBundle().addStream("/index.html", bytesOf("broken"));
    const auto served = resolveDocument(built.bundle(), "vornika://localhost/timer", kOrigin);
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error().message, "asset not found: timer");
}

TEST(ResolveDocument, RepairsTheTextOfPagesOnly) {
    const std::string broken = "<p>\xFF caf\xC3\xA9 \xE2\x82</p>";
    const TestBundle built =
        TestBundle().add("/index.html", broken).add("/page", broken).add("/data.bin", broken);
    const ResourceBundle bundle = built.bundle();
    const std::string repaired = "<p>\xEF\xBF\xBD caf\xC3\xA9 \xEF\xBF\xBD</p>";

    EXPECT_EQ(textOf(resolveDocument(bundle, "vornika://localhost/", kOrigin)->bytes), repaired);
    // "/page" is found as it is, and a key without ".html" is no page: bytes pass untouched
    EXPECT_EQ(textOf(resolveDocument(bundle, "vornika://localhost/page", kOrigin)->bytes), broken);
    EXPECT_EQ(textOf(resolveDocument(bundle, "vornika://localhost/data.bin", kOrigin)->bytes),
              broken);
}

TEST(ResolveDocument, TypesByTheRequestedPathNotTheFallbackKey) {
    const TestBundle built = TestBundle()
                                 .add("/index.html", "<!DOCTYPE html><p>entry</p>")
                                 .add("/notes.txt/index.html", "plain words")
                                 .add("/styles.css.html", "body { color: teal }");
    const ResourceBundle bundle = built.bundle();
    EXPECT_EQ(resolveDocument(bundle, "vornika://localhost/notes.txt", kOrigin)->contentType,
              "text/plain");
    EXPECT_EQ(resolveDocument(bundle, "vornika://localhost/styles.css", kOrigin)->contentType,
              "text/css");
    // the entry document served for a missing ".json" is still typed by its HTML bytes
    EXPECT_EQ(resolveDocument(bundle, "vornika://localhost/x.json", kOrigin)->contentType,
              "text/html");
}

TEST(RespondToDocumentRequest, SendsTheDocumentWithTypeAndOrigin) {
    const DocumentResponse response =
        respondToDocumentRequest(fixtureBundle(), "vornika://localhost/icon.png", kOrigin);
    EXPECT_EQ(response.status, 200);
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(response.headers, (Headers{{"Content-Type", "image/png"},
                                         {"Access-Control-Allow-Origin", "vornika://localhost"}}));
    EXPECT_EQ(response.body, fixtureFile("icon.png"));
}

TEST(RespondToDocumentRequest, AnswersAMissingEntryDocumentWith500) {
    const DocumentResponse response = respondToDocumentRequest(
        ResourceBundle(), "http://vornika.localhost/timer?x", "http://vornika.localhost");
    EXPECT_EQ(response.status, 500);
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(response.headers,
              (Headers{{"Content-Type", "text/plain"},
                       {"Access-Control-Allow-Origin", "http://vornika.localhost"}}));
    EXPECT_EQ(textOf(response.body), "asset not found: timer");
}

}  // namespace
}  // namespace vornika
