#pragma once
// The C++ source that defines the compiled-in document table.

#include <cstdint>
#include <string>
#include <vector>

namespace vornika::tools {

struct CompressedDocument {
    std::string key;
    std::size_t uncompressedSize = 0;
    std::vector<std::uint8_t> compressed;
};

// A translation unit defining vornika::interfaceDocuments() over `documents`, in their order.
std::string renderBundleSource(const std::vector<CompressedDocument>& documents,
                               const std::string& sourceFolder);

}  // namespace vornika::tools
