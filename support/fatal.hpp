#pragma once
// The one way a fatal error ends the program: the report names where it arose, the status is 101.

#include <source_location>
#include <string_view>

namespace vornika {

inline constexpr int kFatalExitStatus = 101;

// Writes "fatal error at FILE:LINE in FUNCTION: MESSAGE" to standard error and ends the process
// with status 101 without running any further handler.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

}  // namespace vornika
