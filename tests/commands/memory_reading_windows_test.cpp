#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "src/commands/memory_reading.hpp"

namespace vornika {
namespace {

MEMORYSTATUSEX systemStatus() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    EXPECT_TRUE(GlobalMemoryStatusEx(&status));
    return status;
}

// The reading is the system's own figures of this moment: the same total, and an available
// figure between two readings taken around the system's (other programs on the machine move it
// a little in between).
TEST(ReadPhysicalMemoryWindows, GivesTheSystemsFiguresOfThisMoment) {
    const MemoryReading before = readPhysicalMemory();
    const MEMORYSTATUSEX status = systemStatus();
    const MemoryReading after = readPhysicalMemory();

    EXPECT_GT(status.ullTotalPhys, 64ull << 20);
    EXPECT_EQ(before.totalBytes, status.ullTotalPhys);
    EXPECT_EQ(after.totalBytes, status.ullTotalPhys);
    EXPECT_GT(after.availableBytes, 0u);
    EXPECT_LE(after.availableBytes, after.totalBytes);

    const std::uint64_t slack = 256ull << 20;
    const std::uint64_t low = std::min(before.availableBytes, after.availableBytes);
    const std::uint64_t high = std::max(before.availableBytes, after.availableBytes);
    EXPECT_GE(status.ullAvailPhys + slack, low);
    EXPECT_LE(status.ullAvailPhys, high + slack);
}

}  // namespace
}  // namespace vornika
