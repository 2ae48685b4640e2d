#pragma once
// Reaching the WebView2 runtime: the loader DLL beside the program, the runtime it finds, and the
// environment the program's views share.

#include <WebView2.h>
#include <windows.h>

#include <functional>
#include <string>

#include "shell/win32/com_ptr.hpp"
#include "support/result.hpp"

namespace vornika::shell_win32 {

using EnvironmentReady = std::function<void(Result<ComPtr<ICoreWebView2Environment>>)>;

// Loads WebView2Loader.dll from the program's folder, checks that a runtime is installed and
// starts making the environment, with its browsing data in the user's local application-data
// folder under `identifier`. `ready` runs later on this thread, in the event loop. An error
// here says what is missing: the loader, the runtime, or the data folder.
Status createWebView2Environment(const std::string& identifier, EnvironmentReady ready);

// "HRESULT 0x80070002" and the system's words for it, for reports.
std::string describeHresult(HRESULT result);

}  // namespace vornika::shell_win32
