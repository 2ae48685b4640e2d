#pragma once
// The origin from which the program serves its own documents.

#include <string_view>

namespace vornika {

#ifdef _WIN32
inline constexpr std::string_view kDocumentScheme = "http";
inline constexpr std::string_view kDocumentOrigin = "http://vornika.localhost";
#else
inline constexpr std::string_view kDocumentScheme = "vornika";
inline constexpr std::string_view kDocumentOrigin = "vornika://localhost";
#endif

}  // namespace vornika
