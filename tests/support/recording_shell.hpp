#pragma once
// A DesktopShell without a display: it records every call as a line of text, keeps just enough
// state to answer (windows by label, tray icons), and fails any operation on request.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/desktop_shell.hpp"

namespace vornika::testing {

class RecordingShell : public DesktopShell {
public:
    std::vector<std::string> calls;
    std::set<std::string> failing;  // operation names that answer with an Error
    std::map<std::string, WindowHandle> windows{{"main", WindowHandle{7}}};
    std::vector<std::pair<std::string, TrayIconSpec>> trayIcons;
    std::vector<int> exitRequests;

    std::optional<WindowHandle> getWindow(const std::string& label) override {
        calls.push_back("getWindow " + label);
        const auto found = windows.find(label);
        if (found == windows.end()) return std::nullopt;
        return found->second;
    }
    Status showWindow(WindowHandle w) override { return record("showWindow", w); }
    Status hideWindow(WindowHandle w) override { return record("hideWindow", w); }
    Status setWindowSize(WindowHandle w, double width, double height) override {
        return record("setWindowSize", w,
                      " " + std::to_string(int(width)) + "x" + std::to_string(int(height)));
    }
    Status focusWindow(WindowHandle w) override { return record("focusWindow", w); }
    Status requestExit(int status) override {
        calls.push_back("requestExit " + std::to_string(status));
        if (failing.count("requestExit")) return Error{"loop gone"};
        exitRequests.push_back(status);
        return success();
    }
    Result<MenuItem> createMenuItem(std::string id, std::string label, bool enabled,
                                    std::optional<std::string> accelerator) override {
        calls.push_back("createMenuItem " + id);
        if (failing.count("createMenuItem")) return Error{"no menu item"};
        return MenuItem{id, label, enabled, accelerator};
    }
    Result<Menu> createMenu(std::vector<MenuItem> items) override {
        calls.push_back("createMenu " + std::to_string(items.size()));
        if (failing.count("createMenu")) return Error{"no menu"};
        return Menu{std::move(items)};
    }
    Result<std::string> createTrayIcon(TrayIconSpec details) override {
        calls.push_back("createTrayIcon");
        if (failing.count("createTrayIcon")) return Error{"no tray"};
        std::string id = "tray-" + std::to_string(trayIcons.size() + 1);
        trayIcons.emplace_back(id, std::move(details));
        return id;
    }

private:
    Status record(const std::string& op, WindowHandle w, const std::string& extra = "") {
        calls.push_back(op + " " + std::to_string(w.id) + extra);
        if (failing.count(op)) return Error{op + " failed"};
        return success();
    }
};

}  // namespace vornika::testing
