#include "documents/resource_bundle.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "tests/documents/test_bundle.hpp"
#include "tools/document_bundle/brotli_encode.hpp"

namespace vornika {
namespace {

using testing::bytesOf;
using testing::fixtureBundle;
using testing::fixtureFile;
using testing::TestBundle;

constexpr const char* kFixtureFiles[] = {"index.html", "assets/index-AbCd1234.js", "icon.png",
                                         "manifest.json", "page-icon.svg"};

TEST(GeneratedTable, HoldsOneEntryPerFileWithA22BitWindow) {
    std::set<std::string> keys;
    for (const BundleEntry& entry : interfaceDocuments()) {
        keys.insert(std::string(entry.key));
        // The stream header's first four bits: a set flag, then 22 - 17 in three bits.
        ASSERT_FALSE(entry.compressed.empty());
        EXPECT_EQ(entry.compressed[0] & 0x0F, 0x0B) << entry.key;
    }
    EXPECT_EQ(keys, (std::set<std::string>{"/assets/index-AbCd1234.js", "/icon.png", "/index.html",
                                           "/manifest.json", "/page-icon.svg"}));
}

TEST(ResourceBundleGet, GivesEveryFixtureFileByteForByte) {
    const ResourceBundle bundle = fixtureBundle();
    for (const char* path : kFixtureFiles) {
        EXPECT_EQ(bundle.get(path), fixtureFile(path)) << path;
    }
}

TEST(ResourceBundleGet, LooksUpTheFormedKeyExactly) {
    const ResourceBundle bundle = fixtureBundle();
    EXPECT_TRUE(bundle.get("/assets//index-AbCd1234.js"));
    EXPECT_TRUE(bundle.get("assets\\index-AbCd1234.js"));
    EXPECT_FALSE(bundle.get("/Index.html"));
    EXPECT_FALSE(bundle.get("/index.htm"));
    EXPECT_FALSE(bundle.get("/index.html.br"));
    EXPECT_FALSE(bundle.get("assets"));
    EXPECT_FALSE(bundle.get(""));
    EXPECT_FALSE(ResourceBundle().get("/index.html"));
}

TEST(ResourceBundleGet, EachCallGivesItsOwnBuffer) {
    const ResourceBundle bundle = fixtureBundle();
    auto first = bundle.get("/index.html");
    auto second = bundle.get("/index.html");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->data(), second->data());
    (*first)[0] = 'X';
    EXPECT_EQ(*second, fixtureFile("index.html"));
    EXPECT_EQ(bundle.get("/index.html"), fixtureFile("index.html"));
}

// Documents and streams larger than the 4,096-byte working buffers.
TEST(ResourceBundleGet, DecompressesDocumentsLargerThanItsWorkingBuffers) {
    std::string text;
    for (int i = 0; text.size() < 300'000; ++i) text += "line " + std::to_string(i) + "\n";
    std::string noise(50'000, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());

    const TestBundle built = TestBundle().add("/text.txt", text).add("/noise.bin", noise);
    const ResourceBundle bundle = built.bundle();
    ASSERT_GT(bundle.entries()[1].compressed.size(), 3 * 4096u);
    EXPECT_EQ(bundle.get("/text.txt"), bytesOf(text));
    EXPECT_EQ(bundle.get("/noise.bin"), bytesOf(noise));
}

TEST(ResourceBundleGet, TreatsABrokenStreamAsMissing) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += std::to_string(i * 7919) + ",";
    const std::vector<std::uint8_t> valid = tools::compressBrotli(bytesOf(text)).value();
    std::vector<std::uint8_t> truncated(valid.begin(), valid.begin() + valid.size() / 2);
    std::vector<std::uint8_t> lastByteMissing(valid.begin(), valid.end() - 1);
    std::vector<std::uint8_t> strayByteAfter = valid;
    strayByteAfter.push_back(0);

    const TestBundle built = TestBundle()
                                 .addStream("/valid", valid)
                                 .addStream("/empty", {})
                                 .addStream("/garbage", bytesOf("not a brotli stream at all"))
                                 .addStream("/truncated", truncated)
                                 .addStream("/last-byte-missing", lastByteMissing)
                                 .addStream("/stray-byte-after", strayByteAfter);
    const ResourceBundle bundle = built.bundle();
    EXPECT_EQ(bundle.get("/valid"), bytesOf(text));
    for (const char* key :
         {"/empty", "/garbage", "/truncated", "/last-byte-missing", "/stray-byte-after"}) {
        EXPECT_FALSE(bundle.get(key)) << key;
    }
}

}  // namespace
}  // namespace vornika
