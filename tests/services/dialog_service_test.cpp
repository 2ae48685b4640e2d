#include "shell/services/dialog_service.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/services/dialog_request.hpp"
#include "tests/services/null_shell.hpp"

namespace vornika {
namespace {

using nlohmann::json;

struct Presented {
    DialogSpec details;
    std::optional<WindowHandle> owner;
    DialogDone done;
};

class FakePresenter final : public DialogPresenter {
public:
    explicit FakePresenter(std::vector<Presented>& log) : log_(log) {}
    void present(DialogSpec details, std::optional<WindowHandle> owner, DialogDone done) override {
        log_.push_back({std::move(details), owner, std::move(done)});
    }

private:
    std::vector<Presented>& log_;
};

class DialogServiceTest : public ::testing::Test {
protected:
    std::vector<Presented> presented;
    std::vector<Result<json>> replies;
    DialogService service{"Vornika", std::make_unique<FakePresenter>(presented)};
    testing::NullShell shell;

    bool send(std::string command, json args,
              std::optional<WindowHandle> window = WindowHandle{7}) {
        return service.handle(shell,
                              ServiceRequest{std::move(command), std::move(args), "main", window},
                              [this](Result<json> reply) { replies.push_back(std::move(reply)); });
    }
};

TEST_F(DialogServiceTest, OffersOnlyTheMessageCommand) {
    EXPECT_EQ(service.family(), "dialog");
    for (const char* command : {"ask", "confirm", "open", "save", "Message", ""}) {
        EXPECT_FALSE(send(command, {{"message", "hi"}})) << command;
    }
    EXPECT_TRUE(presented.empty());
    EXPECT_TRUE(replies.empty());
}

TEST_F(DialogServiceTest, FillsDefaultsAndPassesTheOwner) {
    ASSERT_TRUE(
        send("message", {{"message", "Please set a valid time before starting the timer."}}));
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].details,
              (DialogSpec{"Vornika", "Please set a valid time before starting the timer.",
                          DialogIcon::Information, std::nullopt}));
    EXPECT_EQ(presented[0].owner, WindowHandle{7});
    EXPECT_TRUE(replies.empty()) << "the reply waits for the dialog to close";
}

TEST_F(DialogServiceTest, ShowsTheCallersFields) {
    const std::string text = "Time's up! Congrats on completing a session! \xF0\x9F\x8E\x89";
    ASSERT_TRUE(
        send("message",
             {{"message", text}, {"title", "Timer"}, {"kind", "info"}, {"okButtonLabel", "Got_it"}},
             std::nullopt));
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].details, (DialogSpec{"Timer", text, DialogIcon::Information, "Got_it"}));
    EXPECT_EQ(presented[0].owner, std::nullopt);
}

TEST_F(DialogServiceTest, PicksTheIconByKindIgnoringCase) {
    const std::vector<std::pair<json, DialogIcon>> cases = {
        {"warning", DialogIcon::Warning},   {"Warning", DialogIcon::Warning},
        {"WARNING", DialogIcon::Warning},   {"error", DialogIcon::Error},
        {"ErRoR", DialogIcon::Error},       {"info", DialogIcon::Information},
        {"Info", DialogIcon::Information},  {"", DialogIcon::Information},
        {"warn", DialogIcon::Information},  {"warnings", DialogIcon::Information},
        {nullptr, DialogIcon::Information},
    };
    for (const auto& [kind, icon] : cases) {
        presented.clear();
        json args = {{"message", "m"}, {"kind", kind}};
        ASSERT_TRUE(send("message", args));
        ASSERT_EQ(presented.size(), 1u) << kind;
        EXPECT_EQ(presented[0].details.icon, icon) << kind;
    }
    presented.clear();
    ASSERT_TRUE(send("message", {{"message", "m"}}));
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].details.icon, DialogIcon::Information) << "no kind at all";
}

TEST_F(DialogServiceTest, EachRequestGetsItsOwnDialogAndItsOwnAnswer) {
    ASSERT_TRUE(send("message", {{"message", "first"}}));
    ASSERT_TRUE(send("message", {{"message", "second"}}));
    ASSERT_EQ(presented.size(), 2u) << "the second is not held back by the first";

    presented[1].done(false);  // Esc or the close box
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].value(), json(false));
    presented[0].done(true);  // the button
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].value(), json(true));
}

TEST_F(DialogServiceTest, RefusesBadInputWithoutShowingAnything) {
    const std::string longMessage(kMaxDialogMessageBytes + 1, 'x');
    const std::string longTitle(kMaxDialogTitleBytes + 1, 'x');
    const std::string longButton(kMaxDialogButtonBytes + 1, 'x');
    struct Case {
        json args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {json::object(), "`message` is required"},
        {{{"message", nullptr}}, "`message` is required"},
        {{{"message", 5}}, "`message` must be a text, not a number"},
        {{{"message", json::array({"a"})}}, "`message` must be a text, not a list"},
        {{{"message", "m"}, {"title", 3}}, "`title` must be a text, not a number"},
        {{{"message", "m"}, {"kind", 1}}, "`kind` must be a text, not a number"},
        {{{"message", "m"}, {"kind", json::object()}}, "`kind` must be a text, not a record"},
        {{{"message", "m"}, {"kind", true}}, "`kind` must be a text, not a boolean"},
        {{{"message", "m"}, {"okButtonLabel", false}}, "`okButtonLabel` must be a text"},
        {{{"message", "m"}, {"okButtonLabel", ""}}, "`okButtonLabel` must not be empty"},
        {{{"message", longMessage}}, "`message` is too long: 16385 bytes, at most 16384"},
        {{{"message", "m"}, {"title", longTitle}}, "`title` is too long"},
        {{{"message", "m"}, {"okButtonLabel", longButton}}, "`okButtonLabel` is too long"},
        {{{"message", "bell\a"}}, "`message` contains a control character"},
        {{{"message", std::string("nul\0x", 5)}}, "`message` contains a control character"},
        {{{"message", "m"}, {"title", "esc\x1b[31m"}}, "`title` contains a control character"},
        {{{"message", "del\x7f"}}, "`message` contains a control character"},
        {{{"message", "next line \xC2\x85"}}, "`message` contains a control character"},
        {{{"message", "m"}, {"okButtonLabel", "bad \xC3"}}, "`okButtonLabel` is not valid UTF-8"},
        {{{"message", "overlong \xC0\xAF"}}, "`message` is not valid UTF-8"},
        {{{"message", "surrogate \xED\xA0\x80"}}, "`message` is not valid UTF-8"},
    };
    for (const auto& [args, error] : cases) {
        replies.clear();
        ASSERT_TRUE(send("message", args))
            << args.dump(-1, ' ', true, json::error_handler_t::replace);
        ASSERT_EQ(replies.size(), 1u);
        ASSERT_FALSE(replies[0].ok());
        EXPECT_NE(replies[0].error().message.find(error), std::string::npos)
            << replies[0].error().message;
    }
    EXPECT_TRUE(presented.empty());
}

TEST_F(DialogServiceTest, AcceptsTextsAtTheLimitsAndLineBreaks) {
    const std::string message(kMaxDialogMessageBytes, 'x');
    ASSERT_TRUE(send("message", {{"message", message},
                                 {"title", std::string(kMaxDialogTitleBytes, 't')},
                                 {"okButtonLabel", std::string(kMaxDialogButtonBytes, 'b')}}));
    ASSERT_TRUE(send("message", {{"message", "line\none\r\n\tindented \xE2\x8F\xB0"}}));
    EXPECT_EQ(presented.size(), 2u);
    EXPECT_TRUE(replies.empty());
}

}  // namespace
}  // namespace vornika
