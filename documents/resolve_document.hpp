#pragma once
// Answers the web view's requests to the program's own document origin.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/resource_bundle.hpp"
#include "support/result.hpp"

namespace vornika {

struct ServedDocument {
    std::vector<std::uint8_t> bytes;
    std::string contentType;
    std::string key;
};

// `address` is the full request address; `origin` the program's document origin, e.g.
// "vornika://localhost". Fails with "asset not found: " + path.
Result<ServedDocument> resolveDocument(const ResourceBundle& bundle, std::string_view address,
                                       std::string_view origin);

struct DocumentResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

// resolveDocument turned into what the web view receives: status, headers, body.
DocumentResponse respondToDocumentRequest(const ResourceBundle& bundle, std::string_view address,
                                          std::string_view origin);

}  // namespace vornika
