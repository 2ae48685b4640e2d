# vornika_bundle_gen: compresses a folder of documents into the program's constant table.
# It forms keys with the runtime's own document_key.cpp, so build and lookup always agree.
# A cross build brings it from its build-machine build.
if(NOT TARGET vornika_bundle_gen)
  add_executable(vornika_bundle_gen
    ${CMAKE_CURRENT_LIST_DIR}/document_bundle/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/document_bundle/brotli_encode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/document_bundle/bundle_source.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../documents/document_key.cpp)
  target_link_libraries(vornika_bundle_gen PRIVATE PkgConfig::BROTLI)
endif()

# vornika_generate_document_table(FOLDER <folder> OUTPUT <file.cpp> [DEPENDS <targets/files>])
# Generates the source defining vornika::interfaceDocuments() from every file under FOLDER.
# The generator's depfile names every file and folder it read, so the table is made again
# whenever a document changes, is added or is removed.
function(vornika_generate_document_table)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "FOLDER;OUTPUT" "DEPENDS")
  add_custom_command(
    OUTPUT ${arg_OUTPUT}
    COMMAND vornika_bundle_gen --depfile ${arg_OUTPUT}.d ${arg_FOLDER} ${arg_OUTPUT}
    DEPENDS vornika_bundle_gen ${arg_DEPENDS}
    DEPFILE ${arg_OUTPUT}.d
    COMMENT "Compressing the documents of ${arg_FOLDER}"
    VERBATIM)
endfunction()
