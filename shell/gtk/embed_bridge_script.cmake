# Writes OUTPUT, a C++ source defining kBridgeScript with the bytes of INPUT (empty without INPUT).
# Run with: cmake -DINPUT=<file or empty> -DOUTPUT=<file.cpp> -P embed_bridge_script.cmake
set(bytes "")
set(size 0)
if(INPUT)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
endif()
set(content "// Generated from ${INPUT} by embed_bridge_script.cmake; do not edit.
#include \"shell/gtk/bridge_script.hpp\"

namespace vornika::shell_gtk {
namespace {
constexpr char kBytes[] = {
    ${bytes}'\\0'};
}  // namespace

const std::string_view kBridgeScript{kBytes, ${size}};

}  // namespace vornika::shell_gtk
")
file(WRITE "${OUTPUT}.tmp" "${content}")
# Same text, same file: nothing that includes it rebuilds.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
