// The window's content size set while it is minimised: Windows sizes a minimised window's icon,
// so the size has to go to the place it is restored to.

#include <gtest/gtest.h>

#include <memory>

#include "shell/win32/shell_window_win32.hpp"

namespace vornika::shell_win32 {
namespace {

class BlankView final : public WebView {
public:
    void resize(const RECT&) override {}
    void setVisible(bool) override {}
    void focus() override {}
    void parentMoved() override {}
    std::string currentAddress() const override { return {}; }
};

class BlankEngine final : public WebEngine {
public:
    Result<std::unique_ptr<WebView>> createView(HWND, const ViewSettings&) override {
        return std::unique_ptr<WebView>(std::make_unique<BlankView>());
    }
};

SIZE clientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right - client.left, client.bottom - client.top};
}

TEST(ShellWindow, ASizeSetWhileMinimisedIsTheRestoredSize) {
    WindowEntry entry;
    entry.label = "main";
    entry.title = "probe";
    entry.width = 800;
    entry.height = 600;
    entry.visible = true;
    BlankEngine engine;
    auto window = ShellWindow::create(entry, std::nullopt, engine, ViewSettings{}, nullptr);
    ASSERT_TRUE(window.ok()) << window.error().message;
    const HWND handle = window.value()->handle();
    const UINT dpi = GetDpiForWindow(handle);
    const SIZE expected{MulDiv(600, static_cast<int>(dpi), 96),
                        MulDiv(400, static_cast<int>(dpi), 96)};

    ShowWindow(handle, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(handle));
    window.value()->setContentSize(600, 400);
    EXPECT_TRUE(IsIconic(handle));
    ShowWindow(handle, SW_RESTORE);
    const SIZE restored = clientSize(handle);
    EXPECT_EQ(restored.cx, expected.cx);
    EXPECT_EQ(restored.cy, expected.cy);
}

}  // namespace
}  // namespace vornika::shell_win32
