#include "tests/documents/test_bundle.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tools/document_bundle/brotli_encode.hpp"

namespace vornika::testing {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::string textOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<std::uint8_t> fixtureFile(std::string_view relativePath) {
    std::ifstream in(std::string(VORNIKA_FIXTURE_DIR) + "/" + std::string(relativePath),
                     std::ios::binary);
    EXPECT_TRUE(in) << relativePath;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ResourceBundle fixtureBundle() { return ResourceBundle(interfaceDocuments()); }

TestBundle& TestBundle::add(std::string key, std::string_view content) {
    auto stream = tools::compressBrotli(bytesOf(content));
    EXPECT_TRUE(stream.has_value());
    return addStream(std::move(key), stream.value_or(std::vector<std::uint8_t>{}));
}

TestBundle& TestBundle::addStream(std::string key, std::vector<std::uint8_t> stream) {
    documents_.push_back({std::move(key), std::move(stream)});
    return *this;
}

ResourceBundle TestBundle::bundle() const {
    entries_.clear();
    for (const Document& document : documents_) {
        entries_.push_back({document.key, document.stream});
    }
    return ResourceBundle(entries_);
}

}  // namespace vornika::testing
