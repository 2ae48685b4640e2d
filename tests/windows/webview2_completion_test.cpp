// A view's controller creation judged: the window's state first, then the result. A close during
// start-up is no fault; a failure while the window is open is.

#include "shell/win32/webview2_completion.hpp"

#include <gtest/gtest.h>

namespace vornika::shell_win32 {
namespace {

TEST(ControllerCreation, AClosedWindowOrAnAbortIsACancellationWhateverTheResult) {
    struct Case {
        bool windowOpen;
        HRESULT result;
        ControllerCreation expected;
    };
    const Case cases[] = {
        {true, S_OK, ControllerCreation::made},
        {true, E_FAIL, ControllerCreation::failed},
        {true, E_OUTOFMEMORY, ControllerCreation::failed},
        // WebView2 aborts the creation when the parent window is destroyed, from within the
        // destruction, while the window still exists.
        {true, E_ABORT, ControllerCreation::cancelled},
        {false, E_ABORT, ControllerCreation::cancelled},
        // The window is gone: neither a failure nor a late success is acted on.
        {false, E_FAIL, ControllerCreation::cancelled},
        {false, S_OK, ControllerCreation::cancelled},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeControllerCreation(c.windowOpen, c.result), c.expected)
            << "window " << (c.windowOpen ? "open" : "gone") << ", result 0x" << std::hex
            << static_cast<unsigned long>(c.result);
    }
}

}  // namespace
}  // namespace vornika::shell_win32
