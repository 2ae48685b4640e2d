#include "shell/services/notification_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "shell/services/notification_request.hpp"
#include "tests/services/fake_notifier.hpp"
#include "tests/services/null_shell.hpp"

namespace vornika {
namespace {

using nlohmann::json;

class NotificationServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::FakeNotifier> notifier = std::make_shared<testing::FakeNotifier>();
    NotificationService service{"Vornika", notifier};
    testing::NullShell shell;
    std::vector<Result<json>> replies;

    bool send(std::string command, json args = json::object()) {
        return service.handle(shell,
                              ServiceRequest{std::move(command), std::move(args), "main", {}},
                              [this](Result<json> reply) { replies.push_back(std::move(reply)); });
    }

    // The reply to the one request just sent, which must have come before handle() returned.
    json onlyReply() {
        EXPECT_EQ(replies.size(), 1u);
        if (replies.size() != 1 || !replies[0].ok()) return "no value";
        return replies[0].value();
    }
};

TEST_F(NotificationServiceTest, NotifyShowsTheCallersTitleAndBodyAndAnswersNull) {
    const std::string body = "Congrats on completing a session! \xF0\x9F\x8E\x89";
    ASSERT_TRUE(send("notify", {{"options", {{"title", "Time's up!"}, {"body", body}}}}));
    EXPECT_EQ(onlyReply(), json(nullptr));
    ASSERT_TRUE(notifier->waitShown(1));
    EXPECT_EQ(notifier->shown().at(0), (Notification{"Time's up!", body}));
}

TEST_F(NotificationServiceTest, NotifyFallsBackForAbsentOrNonTextFields) {
    const std::vector<std::pair<json, Notification>> cases = {
        {json::object(), {"Vornika", std::nullopt}},
        {{{"title", "T"}}, {"T", std::nullopt}},
        {{{"body", "B"}}, {"Vornika", "B"}},
        {{{"title", 42}, {"body", json::array()}}, {"Vornika", std::nullopt}},
        {{{"title", nullptr}, {"body", "B"}, {"icon", "x.png"}, {"tag", 1}}, {"Vornika", "B"}},
    };
    for (const auto& [options, expected] : cases) {
        replies.clear();
        ASSERT_TRUE(send("notify", {{"options", options}}));
        EXPECT_EQ(onlyReply(), json(nullptr)) << options;
    }
    ASSERT_TRUE(notifier->waitShown(cases.size()));
    const auto shown = notifier->shown();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(shown[i], cases[i].second) << cases[i].first;
    }
}

TEST_F(NotificationServiceTest, NotifyRefusesBadOptions) {
    struct Case {
        json args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {json::object(), "`options` is required"},
        {{{"title", "T"}}, "`options` is required"},
        {{{"options", nullptr}}, "`options` must be a record, not null"},
        {{{"options", "Time's up!"}}, "`options` must be a record, not a text"},
        {{{"options", json::array({1})}}, "`options` must be a record, not a list"},
        {{{"options", {{"body", std::string(kMaxNotificationBodyBytes + 1, 'b')}}}},
         "`options.body` is too long"},
        {{{"options", {{"title", std::string(kMaxNotificationTitleBytes + 1, 't')}}}},
         "`options.title` is too long"},
        {{{"options", {{"title", "beep\a"}}}}, "`options.title` contains a control character"},
    };
    for (const auto& [args, error] : cases) {
        replies.clear();
        ASSERT_TRUE(send("notify", args));
        ASSERT_EQ(replies.size(), 1u);
        ASSERT_FALSE(replies[0].ok()) << args;
        EXPECT_NE(replies[0].error().message.find(error), std::string::npos)
            << replies[0].error().message;
    }
    EXPECT_EQ(service.queue().pending(), 0u);
    EXPECT_TRUE(notifier->shown().empty());
}

TEST_F(NotificationServiceTest, NotifyFailsAndShowsNothingWhenNoNotificationCanBeShown) {
    notifier->cannotNotifyBecause("the program's own folder could not be found");
    service.start();
    ASSERT_TRUE(send("notify", {{"options", {{"title", "Time's up!"}}}}));
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_FALSE(replies[0].ok());
    EXPECT_NE(replies[0].error().message.find("the program's own folder could not be found"),
              std::string::npos);
    ASSERT_TRUE(notifier->waitPrepared(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // time for a wrong show()
    EXPECT_TRUE(notifier->shown().empty());
}

TEST_F(NotificationServiceTest, PermissionIsAlwaysGranted) {
    ASSERT_TRUE(send("request_permission"));
    EXPECT_EQ(onlyReply(), json("granted"));
    replies.clear();
    ASSERT_TRUE(send("is_permission_granted"));
    EXPECT_EQ(onlyReply(), json(true));
}

TEST_F(NotificationServiceTest, TouchesTheNotifierOnlyOnceStarted) {
    // Made and asked about permission, as before the shell is built: no bus traffic yet.
    ASSERT_TRUE(send("request_permission"));
    ASSERT_TRUE(send("is_permission_granted"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a stray worker
    EXPECT_EQ(notifier->prepared(), 0u);

    service.start();
    service.start();
    ASSERT_TRUE(notifier->waitPrepared(1));
    ASSERT_TRUE(send("notify", {{"options", {{"title", "first"}}}}));
    ASSERT_TRUE(notifier->waitShown(1));
    EXPECT_EQ(notifier->preparedAtShow(), std::vector<std::size_t>{1});
}

TEST_F(NotificationServiceTest, LeavesOtherCommandsUnhandled) {
    EXPECT_EQ(service.family(), "notification");
    for (const char* command :
         {"show", "Notify", "requestPermission", "permission_state", "register_action_types", ""}) {
        EXPECT_FALSE(send(command, {{"options", json::object()}})) << command;
    }
    EXPECT_TRUE(replies.empty());
}

TEST_F(NotificationServiceTest, AnswersAtOnceWhileTheNotifierHangs) {
    notifier->hold();
    ASSERT_TRUE(send("notify", {{"options", {{"title", "first"}}}}));
    ASSERT_TRUE(notifier->waitEntered(1));
    // The worker is stuck inside show(); the next requests must not wait for it.
    ASSERT_TRUE(send("notify", {{"options", {{"title", "second"}}}}));
    ASSERT_TRUE(send("is_permission_granted"));
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[1].value(), json(nullptr));
    EXPECT_EQ(replies[2].value(), json(true));
    EXPECT_TRUE(notifier->shown().empty());

    notifier->release();
    ASSERT_TRUE(notifier->waitShown(2));
    EXPECT_EQ(notifier->shown().at(1).summary, "second");
}

}  // namespace
}  // namespace vornika
