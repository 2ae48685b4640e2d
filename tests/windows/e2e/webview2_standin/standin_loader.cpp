// The loader's two entry points the program finds with GetProcAddress, and the end of the run.
// https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/webview2-idl#createcorewebview2environmentwithoptions

#include <WebView2.h>
#include <objbase.h>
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

// The program's own choices for its environment: acceptance checks, not the reference's rules.
void checkOptions(PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options) {
    wchar_t* local = nullptr;
    std::wstring expected;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
        expected = std::wstring(local) + L"\\com.vornika.app";
    }
    CoTaskMemFree(local);
    // The program keeps its browsing data per user, in a folder named for it.
    accept(userDataFolder && lower(userDataFolder) == lower(expected),
           "the user-data folder is %LOCALAPPDATA%\\com.vornika.app",
           userDataFolder ? narrow(userDataFolder) : std::string("none"));
    accept(options != nullptr, "the environment is made with options");
    if (!options) return;
    // A hidden window's countdown keeps its pace: the program asks for that argument.
    const std::wstring arguments =
        getText(&ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, options);
    accept(arguments.find(L"--disable-background-timer-throttling") != std::wstring::npos,
           "the options carry the hidden-timing browser argument", narrow(arguments.c_str()));
    // The program asks for the runtime its SDK was made for.
    const std::wstring target =
        getText(&ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, options);
    accept(target == STANDIN_SDK_TARGET_VERSION,
           "the target browser version is the one of the SDK the program was built with",
           narrow(target.c_str()));
}

// "The app is expected to run `CoInitializeEx` before running
// `CreateCoreWebView2EnvironmentWithOptions`. ... If `CoInitializeEx` did not run or previously
// ran with `COINIT_MULTITHREADED`, `CreateCoreWebView2EnvironmentWithOptions` fails with one of
// the following errors. CO_E_NOTINITIALIZED - if CoInitializeEx was not called RPC_E_CHANGED_MODE
// - if CoInitializeEx was previously called with COINIT_MULTITHREADED"
// https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/webview2-idl#createcorewebview2environmentwithoptions
// The error the real runtime gives for the calling thread's apartment, or S_OK.
HRESULT apartmentError() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    const HRESULT found = CoGetApartmentType(&type, &qualifier);
    HRESULT error = S_OK;
    if (found == CO_E_NOTINITIALIZED ||
        (SUCCEEDED(found) && qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA)) {
        error = CO_E_NOTINITIALIZED;
    } else if (FAILED(found) || type == APTTYPE_MTA) {
        error = RPC_E_CHANGED_MODE;
    }
    rule(error == S_OK, "the environment is made on a thread of a single-threaded apartment",
         error == CO_E_NOTINITIALIZED ? "COM not initialised" : "not a single-threaded apartment");
    return error;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    setBrowserThread();
    startLoop();
    checkThread("CreateCoreWebView2EnvironmentWithOptions");
    if (const HRESULT error = apartmentError(); FAILED(error)) return error;
    if (!handler) return E_POINTER;
    checkOptions(userDataFolder, options);
    startScript();
    auto done = Ref<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
    // "`environmentCreatedHandler` is the handler result to the async operation": it runs later.
    whenEnvironmentWanted([done] {
        auto environment = makeEnvironment();
        if (!environment) log("the environment fails, as told");
        deliver("the environment's completion", [&] {
            done->Invoke(environment ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
                         environment.get());
        });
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
