#pragma once
// The machine's physical memory, read afresh from the operating system.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vornika {

struct MemoryReading {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};

// Total and available physical memory in bytes; both 0 when the system cannot be read.
// One implementation per platform (memory_reading_linux.cpp, memory_reading_windows.cpp).
MemoryReading readPhysicalMemory();

// MemTotal and MemAvailable of a /proc/meminfo text, in bytes; nothing when either is missing.
std::optional<MemoryReading> parseMeminfo(std::string_view text);

}  // namespace vornika
