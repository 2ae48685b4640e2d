// Preloaded into a program under test: logs every change of the process environment together
// with the number of threads the process has at that moment, one line each to the file that
// VORNIKA_ENV_WRITE_LOG names:
//   <pid> <function> <name> threads=<n>
// then makes the change. A write while more than one thread exists races their reads.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int logFile = -1;

// Read while the process still starts, before any thread of its own.
__attribute__((constructor)) void openLog() {
    if (const char* path = std::getenv("VORNIKA_ENV_WRITE_LOG"))
        logFile = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

int threadCount() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    int count = 0;
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

void record(const char* function, const char* name) {
    if (logFile < 0) return;
    std::string entry(name ? name : "");
    entry = entry.substr(0, entry.find('='));  // putenv passes NAME=value
    const std::string line = std::to_string(getpid()) + " " + function + " " + entry +
                             " threads=" + std::to_string(threadCount()) + "\n";
    (void)!write(logFile, line.data(), line.size());
}

template <class Function>
Function real(const char* symbol) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" {

int setenv(const char* name, const char* value, int overwrite) {
    record("setenv", name);
    static const auto next = real<int (*)(const char*, const char*, int)>("setenv");
    return next(name, value, overwrite);
}

int unsetenv(const char* name) {
    record("unsetenv", name);
    static const auto next = real<int (*)(const char*)>("unsetenv");
    return next(name);
}

int putenv(char* assignment) {
    record("putenv", assignment);
    static const auto next = real<int (*)(char*)>("putenv");
    return next(assignment);
}

int clearenv() {
    record("clearenv", "");
    static const auto next = real<int (*)()>("clearenv");
    return next();
}

}  // extern "C"
