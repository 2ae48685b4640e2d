#include "webview2_standin/standin_requests.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <utility>

#include "webview2_standin/standin_loop.hpp"
#include "webview2_standin/standin_rules.hpp"
#include "webview2_standin/webview2_stubs.hpp"

namespace standin {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A request body as the network gives it: a few bytes a read, so a reader that stops at the
// first short read loses the rest.
class ShortReadStream final : public Unknown<IStream> {
public:
    explicit ShortReadStream(std::string data) : data_(std::move(data)) {}

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
        if (!buffer) return STG_E_INVALIDPOINTER;
        const ULONG count =
            static_cast<ULONG>(std::min<std::size_t>({size, 3, data_.size() - position_}));
        std::copy_n(data_.data() + position_, count, static_cast<char*>(buffer));
        position_ += count;
        if (read) *read = count;
        return count < size ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override {
        return unimplemented("IStream::Write");
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override {
        return unimplemented("IStream::Seek");
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override {
        return unimplemented("IStream::SetSize");
    }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override {
        return unimplemented("IStream::CopyTo");
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return unimplemented("IStream::Commit"); }
    HRESULT STDMETHODCALLTYPE Revert() override { return unimplemented("IStream::Revert"); }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return unimplemented("IStream::LockRegion");
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return unimplemented("IStream::UnlockRegion");
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override {
        return unimplemented("IStream::Stat");
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return unimplemented("IStream::Clone"); }

private:
    bool answers(REFIID iid) const override {
        return among(iid, {&IID_ISequentialStream, &IID_IStream});
    }
    std::string data_;
    std::size_t position_ = 0;
};

class RequestHeaders final : public Unknown<ICoreWebView2HttpRequestHeadersStub> {
public:
    explicit RequestHeaders(std::map<std::string, std::string> headers) {
        for (auto& [name, value] : headers) headers_.emplace(lower(name), std::move(value));
    }
    HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* found) override {
        if (!name || !found) return E_POINTER;
        *found = headers_.count(lower(narrow(name))) ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
        if (!name || !value) return E_POINTER;
        const auto found = headers_.find(lower(narrow(name)));
        if (found == headers_.end()) {
            *value = nullptr;
            return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        }
        return copyOut(widen(found->second), value);
    }

private:
    bool answers(REFIID iid) const override {
        return among(iid, {&IID_ICoreWebView2HttpRequestHeaders});
    }
    std::map<std::string, std::string> headers_;
};

class Request final : public Unknown<ICoreWebView2WebResourceRequestStub> {
public:
    explicit Request(PageRequest request) : request_(std::move(request)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        return copyOut(widen(request_.uri), uri);
    }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
        return copyOut(widen(request_.method), method);
    }
    // "The HTTP request message body as stream. POST data should be here."
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2webresourcerequest
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
        if (!content) return E_POINTER;
        *content = nullptr;
        if (request_.body.empty()) return S_OK;
        *content = new ShortReadStream(request_.body);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
        if (!headers) return E_POINTER;
        *headers = new RequestHeaders(request_.headers);
        return S_OK;
    }

private:
    bool answers(REFIID iid) const override {
        return among(iid, {&IID_ICoreWebView2WebResourceRequest});
    }
    PageRequest request_;
};

// What CreateWebResourceResponse made; only the stand-in reads it.
class Response final : public Unknown<ICoreWebView2WebResourceResponseStub> {
public:
    Response(IStream* content, int status, std::wstring reason, std::wstring headers)
        : content_(Ref<IStream>::share(content)),
          status_(status),
          reason_(std::move(reason)),
          headers_(std::move(headers)) {
        live().insert(this);
    }
    ~Response() override { live().erase(this); }

    static Response* find(ICoreWebView2WebResourceResponse* response) {
        const auto found = live().find(response);
        return found == live().end() ? nullptr : static_cast<Response*>(*found);
    }

    PageAnswer read() const {
        PageAnswer answer;
        answer.status = status_;
        answer.reason = narrow(reason_.c_str());
        const std::string headers = narrow(headers_.c_str());
        std::size_t start = 0;
        while (start < headers.size()) {
            std::size_t end = headers.find("\r\n", start);
            if (end == std::string::npos) end = headers.size();
            const std::string line = headers.substr(start, end - start);
            if (const auto colon = line.find(':'); colon != std::string::npos) {
                std::size_t value = colon + 1;
                while (value < line.size() && line[value] == ' ') ++value;
                answer.headers[lower(line.substr(0, colon))] = line.substr(value);
            }
            start = end + 2;
        }
        if (content_) {
            char chunk[4096];
            for (;;) {
                ULONG read = 0;
                if (FAILED(content_->Read(chunk, sizeof(chunk), &read)) || read == 0) break;
                answer.body.append(chunk, read);
            }
        }
        return answer;
    }

private:
    static std::set<ICoreWebView2WebResourceResponse*>& live() {
        static std::set<ICoreWebView2WebResourceResponse*> responses;
        return responses;
    }
    bool answers(REFIID iid) const override {
        return among(iid, {&IID_ICoreWebView2WebResourceResponse});
    }
    Ref<IStream> content_;
    int status_;
    std::wstring reason_;
    std::wstring headers_;
};

// One request in flight: settled once, by the deferral's Complete or, without a deferral, when
// the handler returns.
struct Exchange {
    std::string uri;
    AnswerReady ready;
    Ref<ICoreWebView2WebResourceResponse> response;
    bool deferred = false;
    bool settled = false;

    void settle(const char* how) {
        if (settled) return;
        settled = true;
        Response* answer = response ? Response::find(response.get()) : nullptr;
        // Without a response the request goes on to the network (paraphrase of put_Response:
        // the request is completed with the response that is set), and the browser resolves
        // every *.localhost name to this machine. The program promises none goes out.
        // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2webresourcerequestedeventargs#put_response
        accept(answer != nullptr, "no request of the interface goes to the network",
               std::string(how) + " for " + uri);
        auto done = std::move(ready);
        if (answer) {
            done(answer->read());
        } else {
            done(std::nullopt);
        }
    }
};

class Deferral final : public Unknown<ICoreWebView2DeferralStub> {
public:
    explicit Deferral(std::shared_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
    // "Completes the associated deferred event. Complete should only be run once for each
    // deferral taken."
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2deferral
    HRESULT STDMETHODCALLTYPE Complete() override {
        checkThread("ICoreWebView2Deferral::Complete");
        rule(!completed_, "a deferral is completed once", exchange_->uri);
        if (completed_) return E_UNEXPECTED;
        completed_ = true;
        exchange_->settle("its deferral was completed without a response");
        return S_OK;
    }

private:
    bool answers(REFIID iid) const override { return among(iid, {&IID_ICoreWebView2Deferral}); }
    std::shared_ptr<Exchange> exchange_;
    bool completed_ = false;
};

class RequestedArgs final : public Unknown<ICoreWebView2WebResourceRequestedEventArgsStub> {
public:
    RequestedArgs(PageRequest request, std::shared_ptr<Exchange> exchange)
        : context_(request.context),
          refuseDeferral_(request.refuseDeferral),
          request_(Ref<ICoreWebView2WebResourceRequest>::adopt(new Request(std::move(request)))),
          exchange_(std::move(exchange)) {}

    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        if (!request) return E_POINTER;
        *request = request_.get();
        request_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
        return giveOut(context_, context);
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        checkThread("ICoreWebView2WebResourceRequestedEventArgs::put_Response");
        rule(!exchange_->settled, "put_Response comes before the request is settled",
             exchange_->uri);
        rule(Response::find(response) != nullptr,
             "a response comes from the environment's CreateWebResourceResponse", exchange_->uri);
        exchange_->response = Ref<ICoreWebView2WebResourceResponse>::share(response);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
        if (!deferral) return E_POINTER;
        *deferral = nullptr;
        if (refuseDeferral_) return E_FAIL;
        exchange_->deferred = true;
        *deferral = new Deferral(exchange_);
        return S_OK;
    }

private:
    bool answers(REFIID iid) const override {
        return among(iid, {&IID_ICoreWebView2WebResourceRequestedEventArgs});
    }
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
    bool refuseDeferral_;
    Ref<ICoreWebView2WebResourceRequest> request_;
    std::shared_ptr<Exchange> exchange_;
};

}  // namespace

void sendRequest(ICoreWebView2* view, ICoreWebView2WebResourceRequestedEventHandler* handler,
                 const std::vector<RequestFilter>& filters, PageRequest request,
                 AnswerReady ready) {
    if (!filtersMatch(filters, request.uri, request.context)) {
        log("went to the network: " + request.uri);
        accept(false, "no request of the interface goes to the network",
               "no filter matches " + request.uri);
        return ready(std::nullopt);
    }
    request.uri = normaliseAddress(request.uri);
    auto exchange = std::make_shared<Exchange>();
    exchange->uri = request.uri;
    exchange->ready = std::move(ready);
    auto args = make<RequestedArgs>(std::move(request), exchange);
    deliver("WebResourceRequested", [&] { handler->Invoke(view, args.get()); });
    // "Obtain an `ICoreWebView2Deferral` object and put the event into a deferred state." Without
    // one, the request is decided when the handler returns.
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2webresourcerequestedeventargs
    if (!exchange->deferred)
        exchange->settle("the handler returned without a deferral or a response");
}

Ref<ICoreWebView2WebResourceResponse> makeResponse(IStream* content, int status,
                                                   const wchar_t* reason, const wchar_t* headers) {
    return Ref<ICoreWebView2WebResourceResponse>::adopt(
        new Response(content, status, reason ? reason : L"", headers ? headers : L""));
}

}  // namespace standin
