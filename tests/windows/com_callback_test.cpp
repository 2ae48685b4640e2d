// A callback that the system calls (a COM Invoke) never lets an exception unwind into the
// system's frames: the failure ends the program like any other fatal error.

#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/win32/com_object.hpp"

namespace vornika::shell_win32 {
namespace {

struct IProbeHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(int value) = 0;
};
// Made up for this test.
constexpr IID kIidProbeHandler = {
    0x6d1c2a4e, 0x0b7f, 0x4e49, {0x9a, 0x51, 0x2f, 0x64, 0x0c, 0x3e, 0x7d, 0x18}};

TEST(ComCallback, PassesItsArgumentsAndAnswer) {
    int seen = 0;
    auto callback = makeCallback<IProbeHandler, kIidProbeHandler>([&](int value) {
        seen = value;
        return S_FALSE;
    });
    EXPECT_EQ(callback->Invoke(7), S_FALSE);
    EXPECT_EQ(seen, 7);
}

TEST(ComCallbackDeathTest, AnExceptionInsideIsFatal) {
    auto callback = makeCallback<IProbeHandler, kIidProbeHandler>(
        [](int) -> HRESULT { throw std::runtime_error("the handler broke"); });
    EXPECT_EXIT(callback->Invoke(1), ::testing::ExitedWithCode(101),
                "fatal error at .*: a callback failed: the handler broke");
}

}  // namespace
}  // namespace vornika::shell_win32
