#include "shell/gtk/activation_token.hpp"

#include <gtest/gtest.h>

namespace vornika::shell_gtk {
namespace {

TEST(ActivationToken, BelongsToItsClickAndIsUsedAtMostOnce) {
    EXPECT_EQ(takePanelClick(), std::nullopt) << "no click, nothing to vouch with";
    {
        const ActivationScope click(std::string("first"));
        EXPECT_EQ(takePanelClick(), PanelClick{"first"});
        EXPECT_EQ(takePanelClick(), PanelClick{}) << "the release after the press: no token";
    }
    EXPECT_EQ(takePanelClick(), std::nullopt) << "the click is over";
    { const ActivationScope unused(std::string("second")); }
    EXPECT_EQ(takePanelClick(), std::nullopt) << "a token no focus step used is dropped";
    {
        const ActivationScope click(std::nullopt);
        EXPECT_EQ(takePanelClick(), PanelClick{}) << "nor does it reach the next click";
    }
}

}  // namespace
}  // namespace vornika::shell_gtk
