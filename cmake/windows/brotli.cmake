# Brotli for the Windows build, compiled from its pinned upstream tarball: the decoder for the
# program, the encoder for the tests that compress their fixtures with it.
set(brotli_root ${CMAKE_BINARY_DIR}/third_party/brotli)
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/tools/windows/fetch-brotli-sources.sh ${brotli_root}
  RESULT_VARIABLE brotli_fetch_status
  ERROR_VARIABLE brotli_fetch_error ERROR_STRIP_TRAILING_WHITESPACE)
if(NOT brotli_fetch_status EQUAL 0)
  message(FATAL_ERROR "${brotli_fetch_error}")
endif()

set(brotli_c ${brotli_root}/brotli-1.0.9/c)
file(GLOB brotli_common ${brotli_c}/common/*.c)
file(GLOB brotli_dec ${brotli_c}/dec/*.c)
file(GLOB brotli_enc ${brotli_c}/enc/*.c)

add_library(vornika_brotli_decoder STATIC ${brotli_common} ${brotli_dec})
target_include_directories(vornika_brotli_decoder SYSTEM PUBLIC ${brotli_c}/include)

add_library(vornika_brotli_encoder STATIC EXCLUDE_FROM_ALL ${brotli_enc})
target_link_libraries(vornika_brotli_encoder PUBLIC vornika_brotli_decoder)
