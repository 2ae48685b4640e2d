#pragma once
// Bundles built in a test: documents compressed on the spot, or raw (broken) streams.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "documents/resource_bundle.hpp"

namespace vornika::testing {

std::vector<std::uint8_t> bytesOf(std::string_view text);
std::string textOf(const std::vector<std::uint8_t>& bytes);

// The bytes of a file of the fixture folder, read from disk.
std::vector<std::uint8_t> fixtureFile(std::string_view relativePath);

// The fixture folder as the generator compiled it in.
ResourceBundle fixtureBundle();

class TestBundle {
public:
    TestBundle& add(std::string key, std::string_view content);
    TestBundle& addStream(std::string key, std::vector<std::uint8_t> stream);
    // Points into this object; valid until it is changed or destroyed.
    ResourceBundle bundle() const;

private:
    struct Document {
        std::string key;
        std::vector<std::uint8_t> stream;
    };
    std::vector<Document> documents_;
    mutable std::vector<BundleEntry> entries_;
};

}  // namespace vornika::testing
