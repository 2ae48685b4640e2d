#pragma once
// The host's own commands, reached by requests without the "plugin:" prefix.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "src/commands/memory_reading.hpp"
#include "support/machine_time.hpp"

namespace vornika {

inline constexpr std::string_view kGetSystemMemory = "get_system_memory";
// How long the machine has been awake and how long it slept: the page's clock may stand still in
// a sleep, and this is how it learns what it missed.
inline constexpr std::string_view kGetTimeSlept = "get_time_slept";

// Used physical memory in kilobytes of 1,000 bytes, as decimal digits. Each figure is truncated
// before the subtraction, so 2,000 total with 999 available gives "2".
std::string usedMemoryKilobytes(const MemoryReading& reading);

// {"awakeMs": n, "sleptMs": n}, whole milliseconds since the machine started.
nlohmann::json timeSleptAnswer(const MachineTime& time);

using MemoryReader = MemoryReading (*)();
using MachineTimeReader = MachineTime (*)();

// Claims exactly "get_system_memory", answered with a JSON string of digits, and
// "get_time_slept", answered with `timeSleptAnswer`; the arguments of either are not read. Declines
// every other name by giving nothing.
std::optional<nlohmann::json> handleCommand(std::string_view name, const nlohmann::json& args,
                                            MemoryReader read = readPhysicalMemory,
                                            MachineTimeReader readTime = readMachineTime);

}  // namespace vornika
