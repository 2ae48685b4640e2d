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

// Writes "fatal error at FILE:LINE in FUNCTION: MESSAGE" to standard error, runs the clean-up
// step, if one is set, and ends the process with status 101 without running any other handler.
[[noreturn]] void fatal(std::string_view message, SourcePlace where = SourcePlace::current());

// What must not outlive the process although the system keeps it (the notification area's
// icons, on Windows). It may run on any thread, while any other thread is anywhere, and must
// not end the process itself. It runs at most once: a fatal error on another thread meanwhile
// waits for the first one to end the process, and one raised by the step itself ends it at once.
using FatalCleanup = void (*)() noexcept;
void setFatalCleanup(FatalCleanup cleanup) noexcept;

// An exception that nothing caught ends the process like a fatal error, with its message, and
// not through the runtime's abort (which shows a box on Windows, and gives another status).
void reportUncaughtExceptionsAsFatal() noexcept;

}  // namespace vornika
