#include "webview2_standin/standin_script.hpp"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "webview2_standin/standin_browser.hpp"
#include "webview2_standin/standin_events.hpp"
#include "webview2_standin/standin_loop.hpp"
#include "webview2_standin/standin_requests.hpp"
#include "webview2_standin/standin_rules.hpp"

namespace standin {
namespace {

using Next = std::function<void()>;

std::string run;
std::string origin;  // scheme://host of the first address
Next onDocument;     // what comes once the next document is shown
bool started = false;

std::string environmentText(const char* name) {
    char value[512];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

std::string originOf(const std::string& address) {
    const auto scheme = address.find("://");
    if (scheme == std::string::npos) return address;
    const auto path = address.find_first_of("/?#", scheme + 3);
    return address.substr(0, path);
}

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void finish() { log(run + " done"); }

// Runs the steps one after the other; each calls its `next` when it is over.
void sequence(std::shared_ptr<std::vector<std::function<void(Next)>>> steps, std::size_t index,
              Next last) {
    if (index >= steps->size()) return last();
    (*steps)[index]([steps, index, last] { sequence(steps, index + 1, last); });
}

void inSequence(std::vector<std::function<void(Next)>> steps, Next last) {
    sequence(std::make_shared<std::vector<std::function<void(Next)>>>(std::move(steps)), 0,
             std::move(last));
}

// -- documents ---------------------------------------------------------------------------------

void checkDocument(const std::string& address, const std::optional<PageAnswer>& answer) {
    if (!answer) return;
    const std::string type = answer->headers.count("content-type")
                                 ? answer->headers.at("content-type")
                                 : std::string("none");
    const std::string head = lower(answer->body.substr(0, 15));
    accept(answer->status == 200, "the first document is answered with status 200",
           std::to_string(answer->status));
    accept(type.rfind("text/html", 0) == 0, "the first document is text/html", type);
    accept(head == "<!doctype html>" && answer->body.find("</html>") != std::string::npos,
           "the first document is a whole HTML page", answer->body.substr(0, 60));
    if (const std::string dump = environmentText("STANDIN_DOCUMENT_DUMP"); !dump.empty()) {
        if (FILE* file = std::fopen(dump.c_str(), "wb")) {
            std::fwrite(answer->body.data(), 1, answer->body.size(), file);
            std::fclose(file);
        }
    }
    log("document " + address + " " + std::to_string(answer->status) + " " + type + " " +
        std::to_string(answer->body.size()) + " bytes");
}

// The switches the program sets on every view it makes, first or made again: a program, not a
// browser (no developer tools, page menu, status bar, browser keys or zoom; dropped files go to
// the shell), with its scripts on.
void checkSettings(ViewState& view) {
    if (std::exchange(view.settingsChecked, true)) return;
    static const std::pair<const char*, bool> expected[] = {
        {"IsScriptEnabled", true},
        {"AreDevToolsEnabled", false},
        {"AreDefaultContextMenusEnabled", false},
        {"IsStatusBarEnabled", false},
        {"IsZoomControlEnabled", false},
        {"IsPinchZoomEnabled", false},
        {"AreBrowserAcceleratorKeysEnabled", false},
        {"AllowExternalDrop", false},
    };
    for (const auto& [name, wanted] : expected) {
        const bool set = view.settings.at(name);
        accept(set == wanted,
               ("the view's " + std::string(name) + " is " + (wanted ? "TRUE" : "FALSE")).c_str(),
               "environment " + std::to_string(environmentsMade()));
    }
}

// The browser opens `address`: NavigationStarting, then the document through the program.
void openDocument(const std::string& address) {
    ViewState* view = currentView();
    if (!view) return;
    if (origin.empty()) origin = originOf(address);
    checkSettings(*view);
    if (view->onNavigation) {
        // Cancel set to TRUE stops the navigation (paraphrase of put_Cancel).
        // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2navigationstartingeventargs
        accept(!raiseNavigation(view->onNavigation.get(), view->view.get(), address),
               "navigation to the origin's own addresses is not cancelled", address);
    }
    if (!accept(static_cast<bool>(view->onRequest), "WebResourceRequested is watched", address)) {
        return;
    }
    PageRequest request;
    request.uri = address;
    sendRequest(view->view.get(), view->onRequest.get(), view->filters, request,
                [address](std::optional<PageAnswer> answer) {
                    checkDocument(address, answer);
                    if (answer && answer->status == 200) log("screen shown");
                    if (auto next = std::exchange(onDocument, nullptr)) later(next);
                });
}

// -- the channel -------------------------------------------------------------------------------

struct ChannelStep {
    std::string name;
    std::string body;
    std::string from;  // the Origin header; empty for none
    std::function<bool(int, const std::string&)> expected;
    std::string expectation;
    bool refuseDeferral = false;
};

std::function<bool(int, const std::string&)> exactly(int status, std::string body) {
    return
        [status, body](int got, const std::string& text) { return got == status && text == body; };
}

bool serverError(int status, const std::string&) { return status >= 500 && status <= 599; }

// A request of the page on the channel; `from` is its Origin header, empty for none.
PageRequest channelRequest(const std::string& body, const std::string& from) {
    PageRequest request;
    request.uri = origin + "/__vornika/request";
    request.method = "POST";
    request.context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
    request.headers["Content-Type"] = "application/json";
    if (!from.empty()) request.headers["Origin"] = from;
    request.body = body;
    return request;
}

void sendChannel(ChannelStep step, Next next) {
    ViewState* view = currentView();
    if (!view || !view->onRequest) return;
    PageRequest request = channelRequest(step.body, step.from);
    request.refuseDeferral = step.refuseDeferral;
    log("request " + step.name + " " + step.body);
    sendRequest(view->view.get(), view->onRequest.get(), view->filters, request,
                [step, next](std::optional<PageAnswer> answer) {
                    if (answer) {
                        log("reply " + step.name + " " + std::to_string(answer->status) + " " +
                            answer->body);
                        accept(step.expected(answer->status, answer->body),
                               ("the answer to " + step.name + " is " + step.expectation).c_str(),
                               std::to_string(answer->status) + " " + answer->body);
                    }
                    later(next);
                });
}

std::function<void(Next)> channel(ChannelStep step) {
    return [step](Next next) { sendChannel(step, next); };
}

const char* const kNotify =
    R"({"name":"plugin:notification|notify","args":{"options":{"title":"Time's up!",)"
    R"("body":"Congrats on completing a session! \ud83c\udf89"}}})";
const char* const kCompletionDialog =
    R"({"name":"plugin:dialog|message","args":{"message":"Time's up! Congrats on completing )"
    R"(a session! \ud83c\udf89","title":"Timer","kind":"info"}})";
const char* const kWarningDialog =
    R"({"name":"plugin:dialog|message","args":{"message":"Please set a valid time before )"
    R"(starting the timer.","title":"Invalid Timer","kind":"warning"}})";
const char* const kMemory = R"({"name":"get_system_memory","args":{}})";

// The memory in kibibytes, a JSON text of digits as the interface reads it.
bool positiveNumber(int status, const std::string& body) {
    if (status != 200 || body.size() < 3 || body.front() != '"' || body.back() != '"') return false;
    const std::string digits = body.substr(1, body.size() - 2);
    return digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0';
}

// The requests a first start and one completed countdown send, the empty-start warning, and one
// from a page that is not the program's.
void session(Next done) {
    inSequence(
        {channel({"permission", R"({"name":"plugin:notification|request_permission","args":{}})",
                  origin, exactly(200, "\"granted\""), "200 \"granted\""}),
         channel({"memory", kMemory, origin, positiveNumber, "200 and a positive number"}),
         // "The request object may be missing some headers that are added by network stack at a
         // later time." Without Origin, the view's own document is the source.
         // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2webresourcerequestedeventargs#get_request
         channel({"no-origin", kMemory, "", positiveNumber, "200 and a positive number"}),
         channel({"notify", kNotify, origin, exactly(200, "null"), "200 null"}),
         channel(
             {"completion-dialog", kCompletionDialog, origin, exactly(200, "true"), "200 true"}),
         channel({"warning-dialog", kWarningDialog, origin, exactly(200, "false"), "200 false"}),
         channel({"foreign-page", kMemory, "https://example.com",
                  exactly(400, "Command get_system_memory not allowed by ACL"),
                  "400 not allowed"})},
        done);
}

// -- the window --------------------------------------------------------------------------------

bool boundsFitParent(std::string& detail) {
    ViewState* view = currentView();
    RECT client{};
    GetClientRect(view->parent, &client);
    const RECT& b = view->bounds;
    detail = "bounds " + std::to_string(b.left) + "," + std::to_string(b.top) + "," +
             std::to_string(b.right) + "," + std::to_string(b.bottom) + " client " +
             std::to_string(client.right) + "x" + std::to_string(client.bottom);
    return view->boundsSet && EqualRect(&b, &client);
}

// The program's view fills its window's client area.
void checkBounds(const std::string& after) {
    std::string detail;
    const bool fits = boundsFitParent(detail);
    accept(fits, ("put_Bounds equals the parent's client area after " + after).c_str(), detail);
}

// The program hides its view with its window, so that a hidden page does no work for nothing.
void checkVisible(bool wanted, const std::string& after) {
    accept(
        currentView()->visible == wanted,
        ("put_IsVisible(" + std::string(wanted ? "TRUE" : "FALSE") + ") after " + after).c_str());
}

std::function<void(Next)> windowStep(std::function<void(HWND)> act, std::function<void()> check) {
    return [act, check](Next next) {
        act(currentView()->parent);
        // Time for the messages that follow, Wine's from the X server included.
        after(600, [check, next] {
            check();
            next();
        });
    };
}

void windowRun(Next done) {
    auto notices = std::make_shared<int>(0);
    inSequence({windowStep(
                    [notices](HWND parent) {
                        *notices = currentView()->positionNotices;
                        RECT frame{};
                        GetWindowRect(parent, &frame);
                        SetWindowPos(parent, nullptr, frame.left + 37, frame.top + 23, 0, 0,
                                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                    },
                    [notices] {
                        // "NotifyParentWindowPositionChanged: This is a notification separate from
                        // Bounds that tells WebView that the main WebView parent (or any ancestor)
                        // HWND moved. This is needed for accessibility and certain dialogs in
                        // WebView to work correctly."
                        // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2controller#notifyparentwindowpositionchanged
                        rule(currentView()->positionNotices > *notices,
                             "NotifyParentWindowPositionChanged after the window moved");
                    }),
                windowStep(
                    [](HWND parent) {
                        SetWindowPos(parent, nullptr, 0, 0, 700, 520,
                                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                    },
                    [] { checkBounds("a resize"); }),
                windowStep([](HWND parent) { ShowWindow(parent, SW_MINIMIZE); },
                           [] { checkVisible(false, "minimising"); }),
                windowStep([](HWND parent) { ShowWindow(parent, SW_RESTORE); },
                           [] {
                               checkVisible(true, "restoring");
                               checkBounds("a restore");
                           }),
                windowStep([](HWND parent) { ShowWindow(parent, SW_HIDE); },
                           [] { checkVisible(false, "hiding"); }),
                windowStep([](HWND parent) { ShowWindow(parent, SW_SHOW); },
                           [] {
                               checkVisible(true, "showing");
                               checkBounds("showing");
                           }),
                windowStep(
                    [](HWND parent) {
                        RECT frame{};
                        GetWindowRect(parent, &frame);
                        RECT suggested{frame.left, frame.top,
                                       frame.left + (frame.right - frame.left) * 3 / 2,
                                       frame.top + (frame.bottom - frame.top) * 3 / 2};
                        SendMessageW(parent, WM_DPICHANGED, MAKEWPARAM(144, 144),
                                     reinterpret_cast<LPARAM>(&suggested));
                    },
                    [] { checkBounds("a DPI change"); })},
               done);
}

// -- navigation --------------------------------------------------------------------------------

void navigationRun(Next done) {
    ViewState* view = currentView();
    const auto scheme = origin.substr(0, origin.find("://"));
    const auto host = origin.substr(scheme.size() + 3);
    const std::vector<std::string> foreign{
        origin + ".evil.example/",
        scheme + "://" + host + "@evil.example/",
        scheme + "://evil.example@" + host + "/",
        origin + ":8080/",
        (scheme == "https" ? "http" : "https") + std::string("://") + host + "/",
        "https://example.com/",
        "file:///C:/windows/win.ini",
    };
    const std::vector<std::string> own{origin + "/", origin + "/index.html?a=1#b", origin};
    struct Kind {
        const char* name;
        ICoreWebView2NavigationStartingEventHandler* handler;
    };
    // "`FrameNavigationStarting` triggers when a child frame in the WebView requests permission
    // to navigate to a different URI"; cancelling it keeps the frame where it is.
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2#add_framenavigationstarting
    for (const Kind& kind : {Kind{"NavigationStarting", view->onNavigation.get()},
                             Kind{"FrameNavigationStarting", view->onFrameNavigation.get()}}) {
        if (!accept(kind.handler != nullptr, (std::string(kind.name) + " is watched").c_str())) {
            continue;
        }
        for (const auto& address : foreign) {
            accept(raiseNavigation(kind.handler, view->view.get(), address),
                   (std::string(kind.name) + " is cancelled outside the origin").c_str(), address);
        }
        for (const auto& address : own) {
            accept(!raiseNavigation(kind.handler, view->view.get(), address),
                   (std::string(kind.name) + " is not cancelled inside the origin").c_str(),
                   address);
        }
    }
    // Handled set to TRUE opens no window (paraphrase of put_Handled); the program's policy.
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2newwindowrequestedeventargs#put_handled
    if (accept(static_cast<bool>(view->onNewWindow), "NewWindowRequested is watched")) {
        for (const auto& address : {std::string("https://example.com/"), origin + "/"}) {
            accept(raiseNewWindow(view->onNewWindow.get(), view->view.get(), address),
                   "NewWindowRequested is marked handled", address);
        }
    }
    done();
}

// -- answers that cannot be made ---------------------------------------------------------------

// A document request outside the usual path: its status only is checked.
void sendDocument(bool refuseDeferral, std::function<bool(int, const std::string&)> expected,
                  std::string expectation, Next next) {
    ViewState* view = currentView();
    PageRequest request;
    request.uri = origin + "/index.html";
    request.refuseDeferral = refuseDeferral;
    const std::string name = refuseDeferral ? "a document without a deferral"
                                            : "a document whose response cannot be made";
    sendRequest(view->view.get(), view->onRequest.get(), view->filters, request,
                [=](std::optional<PageAnswer> answer) {
                    if (answer) {
                        log("reply " + name + " " + std::to_string(answer->status));
                        accept(expected(answer->status, ""),
                               ("the answer to " + name + " is " + expectation).c_str(),
                               std::to_string(answer->status));
                    }
                    later(next);
                });
}

void respondFailuresRun(Next done) {
    inSequence(
        {[](Next next) {
             failResponses(1);
             sendChannel({"response-fails", kMemory, origin, serverError, "a 5xx"}, next);
         },
         [](Next next) {
             ChannelStep step{"deferral-fails", kMemory, origin, serverError, "a 5xx"};
             step.refuseDeferral = true;
             sendChannel(step, next);
         },
         [](Next next) {
             failResponses(1);
             sendDocument(false, serverError, "a 5xx", next);
         },
         [](Next next) { sendDocument(true, exactly(200, ""), "200", next); },
         channel({"after-failures", kMemory, origin, positiveNumber, "200 and a positive number"})},
        done);
}

// -- process failures --------------------------------------------------------------------------

void processFailure(COREWEBVIEW2_PROCESS_FAILED_KIND kind, Next done) {
    ViewState* view = currentView();
    if (!accept(static_cast<bool>(view->onProcessFailed), "ProcessFailed is watched")) {
        return done();
    }
    // The page is gone; its next document is the proof the program brought it back.
    onDocument = [done] { later(done); };
    log(std::string("the ") +
        (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED ? "browser" : "renderer") +
        " process exits");
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
        // "The WebView automatically moves to the Closed state. The app has to recreate a new
        // WebView to recover from this failure."
        // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2processfailedeventargs
        view->closed = true;
        view->browserGone = true;
    }
    raiseProcessFailed(view->onProcessFailed.get(), view->view.get(), kind);
}

// "Indicates that the main frame's render process is unresponsive. ... The `ProcessFailed` event
// will continue to be raised every few seconds until the renderer process has become responsive
// again. The application can consider taking action if the event keeps being raised. For
// example, the application might show UI for the user to decide to keep waiting or reload the
// page, or navigate away."
// https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/webview2-idl#corewebview2_process_failed_kind
// The program's answer, a reload within about 10 s and a working page after, is its own.
void hangingPage(ViewState* view, DWORD since, Next done) {
    if (currentView() != view || view->reloads > 0) return;  // the reload brings the document
    if (GetTickCount() - since > 45000) {
        accept(false, "an unresponsive page is loaded again", "no reload within 45 s");
        return done();
    }
    if (!accept(static_cast<bool>(view->onProcessFailed), "ProcessFailed is watched")) {
        return done();
    }
    log("the renderer is unresponsive");
    raiseProcessFailed(view->onProcessFailed.get(), view->view.get(),
                       COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
    after(3000, [view, since, done] { hangingPage(view, since, done); });
}

// -- the machine's resumes --------------------------------------------------------------------

// The page waits for the machine to wake, knowing of `known` wakes. The program must hold the
// request until the test tells it of a resume, and then answer the count: one more.
std::function<void(Next)> heldWait(const std::string& name, int known) {
    return [name, known](Next next) {
        const std::string wakes = R"({"wakes":)" + std::to_string(known + 1) + "}";
        auto answered = std::make_shared<bool>(false);
        sendChannel(
            {name, R"({"name":"wait_for_wake","args":{"wakes":)" + std::to_string(known) + "}}",
             origin, exactly(200, wakes), "200 " + wakes},
            [answered, next] {
                *answered = true;
                next();
            });
        after(1000, [name, answered] {
            accept(!*answered, "wait_for_wake is held while the page knows of every wake", name);
            log(name + " was looked at");
        });
    };
}

// The test tells of the first wake with both notices the system sends for one, and of the second
// with one: each wake counts once.
void wakeRun(Next done) {
    inSequence({heldWait("wake-first", 0), heldWait("wake-second", 1)}, done);
}

// -- what a lost view still sends ---------------------------------------------------------------

// The view the browser took with it, kept for what it sends after the program has made it again.
std::shared_ptr<ViewState> lostView;

// The browser process ends while the first view still waits for its bridge script's completion.
// Whether the lost view's request, held by the program when the browser ended, got an answer.
bool lostWaitAnswered = false;

void loseBrowserWithScriptOwed() {
    lostView = keepCurrentView();
    // No document yet: the origin is the one the program claimed for its requests.
    if (origin.empty() && !lostView->filters.empty() && lostView->filters.front().pattern) {
        origin = originOf(narrow(lostView->filters.front().pattern->c_str()));
    }
    // The page waits for the machine to wake: the program holds the request, deferral and all.
    sendRequest(lostView->view.get(), lostView->onRequest.get(), lostView->filters,
                channelRequest(R"({"name":"wait_for_wake","args":{"wakes":0}})", origin),
                [](std::optional<PageAnswer> answer) {
                    lostWaitAnswered = true;
                    log("reply lost-view-wait " +
                        (answer ? std::to_string(answer->status) + " " + answer->body : "none"));
                });
    log("the browser process exits before the bridge script is ready");
    lostView->closed = true;
    lostView->browserGone = true;
    raiseProcessFailed(lostView->onProcessFailed.get(), lostView->view.get(),
                       COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
}

// A step of the lost view: `send` it, then give the program a moment to act on it.
std::function<void(Next)> fromLostView(const char* what, std::function<void()> send) {
    return [what, send](Next next) {
        log(std::string("late from the lost view: ") + what);
        send();
        after(500, next);
    };
}

// Once the view is made again, its lost predecessor delivers what it still owed, and its events.
// The reference says a process failure may raise ProcessFailed in several controls, and leaves
// the duplicates to the app (paraphrase):
// https://learn.microsoft.com/microsoft-edge/webview2/concepts/process-related-events
// It is silent on what a view closed by its browser's end may still send: a completion, a request,
// an event. So the checks are the program's own rule, that only the view shown acts: none of these
// moves the new view, answers into it or counts as a loss, and the request is refused as one no
// view can take.
void lateDeliveriesRun(Next done) {
    ViewState* shown = currentView();
    inSequence({fromLostView("the bridge script's completion",
                             [] { releaseScriptCompletions(*lostView); }),
                fromLostView("its environment's controller",
                             [] { completeLostController(*lostView, S_OK); }),
                fromLostView("its environment's E_ABORT",
                             [] { completeLostController(*lostView, E_ABORT); }),
                [](Next next) {
                    log("late from the lost view: a request");
                    sendRequest(
                        lostView->view.get(), lostView->onRequest.get(), lostView->filters,
                        channelRequest(kMemory, origin), [next](std::optional<PageAnswer> answer) {
                            const std::string got =
                                answer ? std::to_string(answer->status) + " " + answer->body
                                       : std::string("none");
                            log("reply lost-view " + got);
                            accept(answer && answer->status == 503 && answer->body.empty(),
                                   "a request of a lost view is refused with an empty 503", got);
                            later(next);
                        });
                },
                fromLostView("its page process ended",
                             [] {
                                 raiseProcessFailed(
                                     lostView->onProcessFailed.get(), lostView->view.get(),
                                     COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
                             }),
                // The new page waits for a wake in its turn: the program lets the lost page's
                // held request go, and answers nothing into it.
                [](Next next) {
                    sendChannel({"wait", R"({"name":"wait_for_wake","args":{"wakes":0}})", origin,
                                 [](int, const std::string&) { return false; }, "held"},
                                [] {});
                    after(1000, next);
                },
                [shown](Next next) {
                    accept(!lostWaitAnswered,
                           "nothing is answered into a request the lost view left held");
                    accept(currentView() == shown, "the lost view's completions make no view");
                    accept(shown->navigations == 1 && shown->reloads == 0,
                           "the view shown is navigated once and not reloaded for its lost view",
                           std::to_string(shown->navigations) + " navigations, " +
                               std::to_string(shown->reloads) + " reloads");
                    next();
                },
                channel({"memory", kMemory, origin, positiveNumber, "200 and a positive number"})},
               done);
}

// The browser process ends and its successor is slow to start: the window is closed meanwhile.
// The environment that comes after its window has gone must make no view for it.
void closedWhileRemadeRun(Next done) {
    ViewState* view = currentView();
    holdEnvironments();
    afterWindowGone(view->parent, [] {
        log("the new browser is ready after the window is gone");
        const int asked = controllersAsked();
        releaseEnvironment();
        accept(controllersAsked() == asked, "no view is made for a window that is gone");
    });
    log("the browser process exits, and the next one is slow to start");
    view->closed = true;
    view->browserGone = true;
    raiseProcessFailed(view->onProcessFailed.get(), view->view.get(),
                       COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    done();
}

void runNamed(Next done) {
    if (run == "late-deliveries") return lateDeliveriesRun(done);
    if (run == "wake") return wakeRun(done);
    if (run == "closed-while-remade") return closedWhileRemadeRun(done);
    if (run == "window") return windowRun(done);
    if (run == "navigation") return navigationRun(done);
    if (run == "respond-failures") return respondFailuresRun(done);
    if (run == "renderer-exit") {
        return processFailure(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, [done] {
            channel({"memory", kMemory, origin, positiveNumber, "200 and a positive number"})(done);
        });
    }
    if (run == "renderer-exit-twice") {
        // The page process ends again as soon as it is back: the program must give up.
        return processFailure(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, [done] {
            processFailure(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, done);
        });
    }
    if (run == "browser-exit") {
        return processFailure(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, [done] {
            channel({"memory", kMemory, origin, positiveNumber, "200 and a positive number"})(done);
        });
    }
    if (run == "browser-exit-twice") {
        // The browser process ends again as soon as it is back: the program must give up.
        return processFailure(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, [done] {
            processFailure(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, done);
        });
    }
    if (run == "renderer-unresponsive") {
        onDocument = [done] {
            later([done] {
                channel({"memory", kMemory, origin, positiveNumber, "200 and a positive number"})(
                    done);
            });
        };
        return hangingPage(currentView(), GetTickCount(), done);
    }
    if (run == "browser-lost") {
        // The environment cannot be made again: the program must end with its report.
        failNextEnvironment();
        return processFailure(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, done);
    }
    session(done);
}

}  // namespace

void startScript() {
    if (std::exchange(started, true)) return;
    run = environmentText("STANDIN_RUN");
    if (run.empty()) run = "session";
    log("run " + run);
    // The window closes before its view is made: the controller waits for it.
    if (run == "close-early") holdControllers();
    if (run == "late-deliveries") holdScriptCompletions(loseBrowserWithScriptOwed);
    setNavigateListener([](const std::string& address) { openDocument(address); });
    onDocument = [] { runNamed(finish); };
}

}  // namespace standin
