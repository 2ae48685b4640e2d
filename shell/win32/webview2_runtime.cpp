#include "shell/win32/webview2_runtime.hpp"

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "shell/win32/background_pacing.hpp"
#include "shell/win32/com_object.hpp"
#include "shell/win32/wide_text.hpp"

namespace vornika::shell_win32 {
namespace {

using CreateEnvironmentFn =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using BrowserVersionFn = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

constexpr wchar_t kLoaderName[] = L"WebView2Loader.dll";
// The runtime version the pinned SDK was built against (from the SDK, by the build); older
// runtimes lack its interfaces.
constexpr wchar_t kTargetBrowserVersion[] = VORNIKA_WEBVIEW2_TARGET_VERSION;

struct LocalText {
    wchar_t* text = nullptr;
    ~LocalText() { LocalFree(text); }
};

// A copy the caller frees with CoTaskMemFree, as COM's string getters give.
HRESULT copyOut(const std::wstring& value, LPWSTR* out) {
    if (!out) return E_POINTER;
    const std::size_t bytes = (value.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::copy(value.c_str(), value.c_str() + value.size() + 1, *out);
    return S_OK;
}

// The options the environment starts with. The SDK's own implementation needs WRL, which this
// compiler lacks; the loader asks only for these four.
class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, IID_ICoreWebView2EnvironmentOptions> {
public:
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return copyOut(arguments_, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        arguments_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
        return copyOut(language_, value);
    }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
        language_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return copyOut(targetVersion_, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        targetVersion_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
        if (!value) return E_POINTER;
        *value = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
        return S_OK;
    }

private:
    std::wstring arguments_ = kAdditionalBrowserArguments;
    std::wstring language_;
    std::wstring targetVersion_ = kTargetBrowserVersion;
};

Result<std::wstring> programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return Error{"the program's own folder is unknown"};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// %LOCALAPPDATA%\<identifier>, made if missing: the browsing data stays between runs, and the
// program may run from a folder it cannot write to.
Result<std::wstring> userDataFolder(const std::string& identifier) {
    CoTaskText base;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &base.text))) {
        return Error{"the user's local application-data folder is unknown"};
    }
    const std::wstring folder = std::wstring(base.text) + L"\\" + widen(identifier);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return Error{"the web view's data folder " + narrow(folder) + " could not be made"};
    }
    return folder;
}

}  // namespace

std::string describeHresult(HRESULT result) {
    char code[32];
    std::snprintf(code, sizeof(code), "HRESULT 0x%08lX", static_cast<unsigned long>(result));
    std::string text = code;
    LocalText words;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<LPWSTR>(&words.text), 0, nullptr);
    if (length > 0) {
        std::string said = narrow(std::wstring_view(words.text, length));
        while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
            said.pop_back();
        if (!said.empty()) text += ": " + said;
    }
    return text;
}

Status createWebView2Environment(const std::string& identifier, EnvironmentReady ready) {
    auto folder = programFolder();
    if (!folder) return folder.error();
    // Loaded for the life of the process: the environment and its views use it until the end.
    HMODULE loader = LoadLibraryW((*folder + kLoaderName).c_str());
    if (!loader) {
        return Error{"the WebView2 loader is missing: " + narrow(*folder + kLoaderName) +
                     " could not be loaded (error " + std::to_string(GetLastError()) + ")"};
    }
    const auto createEnvironment = reinterpret_cast<CreateEnvironmentFn>(reinterpret_cast<void*>(
        GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
    const auto browserVersion = reinterpret_cast<BrowserVersionFn>(reinterpret_cast<void*>(
        GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
    if (!createEnvironment || !browserVersion) {
        return Error{"the WebView2 loader " + narrow(kLoaderName) + " lacks its entry points"};
    }

    CoTaskText version;
    const HRESULT found = browserVersion(nullptr, &version.text);
    if (FAILED(found) || !version.text) {
        return Error{"the WebView2 runtime is not installed" +
                     (FAILED(found) ? " (" + describeHresult(found) + ")" : std::string())};
    }

    auto dataFolder = userDataFolder(identifier);
    if (!dataFolder) return dataFolder.error();

    auto options = ComPtr<ICoreWebView2EnvironmentOptions>::adopt(new EnvironmentOptions);
    auto handler = makeCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [ready](HRESULT result, ICoreWebView2Environment* environment) {
            if (FAILED(result) || !environment) {
                ready(Error{"the WebView2 environment could not be created (" +
                            describeHresult(FAILED(result) ? result : E_POINTER) + ")"});
            } else {
                ready(ComPtr<ICoreWebView2Environment>::share(environment));
            }
            return S_OK;
        });
    const HRESULT started =
        createEnvironment(nullptr, dataFolder->c_str(), options.get(), handler.get());
    if (FAILED(started)) {
        if (started == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
            return Error{"the WebView2 runtime is not installed (" + describeHresult(started) +
                         ")"};
        }
        return Error{"the WebView2 environment could not be created (" + describeHresult(started) +
                     ")"};
    }
    return success();
}

}  // namespace vornika::shell_win32
