// Linked with the program's own allocation-failure handler.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <new>

namespace {

TEST(OutOfMemoryDeathTest, WritesTheByteCountAndAbortsAtOnce) {
    const auto allocateTooMuch = [] {
        volatile std::size_t huge = std::size_t{1} << 62;
        char* p = new char[huge];
        p[0] = 1;
    };
    // The report is the last thing written; abort() skips every exit handler.
    EXPECT_EXIT(allocateTooMuch(), ::testing::KilledBySignal(SIGABRT),
                "memory allocation of 4611686018427387904 bytes failed\n$");
}

}  // namespace
