#include "webview2_standin/standin_events.hpp"

#include "webview2_standin/standin_com.hpp"
#include "webview2_standin/standin_loop.hpp"
#include "webview2_standin/standin_rules.hpp"
#include "webview2_standin/webview2_stubs.hpp"

namespace standin {
namespace {

UINT64 nextNavigationId = 1;

class NavigationArgs final : public Unknown<ICoreWebView2NavigationStartingEventArgsStub> {
public:
    explicit NavigationArgs(std::string uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copyOut(widen(uri_), uri); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
        return giveOut(FALSE, value);
    }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override {
        return giveOut(FALSE, value);
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override { return giveOut(cancel_, value); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
        cancel_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override { return giveOut(id_, id); }
    bool cancelled() const { return cancel_ != FALSE; }

private:
    bool answers(REFIID iid) const override {
        return among(iid, {&IID_ICoreWebView2NavigationStartingEventArgs});
    }
    std::string uri_;
    BOOL cancel_ = FALSE;
    UINT64 id_ = nextNavigationId++;
};

class NewWindowArgs final : public Unknown<ICoreWebView2NewWindowRequestedEventArgsStub> {
public:
    explicit NewWindowArgs(std::string uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copyOut(widen(uri_), uri); }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override { return giveOut(handled_, value); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
        return giveOut(TRUE, value);
    }
    // A new window the program would give here opens; the program must never give one.
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
        accept(window == nullptr, "no new window opens", uri_);
        return S_OK;
    }
    bool handled() const { return handled_ != FALSE; }

private:
    bool answers(REFIID iid) const override {
        return among(iid, {&IID_ICoreWebView2NewWindowRequestedEventArgs});
    }
    std::string uri_;
    BOOL handled_ = FALSE;
};

class ProcessFailedArgs final : public Unknown<ICoreWebView2ProcessFailedEventArgsStub> {
public:
    explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
    HRESULT STDMETHODCALLTYPE
    get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
        return giveOut(kind_, kind);
    }

private:
    bool answers(REFIID iid) const override {
        return among(iid, {&IID_ICoreWebView2ProcessFailedEventArgs});
    }
    COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

}  // namespace

bool raiseNavigation(ICoreWebView2NavigationStartingEventHandler* handler, ICoreWebView2* view,
                     const std::string& uri) {
    auto args = make<NavigationArgs>(uri);
    deliver("NavigationStarting", [&] { handler->Invoke(view, args.get()); });
    return args->cancelled();
}

bool raiseNewWindow(ICoreWebView2NewWindowRequestedEventHandler* handler, ICoreWebView2* view,
                    const std::string& uri) {
    auto args = make<NewWindowArgs>(uri);
    deliver("NewWindowRequested", [&] { handler->Invoke(view, args.get()); });
    return args->handled();
}

void raiseProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, ICoreWebView2* view,
                        COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    auto args = make<ProcessFailedArgs>(kind);
    deliver("ProcessFailed", [&] { handler->Invoke(view, args.get()); });
}

}  // namespace standin
