# GoogleTest for the Windows build, from Debian's sources in /usr/src/googletest (Debian's
# libgtest is for Linux). It defines GTest::gtest and GTest::gtest_main, as find_package does.
if(VORNIKA_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # Windows' own threads, not winpthread's emulation of POSIX ones.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/third_party/googletest EXCLUDE_FROM_ALL)
endif()
