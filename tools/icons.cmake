# vornika_embed_image: decodes icons/ at build time into C++ pixel arrays (see config/).
# A cross build brings it from its build-machine build.
if(NOT TARGET vornika_embed_image)
  add_executable(vornika_embed_image
    ${CMAKE_CURRENT_LIST_DIR}/image_embed/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_embed/decode_png.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_embed/ico_first_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_embed/pixel_source.cpp)
  target_link_libraries(vornika_embed_image PRIVATE PNG::PNG)
endif()
