#pragma once
// The host's own commands, reached by requests without the "plugin:" prefix.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/commands/memory_reading.hpp"

namespace vornika {

inline constexpr std::string_view kGetSystemMemory = "get_system_memory";

// Used physical memory in kilobytes of 1,000 bytes, as decimal digits. Each figure is truncated
// before the subtraction, so 2,000 total with 999 available gives "2".
std::string usedMemoryKilobytes(const MemoryReading& reading);

using MemoryReader = MemoryReading (*)();

// Claims exactly "get_system_memory" (arguments ignored) and answers a JSON string of digits;
// declines every other name by giving nothing.
std::optional<nlohmann::json> handleCommand(std::string_view name, const nlohmann::json& args,
                                            MemoryReader read = readPhysicalMemory);

}  // namespace vornika
