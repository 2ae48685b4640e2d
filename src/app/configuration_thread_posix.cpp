#include <pthread.h>

#include <cstdio>
#include <cstring>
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

void* runJob(void* raw) {
    auto* job = static_cast<Job*>(raw);
    pthread_setname_np(pthread_self(), "build-context");
    try {
        job->record.emplace((*job->build)());
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("unknown error");
    }
    return nullptr;
}

}  // namespace

Result<AppContext> buildOnConfigurationThread(const std::function<AppContext()>& build) {
    Job job{&build, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, kConfigurationStackBytes);
    pthread_t thread{};
    if (error == 0) error = pthread_create(&thread, &attributes, runJob, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
    }
    pthread_join(thread, nullptr);
    if (!job.record) return Error{"the configuration thread failed"};
    return std::move(*job.record);
}

}  // namespace vornika
