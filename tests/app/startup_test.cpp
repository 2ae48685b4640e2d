#include <pthread.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "src/app/app_builder.hpp"
#include "src/app/configuration_thread.hpp"
#include "support/fatal.hpp"

namespace vornika {
namespace {

class NamedService : public Service {
public:
    explicit NamedService(std::string family) : family_(std::move(family)) {}
    std::string_view family() const override { return family_; }
    bool handle(DesktopShell&, const ServiceRequest&, ReplyFn) override { return false; }

private:
    std::string family_;
};

TEST(AppBuilder, MakesNothingUntilTheRecordExistsThenKeepsTheOrder) {
    std::vector<std::string> made;
    AppBuilder builder;
    builder
        .registerService([&](const AppContext&) {
            made.push_back("dialog");
            return std::make_unique<NamedService>("dialog");
        })
        .registerService([&](const AppContext&) {
            made.push_back("notification");
            return std::make_unique<NamedService>("notification");
        })
        .setup([](DesktopShell&, const AppContext&) { return success(); })
        .commandHandler([](std::string_view, const nlohmann::json&) { return std::nullopt; });
    EXPECT_TRUE(made.empty());

    const AppContext context;
    Registrations registrations = std::move(builder).instantiate(context);
    EXPECT_EQ(made, (std::vector<std::string>{"dialog", "notification"}));
    ASSERT_EQ(registrations.services.size(), 2u);
    EXPECT_EQ(registrations.services[0]->family(), "dialog");
    EXPECT_EQ(registrations.services[1]->family(), "notification");
    EXPECT_TRUE(registrations.setup);
    EXPECT_TRUE(registrations.commands);
}

TEST(ConfigurationThread, BuildsTheRecordOnANamedThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    char name[32] = {};
    bool otherThread = false;
    const pthread_t caller = pthread_self();
    const auto built = buildOnConfigurationThread([&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        pthread_getname_np(pthread_self(), name, sizeof name);
        otherThread = !pthread_equal(caller, pthread_self());
        AppContext context;
        context.config.identifier = "built";
        return context;
    });
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(built->config.identifier, "built");
    EXPECT_TRUE(otherThread);
    EXPECT_GE(stack, kConfigurationStackBytes);
    EXPECT_LT(stack, kConfigurationStackBytes + 1024 * 1024);
    EXPECT_STREQ(name, "build-context");
}

TEST(ConfigurationThread, AFailedBuildReportsOnItsOwnAndGivesAnError) {
    ::testing::internal::CaptureStderr();
    const auto built = buildOnConfigurationThread(
        []() -> AppContext { throw std::runtime_error("no record today"); });
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(built.ok());
    EXPECT_NE(written.find("configuration thread: no record today"), std::string::npos) << written;
}

TEST(FatalDeathTest, ReportsThePlaceAndEndsWithStatus101) {
    EXPECT_EXIT(fatal("the sky fell"), ::testing::ExitedWithCode(101),
                "fatal error at .*startup_test.cpp:[0-9]+ in .*: the sky fell");
}

}  // namespace
}  // namespace vornika
