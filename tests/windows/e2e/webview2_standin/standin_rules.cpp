#include "webview2_standin/standin_rules.hpp"

#include <objbase.h>

#include <algorithm>

namespace standin {
namespace {

struct Tally {
    int checked = 0;
    int failed = 0;
};
Tally reference;
Tally program;
DWORD browserThread = 0;

}  // namespace

void log(const std::string& line) {
    // Straight to the handle: the program's C runtime may buffer its own stderr differently.
    const std::string text = "webview2-standin: " + line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

namespace {

bool count(Tally& tally, const char* word, bool held, const char* name, const std::string& detail) {
    ++tally.checked;
    if (!held) {
        ++tally.failed;
        log(std::string(word) + " " + name + (detail.empty() ? "" : ": " + detail));
    }
    return held;
}

}  // namespace

bool rule(bool held, const char* name, const std::string& detail) {
    return count(reference, "BROKEN", held, name, detail);
}

bool accept(bool held, const char* name, const std::string& detail) {
    return count(program, "REJECTED", held, name, detail);
}

HRESULT unimplemented(const char* method) {
    rule(false, "the program calls only what the stand-in implements", method);
    return E_NOTIMPL;
}

void printSummary() {
    log(std::to_string(reference.checked) + " reference rules checked, " +
        std::to_string(reference.failed) + " broken; " + std::to_string(program.checked) +
        " program checks, " + std::to_string(program.failed) + " rejected");
}

void setBrowserThread() {
    if (browserThread == 0) browserThread = GetCurrentThreadId();
}

bool onBrowserThread() { return GetCurrentThreadId() == browserThread; }

// "The WebView2 must be created on a UI thread that uses a message pump. All callbacks occur on
// that thread, and requests into the WebView2 must be done on that thread."
// https://learn.microsoft.com/microsoft-edge/webview2/concepts/threading-model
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
