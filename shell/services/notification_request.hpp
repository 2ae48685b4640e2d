#pragma once
// Turns the arguments of "plugin:notification|notify" into the notification to show.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "shell/services/notifier.hpp"
#include "support/result.hpp"

namespace vornika {

// A notification shows a heading and a few lines; these bounds also cap what a flood of pending
// notifications can hold in memory.
inline constexpr std::size_t kMaxNotificationTitleBytes = 1024;
inline constexpr std::size_t kMaxNotificationBodyBytes = 16 * 1024;

// `options` must be a record. Its `title` (when a text; else `defaultTitle`) is the summary and
// its `body` (when a text) the body; nothing else of it is shown.
Result<Notification> parseNotifyRequest(const nlohmann::json& args, std::string_view defaultTitle);

}  // namespace vornika
