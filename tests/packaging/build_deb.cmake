# Configures and builds a release tree of its own and writes the Debian package there with cpack.
#   cmake -DSOURCE=<repository> -DBINARY=<tree> -DGENERATOR=<generator> -P build_deb.cmake
# The test build is an instrumented one, so the package cannot come from it.
file(MAKE_DIRECTORY ${BINARY})
foreach(step
    "${CMAKE_COMMAND};-S;${SOURCE};-B;${BINARY};-G;${GENERATOR};-DCMAKE_BUILD_TYPE=Release;-DVORNIKA_TESTS=OFF;-DVORNIKA_BENCH=OFF"
    "${CMAKE_COMMAND};--build;${BINARY}"
    "${CMAKE_CPACK_COMMAND};-G;DEB")
  execute_process(COMMAND ${step} WORKING_DIRECTORY ${BINARY} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
