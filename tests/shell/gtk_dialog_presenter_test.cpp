#include "shell/gtk/gtk_dialog_presenter.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace vornika {
namespace {

void presentProbe(std::optional<bool>& answer) {
    GtkDialogPresenter presenter;
    presenter.present(DialogSpec{"Probe", "Answer me", DialogIcon::Information, {}}, std::nullopt,
                      [&answer](bool pressed) { answer = pressed; });
}

TEST(GtkDialogPresenterDeathTest, DialogsAreMadeOnlyOnTheMainLoopsThread) {
    const char* refusal = "a message dialog was asked for outside the main loop's thread";
    // Nobody holds the main context: no loop runs.
    EXPECT_EXIT(
        {
            std::optional<bool> answer;
            presentProbe(answer);
        },
        ::testing::ExitedWithCode(101), refusal);
    // The loop's thread holds it, and another thread asks.
    EXPECT_EXIT(
        {
            g_main_context_acquire(nullptr);
            std::thread([] {
                std::optional<bool> answer;
                presentProbe(answer);
            }).join();
        },
        ::testing::ExitedWithCode(101), refusal);

    // On the loop's thread, with no display to show it on, the answer is "not pressed" at once.
    ASSERT_TRUE(g_main_context_acquire(nullptr));
    std::optional<bool> answer;
    presentProbe(answer);
    g_main_context_release(nullptr);
    EXPECT_EQ(answer, false);
}

}  // namespace
}  // namespace vornika
