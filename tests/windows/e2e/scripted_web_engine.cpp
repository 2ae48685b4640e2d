// A web engine with no browser, for the toast test, which needs the notify request's options to be
// chosen: a plain child window stands in for the page, and once the shell is up it sends
// the requests the interface sends, one after the other, through the same path as the real
// view's requests. Each request and its reply go to standard error, for the test to read:
//   scripted-page: request <step> <body>
//   scripted-page: reply <step> <status> <body>
// VORNIKA_SCRIPTED_NOTIFY_OPTIONS, when set, is the JSON of the notify step's options.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "shell/channel_transport.hpp"
#include "shell/win32/main_thread.hpp"
#include "shell/win32/web_engine.hpp"

namespace vornika::shell_win32 {
namespace {

struct Step {
    const char* name;
    const char* body;
    bool fromOwnOrigin = true;
};

// The interface's requests in the order a first start and one completed countdown send them,
// the empty-start warning, and one request from a page that is not the program's.
constexpr Step kScript[] = {
    {"permission", R"({"name":"plugin:notification|request_permission","args":{}})"},
    {"memory", R"({"name":"get_system_memory","args":{}})"},
    {"notify", R"({"name":"plugin:notification|notify","args":{"options":{"title":"Time's up!",)"
               R"("body":"Congrats on completing a session! \ud83c\udf89"}}})"},
    {"completion-dialog",
     R"({"name":"plugin:dialog|message","args":{"message":"Time's up! Congrats on completing )"
     R"(a session! \ud83c\udf89","title":"Timer","kind":"info"}})"},
    {"warning-dialog",
     R"({"name":"plugin:dialog|message","args":{"message":"Please set a valid time before )"
     R"(starting the timer.","title":"Invalid Timer","kind":"warning"}})"},
    {"foreign-page", R"({"name":"get_system_memory","args":{}})", false},
};

void log(const std::string& line) {
    std::fprintf(stderr, "scripted-page: %s\n", line.c_str());
    std::fflush(stderr);
}

struct Page;
void sendStep(const std::shared_ptr<Page>& page, std::size_t index);

struct Page {
    const WebView* view = nullptr;
    std::string origin;
    WebRequestHandler handler;
};

class ScriptedRequest final : public WebRequest {
public:
    ScriptedRequest(std::shared_ptr<Page> page, std::size_t index)
        : page_(std::move(page)), index_(index) {}

    std::string uri() const override { return page_->origin + std::string(kRequestPath); }
    std::string method() const override { return "POST"; }
    std::optional<std::string> header(std::string_view name) const override {
        if (name != "Origin") return std::nullopt;
        return kScript[index_].fromOwnOrigin ? page_->origin : "https://example.com";
    }
    std::string body(std::size_t limit) const override {
        const char* options = std::getenv("VORNIKA_SCRIPTED_NOTIFY_OPTIONS");
        if (options && std::string_view(kScript[index_].name) == "notify") {
            return (R"({"name":"plugin:notification|notify","args":{"options":)" +
                    std::string(options) + "}}")
                .substr(0, limit);
        }
        return std::string(kScript[index_].body).substr(0, limit);
    }
    void respond(const WebResponse& response) override {
        if (answered_) return;
        answered_ = true;
        log(std::string("reply ") + kScript[index_].name + " " + std::to_string(response.status) +
            " " + std::string(response.body.begin(), response.body.end()));
        sendStep(page_, index_ + 1);
    }

private:
    std::shared_ptr<Page> page_;
    std::size_t index_;
    bool answered_ = false;
};

void sendStep(const std::shared_ptr<Page>& page, std::size_t index) {
    if (index >= std::size(kScript) || !page->view) return;
    log(std::string("request ") + kScript[index].name + " " + kScript[index].body);
    page->handler(*page->view, std::make_shared<ScriptedRequest>(page, index));
}

class ScriptedView final : public WebView {
public:
    ScriptedView(HWND parent, std::shared_ptr<Page> page) : page_(std::move(page)) {
        page_->view = this;
        child_ = CreateWindowExW(0, L"STATIC", L"scripted page", WS_CHILD | WS_VISIBLE | SS_CENTER,
                                 0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~ScriptedView() override { page_->view = nullptr; }

    void resize(const RECT& bounds) override {
        MoveWindow(child_, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, TRUE);
    }
    void setVisible(bool visible) override { ShowWindow(child_, visible ? SW_SHOW : SW_HIDE); }
    void focus() override { SetFocus(child_); }
    void parentMoved() override {}
    std::string currentAddress() const override { return page_->origin + "/index.html"; }

private:
    std::shared_ptr<Page> page_;
    HWND child_ = nullptr;
};

class ScriptedEngine final : public WebEngine {
public:
    explicit ScriptedEngine(WebRequestHandler handler) : handler_(std::move(handler)) {}

    Result<std::unique_ptr<WebView>> createView(HWND parent,
                                                const ViewSettings& settings) override {
        auto page = std::make_shared<Page>(Page{nullptr, settings.origin, handler_});
        auto view = std::make_unique<ScriptedView>(parent, page);
        // Like a page's first script: it runs once the shell's start-up turn is over.
        postToMainThread([page] { sendStep(page, 0); });
        return std::unique_ptr<WebView>(std::move(view));
    }

private:
    WebRequestHandler handler_;
};

}  // namespace

Result<std::unique_ptr<WebEngine>> makeWebEngine(EngineSettings settings) {
    return std::unique_ptr<WebEngine>(
        std::make_unique<ScriptedEngine>(std::move(settings.handler)));
}

}  // namespace vornika::shell_win32
