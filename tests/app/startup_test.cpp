#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "src/app/app_builder.hpp"
#include "src/app/configuration_thread.hpp"
#include "support/fatal.hpp"
#include "tests/app/thread_facts.hpp"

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
    ThreadFacts facts;
    bool otherThread = false;
    const std::thread::id caller = std::this_thread::get_id();
    const auto built = buildOnConfigurationThread([&] {
        facts = currentThreadFacts();
        otherThread = std::this_thread::get_id() != caller;
        AppContext context;
        context.config.identifier = "built";
        return context;
    });
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(built->config.identifier, "built");
    EXPECT_TRUE(otherThread);
    EXPECT_GE(facts.stackBytes, kConfigurationStackBytes);
    EXPECT_LT(facts.stackBytes, kConfigurationStackBytes + 1024 * 1024);
    EXPECT_EQ(facts.name, "build-context");
}

TEST(ConfigurationThread, AFailedBuildReportsOnItsOwnAndGivesAnError) {
    ::testing::internal::CaptureStderr();
    const auto built = buildOnConfigurationThread(
        []() -> AppContext { throw std::runtime_error("no record today"); });
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(built.ok());
    EXPECT_NE(written.find("configuration thread: no record today"), std::string::npos) << written;
}

// GoogleTest's own regular expressions (on Windows) know \d but no brackets; POSIX ones the
// reverse.
#ifdef GTEST_USES_SIMPLE_RE
#define DIGITS "\\d+"
#else
#define DIGITS "[0-9]+"
#endif

TEST(FatalDeathTest, ReportsThePlaceAndEndsWithStatus101) {
    EXPECT_EXIT(fatal("the sky fell"), ::testing::ExitedWithCode(101),
                "fatal error at .*startup_test.cpp:" DIGITS " in .*: the sky fell");
}

// The clean-up step runs after the report; one that fails in turn still ends the process.
// Standard error holds each part exactly once, in the order given.
class OnceEachInOrder final : public ::testing::MatcherInterface<const std::string&> {
public:
    explicit OnceEachInOrder(std::vector<std::string> parts) : parts_(std::move(parts)) {}
    bool MatchAndExplain(const std::string& text, ::testing::MatchResultListener*) const override {
        std::size_t from = 0;
        for (const std::string& part : parts_) {
            const std::size_t at = text.find(part);
            if (at == std::string::npos || at < from ||
                text.find(part, at + 1) != std::string::npos) {
                return false;
            }
            from = at + part.size();
        }
        return true;
    }
    void DescribeTo(std::ostream* out) const override {
        *out << "holds once each, in this order:";
        for (const std::string& part : parts_) *out << " \"" << part << "\"";
    }

private:
    std::vector<std::string> parts_;
};

TEST(FatalDeathTest, RunsTheCleanupStepOnceThenEnds) {
    EXPECT_EXIT(
        {
            setFatalCleanup([]() noexcept {
                std::fputs("cleanup ran\n", stderr);
                fatal("the clean-up failed");
            });
            fatal("the sky fell");
        },
        ::testing::ExitedWithCode(101),
        ::testing::MakeMatcher(
            new OnceEachInOrder({": the sky fell\n", "cleanup ran\n", ": the clean-up failed\n"})));
}

// Not the runtime's abort: no box on Windows, and 101 rather than its status 3.
TEST(FatalDeathTest, AnExceptionNothingCaughtOnAnyThreadIsAFatalReport) {
    EXPECT_EXIT(
        {
            reportUncaughtExceptionsAsFatal();
            std::thread([] { throw std::runtime_error("the sky fell"); }).join();
        },
        ::testing::ExitedWithCode(101), "fatal error at .*: uncaught exception: the sky fell");
}

}  // namespace
}  // namespace vornika
