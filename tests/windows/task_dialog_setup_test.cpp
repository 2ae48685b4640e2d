#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/win32/task_dialog_presenter.hpp"

namespace vornika::shell_win32 {
namespace {

const HWND kOwner = reinterpret_cast<HWND>(0x1234);

TEST(TaskDialogSetup, TitleBodyIconAndTheSystemsOwnOk) {
    const std::vector<std::pair<DialogIcon, PCWSTR>> icons = {
        {DialogIcon::Information, TD_INFORMATION_ICON},
        {DialogIcon::Warning, TD_WARNING_ICON},
        {DialogIcon::Error, TD_ERROR_ICON},
    };
    for (const auto& [icon, expected] : icons) {
        const DialogSpec details{"Timer", "Time's up! Congrats \xF0\x9F\x8E\x89", icon, std::nullopt};
        const TaskDialogSetup setup(details, kOwner);
        const TASKDIALOGCONFIG& config = setup.config;
        EXPECT_EQ(config.cbSize, sizeof(TASKDIALOGCONFIG));
        EXPECT_EQ(config.hwndParent, kOwner);
        EXPECT_STREQ(config.pszWindowTitle, L"Timer");
        EXPECT_STREQ(config.pszContent, L"Time's up! Congrats \U0001F389");
        EXPECT_EQ(config.pszMainInstruction, nullptr);
        EXPECT_EQ(config.pszMainIcon, expected);
        EXPECT_EQ(config.dwCommonButtons, TDCBF_OK_BUTTON);
        EXPECT_EQ(config.cButtons, 0u);
        EXPECT_EQ(config.nDefaultButton, IDOK);
        // Esc and the close box close it; sized to its text; centred on the screen.
        EXPECT_EQ(config.dwFlags, TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT);
    }
}

TEST(TaskDialogSetup, ACaptionGivesOneButtonOfItsOwnInsteadOfOk) {
    const TaskDialogSetup setup(
        DialogSpec{"Vornika", "Body", DialogIcon::Information, "Got it &now"}, nullptr);
    const TASKDIALOGCONFIG& config = setup.config;
    EXPECT_EQ(config.hwndParent, nullptr);
    EXPECT_EQ(config.dwCommonButtons, 0);
    ASSERT_EQ(config.cButtons, 1u);
    EXPECT_EQ(config.pButtons[0].nButtonID, kCaptionedButtonId);
    EXPECT_STREQ(config.pButtons[0].pszButtonText, L"Got it &&now");  // shown as written
    EXPECT_EQ(config.nDefaultButton, kCaptionedButtonId);
}

TEST(TaskDialogSetup, OnlyTheButtonCountsAsPressed) {
    EXPECT_TRUE(buttonPressed(IDOK));
    EXPECT_TRUE(buttonPressed(kCaptionedButtonId));
    EXPECT_FALSE(buttonPressed(IDCANCEL));  // Esc, the close box
    EXPECT_FALSE(buttonPressed(0));
}

}  // namespace
}  // namespace vornika::shell_win32
