#include "src/commands/command_handler.hpp"

namespace vornika {

std::string usedMemoryKilobytes(const MemoryReading& reading) {
    const std::uint64_t total = reading.totalBytes / 1000;
    const std::uint64_t available = reading.availableBytes / 1000;
    // A reading that claims more available than total is broken; never answer a wrapped figure.
    return std::to_string(available > total ? 0 : total - available);
}

nlohmann::json timeSleptAnswer(const MachineTime& time) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    return {{"awakeMs", duration_cast<milliseconds>(time.awake).count()},
            {"sleptMs", duration_cast<milliseconds>(time.slept).count()}};
}

std::optional<nlohmann::json> handleCommand(std::string_view name, const nlohmann::json&,
                                            MemoryReader read, MachineTimeReader readTime) {
    if (name == kGetSystemMemory) return nlohmann::json(usedMemoryKilobytes(read()));
    if (name == kGetTimeSlept) return timeSleptAnswer(readTime());
    return std::nullopt;
}

}  // namespace vornika
