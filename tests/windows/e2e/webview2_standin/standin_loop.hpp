#pragma once
// Work for later turns of the program's own event loop, on the thread that made the environment,
// as the browser's events and completions come in WebView2.

#include <functional>

namespace standin {

void startLoop();
// Runs `work` on a later turn of the loop; `turns` more than one puts it further back.
void later(std::function<void()> work, int turns = 1);
// Runs `work` once `milliseconds` have passed, in the loop.
void after(unsigned milliseconds, std::function<void()> work);
// Calls one of the program's handlers through `invoke`. The browser's own work waits while a
// handler runs, as WebView2's callbacks run one at a time; a message loop the handler runs
// inside breaks the reference's rule on reentrancy.
void deliver(const char* what, const std::function<void()>& invoke);

}  // namespace standin
