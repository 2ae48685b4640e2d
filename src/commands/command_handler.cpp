#include "src/commands/command_handler.hpp"

namespace vornika {

std::string usedMemoryKilobytes(const MemoryReading& reading) {
    const std::uint64_t total = reading.totalBytes / 1000;
    const std::uint64_t available = reading.availableBytes / 1000;
    // A reading that claims more available than total is broken; never answer a wrapped figure.
    return std::to_string(available > total ? 0 : total - available);
}

std::optional<nlohmann::json> handleCommand(std::string_view name, const nlohmann::json&,
                                            MemoryReader read) {
    if (name != kGetSystemMemory) return std::nullopt;
    return nlohmann::json(usedMemoryKilobytes(read()));
}

}  // namespace vornika
