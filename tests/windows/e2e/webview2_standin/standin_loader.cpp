// The loader's two entry points the program finds with GetProcAddress, and the end of the run.
// https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/webview2-idl#createcorewebview2environmentwithoptions

#include <WebView2.h>
#include <shlobj.h>

#include <cwctype>
#include <string>

#include "webview2_standin/standin_browser.hpp"
#include "webview2_standin/standin_loop.hpp"
#include "webview2_standin/standin_rules.hpp"
#include "webview2_standin/standin_script.hpp"

namespace {

using namespace standin;

std::wstring lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring getText(HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*getter)(LPWSTR*),
                     ICoreWebView2EnvironmentOptions* options) {
    LPWSTR text = nullptr;
    if (FAILED((options->*getter)(&text)) || !text) return {};
    std::wstring value = text;
    CoTaskMemFree(text);
    return value;
}

void checkOptions(PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options) {
    wchar_t* local = nullptr;
    std::wstring expected;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
        expected = std::wstring(local) + L"\\com.vornika.app";
    }
    CoTaskMemFree(local);
    // "userDataFolder: ... the path of the user data folder"; the program keeps its browsing
    // data per user, in its own folder.
    rule(userDataFolder && lower(userDataFolder) == lower(expected),
         "the user-data folder is %LOCALAPPDATA%\\com.vornika.app",
         userDataFolder ? narrow(userDataFolder) : std::string("none"));
    rule(options != nullptr, "the environment is made with options");
    if (!options) return;
    // "AdditionalBrowserArguments: Changes the behavior of the WebView."
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2environmentoptions
    const std::wstring arguments =
        getText(&ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, options);
    rule(arguments.find(L"--disable-background-timer-throttling") != std::wstring::npos,
         "the options carry the hidden-timing browser argument", narrow(arguments.c_str()));
    // "TargetCompatibleBrowserVersion: ... the version of the WebView2 Runtime binaries required
    // to be compatible with the calling application"; the SDK names it for its own headers.
    const std::wstring target =
        getText(&ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, options);
    rule(target == STANDIN_SDK_TARGET_VERSION,
         "the target browser version is the one of the SDK the program was built with",
         narrow(target.c_str()));
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    setBrowserThread();
    startLoop();
    checkThread("CreateCoreWebView2EnvironmentWithOptions");
    if (!handler) return E_POINTER;
    checkOptions(userDataFolder, options);
    startScript();
    auto done = Ref<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
    // "environmentCreatedHandler: ... invoked with the result once created", later.
    later([done] {
        auto environment = makeEnvironment();
        if (!environment) log("the environment fails, as told");
        done->Invoke(environment ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
                     environment.get());
    });
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
    return copyOut(STANDIN_SDK_TARGET_VERSION, version);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // The process is ending (or let the loader go): the run is over.
    if (reason == DLL_PROCESS_DETACH) printSummary();
    return TRUE;
}
