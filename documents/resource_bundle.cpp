/*
 * A lookup scans the entries in order for the formed key, and the first match decides, even if it
 * fails to decompress.
 */
#include "documents/resource_bundle.hpp"

#include "documents/brotli_decode.hpp"

namespace vornika {

std::optional<std::vector<std::uint8_t>> ResourceBundle::get(std::string_view path) const {
    const std::string key = formDocumentKey(path);
    for (const BundleEntry& entry : entries_) {
        if (entry.key == key) return decompressBrotli(entry.compressed);
    }
    return std::nullopt;
}

}  // namespace vornika
