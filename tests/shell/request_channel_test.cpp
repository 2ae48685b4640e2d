#include "shell/request_channel.hpp"

#include <gtest/gtest.h>

#include "config/app_context.hpp"
#include "tests/support/recording_shell.hpp"

namespace vornika {
namespace {

using nlohmann::json;

// A service that answers the commands it knows with their name and records what it saw.
class EchoService : public Service {
public:
    EchoService(std::string family, std::vector<std::string> commands)
        : family_(std::move(family)), commands_(std::move(commands)) {}
    std::string_view family() const override { return family_; }
    bool handle(DesktopShell&, const ServiceRequest& request, ReplyFn reply) override {
        seen.push_back(request);
        if (std::find(commands_.begin(), commands_.end(), request.command) == commands_.end()) {
            return false;
        }
        if (request.command == "ask") throw std::runtime_error("boom");
        reply(json(family_ + "|" + request.command));
        return true;
    }
    std::vector<ServiceRequest> seen;

private:
    std::string family_;
    std::vector<std::string> commands_;
};

struct Outcome {
    bool ok = false;
    json value;
    std::string error;
    int calls = 0;
};

class RequestChannelTest : public ::testing::Test {
protected:
    RequestChannelTest() {
        context_.permissions = buildPermissionTable();
        auto dialog = std::make_unique<EchoService>("dialog",
                                                    std::vector<std::string>{"message", "ask"});
        dialog_ = dialog.get();
        registrations_.services.push_back(std::move(dialog));
        registrations_.commands = [](std::string_view name,
                                     const json&) -> std::optional<json> {
            if (name == "get_system_memory") return json("42");
            return std::nullopt;
        };
    }

    Outcome send(std::string_view message, std::string window = "main",
                 std::string address = "vornika://localhost/index.html") {
        RequestChannel channel(context_, registrations_, "vornika://localhost", wakeNotices_);
        Outcome outcome;
        channel.receive(shell_, message,
                        RequestSource{window, window, WindowHandle{7}, std::move(address)},
                        [&](Result<json> result) {
                            ++outcome.calls;
                            outcome.ok = result.ok();
                            if (result.ok()) outcome.value = result.value();
                            else outcome.error = result.error().message;
                        });
        return outcome;
    }

    AppContext context_;
    WakeNotices wakeNotices_;
    Registrations registrations_;
    EchoService* dialog_ = nullptr;
    testing::RecordingShell shell_;
};

TEST_F(RequestChannelTest, DispatchesServiceRequestsAndOwnCommands) {
    const Outcome message =
        send(R"({"name":"plugin:dialog|message","args":{"message":"hi","title":"T"}})");
    EXPECT_TRUE(message.ok);
    EXPECT_EQ(message.value, json("dialog|message"));
    ASSERT_EQ(dialog_->seen.size(), 1u);
    EXPECT_EQ(dialog_->seen[0].command, "message");
    EXPECT_EQ(dialog_->seen[0].args, (json{{"message", "hi"}, {"title", "T"}}));
    EXPECT_EQ(dialog_->seen[0].windowLabel, "main");
    EXPECT_EQ(dialog_->seen[0].window, WindowHandle{7});

    const Outcome memory = send(R"({"name":"get_system_memory","args":{}})");
    EXPECT_TRUE(memory.ok);
    EXPECT_EQ(memory.value, json("42"));

    // Own commands pass for any window label: they have no grants to check.
    EXPECT_TRUE(send(R"({"name":"get_system_memory"})", "other").ok);
}

TEST_F(RequestChannelTest, RefusesWithTheExactTexts) {
    struct Case {
        const char* message;
        const char* window;
        const char* address;
        const char* error;
    };
    const Case cases[] = {
        {R"({"name":"get_system_memor"})", "main", "vornika://localhost/", "Command get_system_memor not found"},
        {R"({"name":"Get_System_Memory"})", "main", "vornika://localhost/", "Command Get_System_Memory not found"},
        // Granted, but no service offers it.
        {R"({"name":"plugin:dialog|open"})", "main", "vornika://localhost/", "Command plugin:dialog|open not found"},
        {R"({"name":"plugin:notification|notify"})", "main", "vornika://localhost/", "Command plugin:notification|notify not found"},
        // Not granted to anyone: window changes go through the tray only.
        {R"({"name":"plugin:window|show"})", "main", "vornika://localhost/", "Command plugin:window|show not allowed by ACL"},
        {R"({"name":"plugin:nothing"})", "main", "vornika://localhost/", "Command plugin:nothing not allowed by ACL"},
        // Granted to "main" only.
        {R"({"name":"plugin:dialog|message","args":{}})", "other", "vornika://localhost/index.html", "Command plugin:dialog|message not allowed by ACL"},
        // Documents the program did not serve reach nothing, its own commands included.
        {R"({"name":"plugin:dialog|message"})", "main", "https://example.com/", "Command plugin:dialog|message not allowed by ACL"},
        {R"({"name":"get_system_memory"})", "main", "https://example.com/", "Command get_system_memory not allowed by ACL"},
        {R"({"name":"get_system_memory"})", "main", "vornika://localhost.example.com/", "Command get_system_memory not allowed by ACL"},
        {R"({"name":"get_system_memory"})", "main", "", "Command get_system_memory not allowed by ACL"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = send(c.message, c.window, c.address);
        EXPECT_FALSE(outcome.ok) << c.message;
        EXPECT_EQ(outcome.error, c.error) << c.message << " from " << c.address;
        EXPECT_EQ(outcome.calls, 1);
    }
    EXPECT_TRUE(dialog_->seen.empty() || dialog_->seen.back().command == "open");
}

TEST_F(RequestChannelTest, BadMessagesGetAClearErrorAndReachNoHandler) {
    struct Case {
        std::string message;
        const char* error;
    };
    const Case cases[] = {
        {"not json", "not valid JSON"},
        {"", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {R"({"args":{}})", "no command name"},
        {R"({"name":5})", "the command name is not a text"},
        {R"({"name":"plugin:dialog|message","args":[1]})", "args is not a JSON object"},
        {R"({"name":"plugin:dialog|message","args":"x"})", "args is not a JSON object"},
        {R"({"name":"x","args":{"pad":")" + std::string(kMaxRequestBytes, 'a') + R"("}})",
         "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = send(c.message);
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos)
            << outcome.error << " for " << c.message.substr(0, 60);
        EXPECT_EQ(outcome.calls, 1);
    }
    EXPECT_TRUE(dialog_->seen.empty());
}

TEST_F(RequestChannelTest, AThrowingHandlerIsAnsweredOnceAndTheHostStaysUp) {
    const Outcome outcome = send(R"({"name":"plugin:dialog|ask"})");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "Command plugin:dialog|ask failed: boom");
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(RequestChannelTest, WaitForWakeIsHeldByTheShellsNoticesNotTheCommandHandler) {
    wakeNotices_.sourceReady();
    RequestChannel channel(context_, registrations_, "vornika://localhost", wakeNotices_);
    const auto record = [](Outcome& outcome) {
        return [&outcome](Result<json> result) {
            ++outcome.calls;
            outcome.ok = result.ok();
            if (result.ok()) outcome.value = result.value();
            else outcome.error = result.error().message;
        };
    };
    Outcome held;
    channel.receive(shell_, R"({"name":"wait_for_wake","args":{"wakes":0}})",
                    RequestSource{"main", "main", WindowHandle{7}, "vornika://localhost/"},
                    record(held));
    EXPECT_EQ(held.calls, 0);
    wakeNotices_.machineWoke();
    EXPECT_EQ(held.calls, 1);
    EXPECT_EQ(held.value, (json{{"wakes", 1}}));

    // A foreign document reaches it no more than any other command.
    Outcome foreign;
    channel.receive(shell_, R"({"name":"wait_for_wake","args":{"wakes":0}})",
                    RequestSource{"main", "main", WindowHandle{7}, "https://example.com/"},
                    record(foreign));
    EXPECT_EQ(foreign.error, "Command wait_for_wake not allowed by ACL");
    EXPECT_EQ(wakeNotices_.held(), 0u);
}

}  // namespace
}  // namespace vornika
