#pragma once
// Test-only WebView2 objects for one resource request: its event arguments, the deferral they
// hand out and the environment that makes responses. They speak the interfaces of the SDK's
// WebView2.h and count what they are asked, so that a test can say what reached the view.
// (learn.microsoft.com, ICoreWebView2WebResourceRequestedEventArgs: a response set, or a deferral
// taken and completed after it, answers the request; with neither when the event ends, the
// request goes on to the network.)

#include <WebView2.h>

#include <atomic>

namespace vornika::webview2_fakes {

template <class Interface, const IID& kIid>
class Unknown : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kIid)) {
            return E_NOINTERFACE;
        }
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }  // lives on the stack

    std::atomic<ULONG> references{0};
};

struct Deferral final : Unknown<ICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
    HRESULT STDMETHODCALLTYPE Complete() override {
        ++completions;
        return S_OK;
    }
    int completions = 0;
};

struct Response final
    : Unknown<ICoreWebView2WebResourceResponse, IID_ICoreWebView2WebResourceResponse> {
    HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_StatusCode(int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return E_NOTIMPL; }
};

struct RequestArgs final : Unknown<ICoreWebView2WebResourceRequestedEventArgs,
                                   IID_ICoreWebView2WebResourceRequestedEventArgs> {
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        if (request) *request = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
        if (response) *response = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse*) override {
        ++responses;
        return responseRefused ? E_FAIL : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
        if (!out) return E_POINTER;
        ++deferralsTaken;
        deferral.AddRef();
        *out = &deferral;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
        if (context) *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
        return S_OK;
    }

    Deferral deferral;
    bool responseRefused = false;
    int responses = 0;
    int deferralsTaken = 0;
};

struct Environment final : Unknown<ICoreWebView2Environment, IID_ICoreWebView2Environment> {
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
        IStream*, int, LPCWSTR, LPCWSTR, ICoreWebView2WebResourceResponse** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (responsesFail) return E_OUTOFMEMORY;
        response.AddRef();
        *out = &response;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
        ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
        return E_NOTIMPL;
    }

    Response response;
    bool responsesFail = false;
};

}  // namespace vornika::webview2_fakes
