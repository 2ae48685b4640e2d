#pragma once
// Work handed to the main thread from any thread: replies of the services' workers to the page,
// and the event loop's first turn. Runs in the order posted, one call at a time.

#include <functional>

#include "support/result.hpp"

namespace vornika::shell_win32 {

// Once, on the main thread, before anything is posted.
Status startMainThreadQueue();

// From any thread. Calls posted after the event loop has ended never run.
void postToMainThread(std::function<void()> call);

}  // namespace vornika::shell_win32
