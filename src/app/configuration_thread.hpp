#pragma once
// Builds the start-up record on a thread of its own with a large stack, and waits for it.

#include <cstddef>
#include <functional>

#include "config/app_context.hpp"
#include "support/result.hpp"

namespace vornika {

inline constexpr std::size_t kConfigurationStackBytes = 8 * 1024 * 1024;

// Runs `build` on a thread named for its job with an 8 MiB stack and gives its record. When the
// thread fails, its own report has been written and the result is an Error. A thread that
// cannot be started is fatal.
Result<AppContext> buildOnConfigurationThread(const std::function<AppContext()>& build);

}  // namespace vornika
