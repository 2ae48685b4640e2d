// Shared by the runtime lookup and the build-time table generator, so both form keys alike.
#include <string>
#include <string_view>

#include "documents/resource_bundle.hpp"

namespace vornika {

std::string formDocumentKey(std::string_view path) {
    std::string key;
    key.reserve(path.size() + 1);
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            key += '/';
            key.append(part);
        }
        start = end + 1;
    }
    // Written this way, not as `key = "/"`, to keep GCC 12's -O3 -Wrestrict false alarm away.
    return key.empty() ? std::string("/") : key;
}

}  // namespace vornika
