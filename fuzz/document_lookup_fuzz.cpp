// Any address through the program's real document table: the request path, key forming and the
// fallbacks always end in one of the compiled-in documents, sent whole, with a known type.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "documents/request_path.hpp"
#include "documents/resolve_document.hpp"
#include "documents/utf8_repair.hpp"
#include "fuzz/fuzz_checks.hpp"
#include "shell/document_origin.hpp"

namespace {

using namespace vornika;
using fuzzing::isKnownType;
using fuzzing::require;

const ResourceBundle& bundle() {
    // Built on the first call and shared by all later inputs; it holds a view of the generated
    // table, not a copy.
    static const ResourceBundle table(interfaceDocuments());
    return table;
}

// Every compiled-in document, decompressed once, pages with invalid UTF-8 replaced as served.
const std::map<std::string, std::vector<std::uint8_t>, std::less<>>& compiledIn() {
    // The lambda runs once per process, so later inputs only pay for a map lookup.
    static const auto documents = [] {
        std::map<std::string, std::vector<std::uint8_t>, std::less<>> out;
        for (const BundleEntry& entry : bundle().entries()) {
            auto bytes = bundle().get(entry.key);
            require(bytes.has_value(), "every compiled-in document decompresses");
            // Only pages go through the repair, so other documents are compared byte for byte. A
            // page's stray 0xFF byte becomes the three bytes EF BF BD, so its length can change
            // too.
            if (entry.key.ends_with(".html")) {
                const std::string text = repairUtf8(
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
                bytes->assign(text.begin(), text.end());
            }
            out.emplace(std::string(entry.key), std::move(*bytes));
        }
        return out;
    }();
    return documents;
}

void checkKey(std::string_view path) {
    const std::string key = formDocumentKey(path);
    require(key.starts_with('/'), "a key begins with /");
    require(key.find("//") == std::string::npos, "a key has no empty part");
    require(key.find('\\') == std::string::npos, "a key has no backslash");
    require(key == "/" || !key.ends_with('/'), "a key does not end with /");
    // The added slash lets one search also catch a "." in last place: "/a/." would become "/a/./".
    require((key + "/").find("/./") == std::string::npos, "a key has no . part");
    // ResourceBundle::get forms the key again from whatever it is given, so an entry can only be
    // found by its own key if forming leaves that key as it is.
    require(formDocumentKey(key) == key, "forming a key twice changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is nothing to choose by, and size - 1 would wrap round.
    if (size == 0) return 0;
    // The first byte says whether the rest follows the program's origin or stands alone.
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Byte values divisible by 4, 64 of the 256, leave the rest alone: 8 does, while 9 puts the
    // origin in front.
    const std::string address =
        data[0] % 4 == 0 ? std::string(rest) : std::string(kDocumentOrigin) + std::string(rest);

    const std::string path = documentPath(address, kDocumentOrigin);
    require(fuzzing::isValidUtf8(path), "the request path is valid UTF-8");
    checkKey(path);
    // The raw bytes go in as well, so key forming also meets invalid UTF-8, which documentPath
    // must not return.
    checkKey(rest);

    const DocumentResponse response = respondToDocumentRequest(bundle(), address, kDocumentOrigin);
    require(response.status == 200, "the entry document answers every address");
    const Result<ServedDocument> served = resolveDocument(bundle(), address, kDocumentOrigin);
    require(served.ok(), "resolveDocument agrees with the response");
    // Looked up by the key served, not by the requested path, because a fallback may have answered
    // with another document.
    const auto found = compiledIn().find(served->key);
    require(found != compiledIn().end(), "the document served is a compiled-in one");
    require(served->bytes == found->second, "the document is served whole and unchanged");
    require(response.body == served->bytes, "the response carries the document");
    require(isKnownType(served->contentType), "the content type is a known one");
    // The size comes first so that a response with fewer headers fails the check before either
    // index is read.
    require(response.headers.size() == 2 && response.headers[0].first == "Content-Type" &&
                response.headers[0].second == served->contentType &&
                response.headers[1].first == "Access-Control-Allow-Origin" &&
                response.headers[1].second == kDocumentOrigin,
            "the response names its type and the program's origin");
    if (path.ends_with(".svg")) {
        require(served->contentType == "image/svg+xml", "an .svg path is served as SVG");
    }
    return 0;
}
