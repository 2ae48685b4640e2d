#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "src/commands/memory_reading.hpp"

namespace vornika {

MemoryReading readPhysicalMemory() {
    // The two lines needed are near the top; a small stack buffer keeps the call allocation-free.
    std::array<char, 4096> buffer;
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return parseMeminfo(std::string_view(buffer.data(), filled)).value_or(MemoryReading{});
}

}  // namespace vornika
