# The interface build as CMake runs it: installs the locked packages when they are missing or stale,
# writes dist/ and the page bridge, then touches the stamp. Builds from several build folders share
# dist/ and node_modules/, so they take turns under a lock.
#   cmake -DNPM=... -DBRIDGE_JS=... -DSTAMP=... -DLOCK=... -P build-interface.cmake
cmake_minimum_required(VERSION 3.25)
set(here ${CMAKE_CURRENT_LIST_DIR})

get_filename_component(lock_dir ${LOCK} DIRECTORY)
file(MAKE_DIRECTORY ${lock_dir})
file(LOCK ${LOCK} GUARD PROCESS TIMEOUT 900 RESULT_VARIABLE lock_result)
if(NOT lock_result EQUAL 0)
  message(FATAL_ERROR "interface build: could not take ${LOCK}: ${lock_result}")
endif()

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${here} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "interface build: `${command}` failed (${result})")
  endif()
endfunction()

set(installed ${here}/node_modules/.package-lock.json)
if(NOT EXISTS ${installed} OR ${here}/package-lock.json IS_NEWER_THAN ${installed})
  run(${NPM} ci --no-audit --no-fund)
endif()
run(${NPM} run build)
run(${NPM} run build:bridge -- ${BRIDGE_JS})
file(TOUCH ${STAMP})
