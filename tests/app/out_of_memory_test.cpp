// Linked with the program's own allocation-failure handler.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace {

TEST(OutOfMemoryDeathTest, WritesTheByteCountAndAbortsAtOnce) {
    const auto allocateTooMuch = [] {
        volatile std::size_t huge = std::size_t{1} << 62;
        char* p = new char[huge];
        p[0] = 1;
    };
    EXPECT_DEATH(allocateTooMuch(), "^memory allocation of 4611686018427387904 bytes failed\n$");
}

}  // namespace
