#pragma once
// The services never touch the shell; handle() just needs one to pass.

#include "shell/desktop_shell.hpp"

namespace vornika::testing {

class NullShell final : public DesktopShell {
public:
    std::optional<WindowHandle> getWindow(const std::string&) override { return std::nullopt; }
    Status showWindow(WindowHandle) override { return unused(); }
    Status hideWindow(WindowHandle) override { return unused(); }
    Status setWindowSize(WindowHandle, double, double) override { return unused(); }
    Status focusWindow(WindowHandle) override { return unused(); }
    Status requestExit(int) override { return unused(); }
    Result<MenuItem> createMenuItem(std::string, std::string, bool,
                                    std::optional<std::string>) override {
        return Error{"unused"};
    }
    Result<Menu> createMenu(std::vector<MenuItem>) override { return Error{"unused"}; }
    Result<std::string> createTrayIcon(TrayIconSpec) override { return Error{"unused"}; }

private:
    static Status unused() { return Error{"unused"}; }
};

}  // namespace vornika::testing
