// Any text as the system's memory report: a reading comes only from two well-formed lines, and
// the used figure the page gets is always plain digits no larger than the total.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_checks.hpp"
#include "src/commands/command_handler.hpp"

namespace {

using namespace vornika;
using fuzzing::require;

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reading = parseMeminfo(text);
    if (!reading) return 0;
    require(text.find("MemTotal:") != std::string_view::npos &&
                text.find("MemAvailable:") != std::string_view::npos,
            "a reading needs both lines");
    require(reading->totalBytes % 1024 == 0 && reading->availableBytes % 1024 == 0,
            "the report counts in KiB");
    const std::string used = usedMemoryKilobytes(*reading);
    require(allDigits(used), "the used figure is plain digits");
    require(std::stoull(used) <= reading->totalBytes / 1000, "no more used than there is");
    return 0;
}
