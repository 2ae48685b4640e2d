#include "support/fatal.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <utility>

namespace vornika {
namespace {

std::atomic<FatalCleanup> cleanupStep{nullptr};
std::atomic_flag ending = ATOMIC_FLAG_INIT;
thread_local bool endingOnThisThread = false;

void runCleanupOnce() {
    if (std::exchange(endingOnThisThread, true)) return;  // the step itself failed
    if (ending.test_and_set()) {
        // Another thread is cleaning up and ends the process in a moment.
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (const FatalCleanup step = cleanupStep.exchange(nullptr)) step();
}

[[noreturn]] void onUncaughtException() {
    std::string message = "uncaught exception";
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            message += ": ";
            message += error.what();
        } catch (...) {
        }
    }
    fatal(message);
}

}  // namespace

void fatal(std::string_view message, SourcePlace where) {
    std::string report = "fatal error at ";
    report += where.file_name();
    report += ':';
    report += std::to_string(where.line());
    report += " in ";
    report += where.function_name();
    report += ": ";
    report += message;
    report += '\n';
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    runCleanupOnce();
    // Any other clean-up after a fatal error could touch half-torn toolkit state; end here.
    std::_Exit(kFatalExitStatus);
}

void setFatalCleanup(FatalCleanup cleanup) noexcept { cleanupStep.store(cleanup); }

void reportUncaughtExceptionsAsFatal() noexcept { std::set_terminate(onUncaughtException); }

}  // namespace vornika
