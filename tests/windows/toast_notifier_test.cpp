// Without the program's folder there is no identity to raise a toast under: the notifier says
// so up front, so that the notify request fails instead of being answered.

#include "shell/win32/toast_notifier.hpp"

#include <gtest/gtest.h>

namespace vornika::shell_win32 {
namespace {

TEST(ToastNotifier, CannotNotifyOnlyWithoutAnIdentity) {
    EXPECT_EQ(ToastNotifier(std::nullopt).cannotNotify(),
              "the program's own folder could not be found");
    EXPECT_EQ(ToastNotifier("com.vornika.app").cannotNotify(), std::nullopt);
}

}  // namespace
}  // namespace vornika::shell_win32
