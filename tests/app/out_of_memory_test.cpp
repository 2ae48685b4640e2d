// Linked with the program's own allocation-failure handler.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <limits>
#include <new>
#include <string>

namespace {

// The allocations below are never used; handing each result to a volatile object keeps an
// optimising compiler from removing them, as it may remove any allocation whose result is unused.
void* volatile escaped = nullptr;

constexpr std::size_t kHuge = std::size_t{1} << 62;
constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();

// A size the compiler cannot see, so that it neither folds nor warns about it.
std::size_t opaque(std::size_t bytes) {
    volatile std::size_t hidden = bytes;
    return hidden;
}

// abort() on POSIX systems; on Windows the process is terminated with abort()'s status, 3.
#ifdef _WIN32
const auto abnormalEnd = ::testing::ExitedWithCode(3);
#else
const auto abnormalEnd = ::testing::KilledBySignal(SIGABRT);
#endif

struct Case {
    const char* what;
    void (*allocate)();
    std::string report;
};

TEST(OutOfMemoryDeathTest, EachAllocationFormWritesTheByteCountAndAbortsAtOnce) {
    const Case cases[] = {
        {"new", [] { escaped = ::operator new(opaque(kHuge)); }, std::to_string(kHuge)},
        {"new[]", [] { escaped = new char[opaque(kHuge)]; }, std::to_string(kHuge)},
        {"aligned new", [] { escaped = ::operator new (opaque(kHuge), std::align_val_t{64}); },
         std::to_string(kHuge)},
        // Rounding this size up to the alignment would wrap around to a tiny block.
        {"aligned new[] of nearly the largest size",
         [] { escaped = ::operator new[](opaque(kLargest - 1), std::align_val_t{64}); },
         std::to_string(kLargest - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The report is the last thing written; no exit handler runs.
        EXPECT_EXIT(c.allocate(), abnormalEnd,
                    "memory allocation of " + c.report + " bytes failed\n$");
    }
}

}  // namespace
