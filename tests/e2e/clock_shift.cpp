// Preloaded into the program and its helper processes: a simulated system sleep. CLOCK_BOOTTIME and
// the wall clock run ahead by amounts the test sets while the program runs; CLOCK_MONOTONIC does
// not, just as a suspended Linux machine shows them after waking. The amounts are two signed
// 64-bit nanosecond counts at the start of the file that VORNIKA_CLOCK_SHIFT names:
//   [0, 8)   added to CLOCK_BOOTTIME (the time slept)
//   [8, 16)  added to the wall clock (the time slept plus any setting of the clock)
// The test stops the process tree while it writes them, so no reading sees half a change. The
// pointers are never null: the C library declares them so.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

const volatile std::int64_t* shifts = nullptr;

__attribute__((constructor)) void mapShifts() {
    const char* path = std::getenv("VORNIKA_CLOCK_SHIFT");
    if (!path) return;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    void* mapped = mmap(nullptr, 2 * sizeof(std::int64_t), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped != MAP_FAILED) shifts = static_cast<const volatile std::int64_t*>(mapped);
}

std::int64_t shiftOf(clockid_t clock) {
    if (!shifts) return 0;
    switch (clock) {
        case CLOCK_BOOTTIME:
        case CLOCK_BOOTTIME_ALARM:
            return shifts[0];
        case CLOCK_REALTIME:
        case CLOCK_REALTIME_COARSE:
        case CLOCK_REALTIME_ALARM:
        case CLOCK_TAI:
            return shifts[1];
        default:
            return 0;
    }
}

void add(timespec* time, std::int64_t nanoseconds) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    std::int64_t total = std::int64_t(time->tv_nsec) + nanoseconds % kSecond;
    time->tv_sec += nanoseconds / kSecond + total / kSecond;
    total %= kSecond;
    if (total < 0) {
        total += kSecond;
        time->tv_sec -= 1;
    }
    time->tv_nsec = long(total);
}

int realClockGettime(clockid_t clock, timespec* time) {
    using Function = int (*)(clockid_t, timespec*);
    static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "clock_gettime"));
    return next(clock, time);
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* time) {
    const int result = realClockGettime(clock, time);
    if (result == 0) add(time, shiftOf(clock));
    return result;
}

int gettimeofday(timeval* time, void*) {
    timespec now{};
    const int result = clock_gettime(CLOCK_REALTIME, &now);
    if (result == 0) {
        time->tv_sec = now.tv_sec;
        time->tv_usec = now.tv_nsec / 1000;
    }
    return result;
}

time_t time(time_t* out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (out) *out = now.tv_sec;
    return now.tv_sec;
}

}  // extern "C"
