#pragma once
// The one way a fatal error ends the program: the report names where it arose, the status is 101.

#include <string_view>
#include <version>
#ifdef __cpp_lib_source_location
#include <source_location>
#endif

namespace vornika {

inline constexpr int kFatalExitStatus = 101;

#ifdef __cpp_lib_source_location
using SourcePlace = std::source_location;
#else
// Clang 14, which the fuzz build uses, cannot compile the standard library's source_location;
// its built-ins give the same place, with the bare function name.
struct SourcePlace {
    static constexpr SourcePlace current(const char* file = __builtin_FILE(),
                                         unsigned line = __builtin_LINE(),
                                         const char* function = __builtin_FUNCTION()) noexcept {
        return SourcePlace{file, line, function};
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr const char* function_name() const noexcept { return function_; }

    const char* file_;
    unsigned line_;
    const char* function_;
};
#endif

// Writes "fatal error at FILE:LINE in FUNCTION: MESSAGE" to standard error and ends the process
// with status 101 without running any further handler.
[[noreturn]] void fatal(std::string_view message, SourcePlace where = SourcePlace::current());

}  // namespace vornika
