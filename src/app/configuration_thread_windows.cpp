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

// MinGW's headers lack SetThreadDescription (Windows 10 version 1607 on): it is looked up, and the
// thread stays unnamed where it is missing.
void nameThisThread(const wchar_t* name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const FARPROC found = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    if (!found) return;
    // Through void(*)() as the one cast between function pointer types that GCC does not flag.
    reinterpret_cast<SetDescription>(reinterpret_cast<void (*)()>(found))(GetCurrentThread(), name);
}

void report(const char* what) {
    std::fprintf(stderr, "fatal error at %s in the configuration thread: %s\n", __FILE__, what);
    std::fflush(stderr);
}

DWORD WINAPI runJob(LPVOID raw) {
    auto* job = static_cast<Job*>(raw);
    nameThisThread(L"build-context");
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
