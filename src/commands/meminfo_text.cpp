// The /proc/meminfo text of Linux, read apart from the file so that it is tested everywhere.
#include <charconv>

#include "src/commands/memory_reading.hpp"

namespace vornika {
namespace {

std::optional<std::uint64_t> fieldKilobytes(std::string_view text, std::string_view field) {
    // Lines look like "MemTotal:       16318508 kB".
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (!line.starts_with(field)) continue;
        line.remove_prefix(field.size());
        while (line.starts_with(' ')) line.remove_prefix(1);
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The kernel writes "kB" but means KiB.
        if (error != std::errc{} || std::string_view(end, line.data() + line.size()) != " kB") {
            return std::nullopt;
        }
        if (value > UINT64_MAX / 1024) return std::nullopt;
        return value * 1024;
    }
    return std::nullopt;
}

}  // namespace

std::optional<MemoryReading> parseMeminfo(std::string_view text) {
    const auto total = fieldKilobytes(text, "MemTotal:");
    const auto available = fieldKilobytes(text, "MemAvailable:");
    if (!total || !available) return std::nullopt;
    return MemoryReading{*total, *available};
}

}  // namespace vornika
