# The build-time tools (document bundle, embedded images) run on the build machine: in a cross
# build they are built for it, in a native build tree of their own, and used from there under the
# names the native build gives them.
include(ExternalProject)
set(host_tools ${CMAKE_BINARY_DIR}/host-tools)
set(host_tool_names vornika_bundle_gen vornika_embed_image)
list(TRANSFORM host_tool_names PREPEND ${host_tools}/ OUTPUT_VARIABLE host_tool_files)
ExternalProject_Add(vornika_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools
  BINARY_DIR ${host_tools}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${host_tool_files}
  USES_TERMINAL_BUILD ON)
foreach(tool ${host_tool_names})
  add_executable(${tool} IMPORTED GLOBAL)
  # They run on the build machine as they are, not under Wine.
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${host_tools}/${tool}
    CROSSCOMPILING_EMULATOR "")
endforeach()
