#include "shell/gtk/activation_token.hpp"

#include <gtest/gtest.h>

namespace vornika::shell_gtk {
namespace {

TEST(ActivationToken, BelongsToItsClickAndIsUsedAtMostOnce) {
    EXPECT_EQ(takeActivationToken(), std::nullopt) << "no click, no token";
    {
        const ActivationScope click(std::string("first"));
        EXPECT_EQ(takeActivationToken(), "first");
        EXPECT_EQ(takeActivationToken(), std::nullopt) << "the release after the press";
    }
    { const ActivationScope unused(std::string("second")); }
    EXPECT_EQ(takeActivationToken(), std::nullopt) << "a token no focus step used is dropped";
    {
        const ActivationScope click(std::nullopt);
        EXPECT_EQ(takeActivationToken(), std::nullopt) << "nor does it reach the next click";
    }
}

}  // namespace
}  // namespace vornika::shell_gtk
