#include "webview2_standin/standin_rules.hpp"

#include <objbase.h>

#include <algorithm>

namespace standin {
namespace {

int checked = 0;
int broken = 0;
DWORD browserThread = 0;

}  // namespace

void log(const std::string& line) {
    // Straight to the handle: the program's C runtime may buffer its own stderr differently.
    const std::string text = "webview2-standin: " + line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

bool rule(bool held, const char* name, const std::string& detail) {
    ++checked;
    if (!held) {
        ++broken;
        log(std::string("BROKEN ") + name + (detail.empty() ? "" : ": " + detail));
    }
    return held;
}

HRESULT unimplemented(const char* method) {
    rule(false, "the program calls only what the stand-in implements", method);
    return E_NOTIMPL;
}

void printSummary() {
    log(std::to_string(checked) + " rules checked, " + std::to_string(broken) + " broken");
}

void setBrowserThread() {
    if (browserThread == 0) browserThread = GetCurrentThreadId();
}

bool onBrowserThread() { return GetCurrentThreadId() == browserThread; }

// "The WebView2 must be created on a UI thread ... Invoke all WebView2 methods on that same UI
// thread." https://learn.microsoft.com/microsoft-edge/webview2/concepts/threading-model
void checkThread(const char* call) {
    rule(onBrowserThread(), "calls on the thread that made the environment", call);
}

std::string narrow(const wchar_t* text) {
    if (!text || !*text) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(size, 1)) - 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

HRESULT copyOut(const std::wstring& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::copy(text.c_str(), text.c_str() + text.size() + 1, *out);
    return S_OK;
}

}  // namespace standin
