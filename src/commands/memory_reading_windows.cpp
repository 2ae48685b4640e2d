#include <windows.h>

#include "src/commands/memory_reading.hpp"

namespace vornika {

MemoryReading readPhysicalMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    // A failed call leaves the zero-filled record, which reads as 0 used.
    GlobalMemoryStatusEx(&status);
    return MemoryReading{status.ullTotalPhys, status.ullAvailPhys};
}

}  // namespace vornika
