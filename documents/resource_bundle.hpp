#pragma once
// The interface documents compiled into the program, each one complete Brotli stream.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornika {

struct BundleEntry {
    std::string_view key;  // "/" + parts joined with "/", compared byte for byte
    std::span<const std::uint8_t> compressed;
};

class ResourceBundle {
public:
    ResourceBundle() = default;
    explicit ResourceBundle(std::span<const BundleEntry> entries) : entries_(entries) {}

    // Forms the key from `path`, looks it up exactly and decompresses it afresh into a new
    // buffer; nothing when there is no such entry or its stream does not decompress.
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const;

    std::span<const BundleEntry> entries() const { return entries_; }

private:
    std::span<const BundleEntry> entries_;
};

// Splits at "/" and "\", drops empty and "." parts, keeps "..", joins behind a leading "/".
std::string formDocumentKey(std::string_view path);

// The table generated from the interface's build output.
std::span<const BundleEntry> interfaceDocuments();

}  // namespace vornika
