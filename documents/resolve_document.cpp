/*
 * Answers a document request from the bundle. resolveDocument() derives the path, tries a chain of
 * names, repairs page text and picks the content type; respondToDocumentRequest() turns its
 * outcome into a status, headers and body. Both outcomes carry the same
 * Access-Control-Allow-Origin header, so a page of that origin can read the error text as well.
 */
#include "documents/resolve_document.hpp"

#include <array>

#include "documents/content_type.hpp"
#include "documents/request_path.hpp"
#include "documents/utf8_repair.hpp"

namespace vornika {
namespace {

struct Found {
    std::string key;
    std::vector<std::uint8_t> bytes;
};

// The path itself, then as a page, then as a folder's page, and at last the entry document,
// so that any path the interface routes itself still gets the interface.
std::optional<Found> findWithFallbacks(const ResourceBundle& bundle, const std::string& path) {
    // For "docs" this tries "docs", "docs.html", "docs/index.html" and "index.html"; the first one
    // present wins.
    const std::array candidates{path, path + ".html", path + "/index.html",
                                std::string("index.html")};
    for (const std::string& candidate : candidates) {
        if (auto bytes = bundle.get(candidate)) {
            return Found{formDocumentKey(candidate), std::move(*bytes)};
        }
    }
    return std::nullopt;
}

// Pages are sent as the browser would read them, with invalid UTF-8 already replaced.
void repairPageText(std::vector<std::uint8_t>& bytes) {
    const std::string text =
        repairUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    bytes.assign(text.begin(), text.end());
}

}  // namespace

Result<ServedDocument> resolveDocument(const ResourceBundle& bundle, std::string_view address,
                                       std::string_view origin) {
    const std::string path = documentPath(address, origin);
    std::optional<Found> found = findWithFallbacks(bundle, path);
    // Reached only when the bundle lacks "index.html" too, since that is the last candidate.
    if (!found) return Error{"asset not found: " + path};

    // Tests the key, because a request for "docs" may have been served by "/docs.html". The repair
    // precedes the content type so that sniffing sees the bytes actually sent.
    if (found->key.ends_with(".html")) repairPageText(found->bytes);
    ServedDocument served;
    // Has to run before the bytes are moved below. It works from the requested path, so an unknown
    // "data.json" answered by the entry document is typed by its bytes first, and by its extension
    // only when they show nothing.
    served.contentType = contentTypeFor(path, found->bytes);
    served.bytes = std::move(found->bytes);
    served.key = std::move(found->key);
    return served;
}

DocumentResponse respondToDocumentRequest(const ResourceBundle& bundle, std::string_view address,
                                          std::string_view origin) {
    Result<ServedDocument> served = resolveDocument(bundle, address, origin);
    DocumentResponse response;
    if (served) {
        response.status = 200;
        response.headers = {{"Content-Type", std::move(served->contentType)},
                            {"Access-Control-Allow-Origin", std::string(origin)}};
        response.body = std::move(served->bytes);
    } else {
        const std::string& text = served.error().message;
        response.status = 500;
        response.headers = {{"Content-Type", "text/plain"},
                            {"Access-Control-Allow-Origin", std::string(origin)}};
        response.body.assign(text.begin(), text.end());
    }
    return response;
}

}  // namespace vornika
