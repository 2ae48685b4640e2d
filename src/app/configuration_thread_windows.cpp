#include <windows.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "src/app/configuration_thread.hpp"
#include "support/fatal.hpp"

namespace vornika {
namespace {

struct Job {
    const std::function<AppContext()>* build;
    std::optional<AppContext> record;
};

void report(const char* what) {
    std::fprintf(stderr, "fatal error at %s in the configuration thread: %s\n", __FILE__, what);
    std::fflush(stderr);
}

DWORD WINAPI runJob(LPVOID raw) {
    auto* job = static_cast<Job*>(raw);
    SetThreadDescription(GetCurrentThread(), L"build-context");
    try {
        job->record.emplace((*job->build)());
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("unknown error");
    }
    return 0;
}

}  // namespace

Result<AppContext> buildOnConfigurationThread(const std::function<AppContext()>& build) {
    Job job{&build, std::nullopt};
    HANDLE thread = CreateThread(nullptr, kConfigurationStackBytes, runJob, &job,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) {
        fatal("unable to create thread with 8MiB stack: error " + std::to_string(GetLastError()));
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    if (!job.record) return Error{"the configuration thread failed"};
    return std::move(*job.record);
}

}  // namespace vornika
