#pragma once
// Answering the program's own scheme from the toolkit's main thread.

#include <nlohmann/json.hpp>

#include "shell/channel_transport.hpp"
#include "shell/service.hpp"
#include "shell/gtk/web_engine.hpp"
#include "support/result.hpp"

namespace vornika::shell_gtk {

// A reply function that may be called from any thread; it answers `request` on the main thread.
ReplyFn replyOnMainThread(SchemeRequest request);

}  // namespace vornika::shell_gtk
