# nlohmann_json is header-only: the Windows build takes Debian's headers, and only them, without
# putting the build machine's whole /usr/include on the target's include path.
find_path(nlohmann_headers nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
set(nlohmann_include ${CMAKE_BINARY_DIR}/third_party/nlohmann_json/include)
file(MAKE_DIRECTORY ${nlohmann_include})
file(CREATE_LINK ${nlohmann_headers}/nlohmann ${nlohmann_include}/nlohmann SYMBOLIC)

add_library(nlohmann_json INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${nlohmann_include})
