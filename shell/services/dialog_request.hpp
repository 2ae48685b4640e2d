#pragma once
// Turns the arguments of "plugin:dialog|message" into what the dialog shows.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "shell/services/dialog_presenter.hpp"
#include "support/result.hpp"

namespace vornika {

// Generous for any real message, small enough that a dialog can still lay it out.
inline constexpr std::size_t kMaxDialogMessageBytes = 16 * 1024;
// A title bar or a button shows one short line.
inline constexpr std::size_t kMaxDialogTitleBytes = 256;
inline constexpr std::size_t kMaxDialogButtonBytes = 256;
// `kind` is only compared, never shown; the bound just keeps error texts short.
inline constexpr std::size_t kMaxDialogKindBytes = 256;

// `message` is required; `title` defaults to `defaultTitle`; `kind` picks the icon without regard
// to letter case ("warning", "error", anything else information); `okButtonLabel` is optional.
// Absent and null fields count as not sent.
Result<DialogSpec> parseDialogRequest(const nlohmann::json& args, std::string_view defaultTitle);

}  // namespace vornika
