# Prints the size of a stripped copy of PROGRAM against the 2 MB budget, its sections, and the
# largest symbols of the unstripped program.
#   cmake -DPROGRAM=<file> -DSTRIP=<strip> -DNM=<nm> -DWORK=<dir> -P print_binary_size.cmake
cmake_policy(VERSION 3.25)
set(budget 2000000)
set(largest 8)

set(stripped ${WORK}/vornika.stripped)
file(COPY_FILE ${PROGRAM} ${stripped})
execute_process(COMMAND ${STRIP} ${stripped} COMMAND_ERROR_IS_FATAL ANY)

file(SIZE ${PROGRAM} unstripped_bytes)
file(SIZE ${stripped} stripped_bytes)
math(EXPR percent "100 * ${stripped_bytes} / ${budget}")
if(stripped_bytes LESS budget)
  set(verdict "within")
else()
  set(verdict "OVER")
endif()
message("vornika, stripped:   ${stripped_bytes} bytes "
        "(${percent}% of the ${budget}-byte budget: ${verdict})")
message("vornika, unstripped: ${unstripped_bytes} bytes")

execute_process(COMMAND size ${stripped} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
message("\nSections, in bytes:\n${sections}")

execute_process(
  COMMAND ${NM} --size-sort --reverse-sort --print-size --demangle ${PROGRAM}
  COMMAND head -n ${largest}
  OUTPUT_VARIABLE symbols OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL LAST)  # nm ends on SIGPIPE once head has its lines
message("The ${largest} largest symbols, in bytes:")
# One line at a time by regex: demangled names hold brackets, which CMake lists do not survive.
while(symbols MATCHES "^[0-9a-f]+ ([0-9a-f]+) . ([^\n]*)\n?(.*)$")
  math(EXPR bytes "0x${CMAKE_MATCH_1}")
  string(SUBSTRING "${CMAKE_MATCH_2}" 0 100 name)
  set(symbols "${CMAKE_MATCH_3}")
  string(LENGTH "${bytes}" width)
  math(EXPR width "8 - ${width}")
  string(REPEAT " " ${width} pad)
  message("  ${pad}${bytes}  ${name}")
endwhile()
