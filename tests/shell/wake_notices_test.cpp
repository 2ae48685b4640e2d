#include "shell/wake_notices.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vornika {
namespace {

using nlohmann::json;

// Every settlement of one request, in order; a correct holder settles each exactly once.
struct Request {
    std::vector<Result<json>> settled;

    bool answered(const json& value) const {
        return settled.size() == 1 && settled[0].ok() && settled[0].value() == value;
    }
    bool refused(std::string_view text) const {
        return settled.size() == 1 && !settled[0].ok() && settled[0].error().message == text;
    }
};

ReplyFn into(Request& request) {
    return [&request](Result<json> result) { request.settled.push_back(std::move(result)); };
}

json wakes(std::uint64_t n) { return {{"wakes", n}}; }

TEST(WakeNoticesTest, ACurrentCountIsHeldUntilAResumeAndAStaleOneIsAnsweredAtOnce) {
    WakeNotices notices;
    notices.sourceReady();
    Request first, second;
    notices.wait(wakes(0), "main", into(first));
    notices.wait(wakes(0), "other", into(second));
    EXPECT_TRUE(first.settled.empty());
    EXPECT_TRUE(second.settled.empty());

    notices.machineWoke();
    EXPECT_TRUE(first.answered(wakes(1)));
    EXPECT_TRUE(second.answered(wakes(1)));
    EXPECT_EQ(notices.held(), 0u);

    // A page that missed a resume, or counts from another run, hears the count at once.
    for (const std::uint64_t known : {0, 7}) {
        Request stale;
        notices.wait(wakes(known), "main", into(stale));
        EXPECT_TRUE(stale.answered(wakes(1))) << known;
    }
    Request current;
    notices.wait(wakes(1), "main", into(current));
    EXPECT_TRUE(current.settled.empty());
    notices.machineWoke();
    EXPECT_TRUE(current.answered(wakes(2)));
}

TEST(WakeNoticesTest, APageThatAsksAgainFromItsAnswerIsHeldForTheNextResume) {
    WakeNotices notices;
    notices.sourceReady();
    Request first, second;
    notices.wait(wakes(0), "main", [&](Result<json> result) {
        first.settled.push_back(result);
        notices.wait(result.value(), "main", into(second));
    });
    notices.machineWoke();
    EXPECT_TRUE(first.answered(wakes(1)));
    EXPECT_TRUE(second.settled.empty());
    notices.machineWoke();
    EXPECT_TRUE(second.answered(wakes(2)));
}

TEST(WakeNoticesTest, WithoutASourceEveryRequestHearsThatNoticesAreUnavailable) {
    WakeNotices notices;
    // Asked before the listener knows: held, then told.
    Request early;
    notices.wait(wakes(0), "main", into(early));
    EXPECT_TRUE(early.settled.empty());
    notices.sourceMissing();
    EXPECT_TRUE(early.refused("wake notices are unavailable"));

    Request later;
    notices.wait(wakes(0), "main", into(later));
    EXPECT_TRUE(later.refused("wake notices are unavailable"));
}

TEST(WakeNoticesTest, ArgsThatAreNotAWholeCountAreRefusedByName) {
    const json cases[] = {json::object(),
                          json{{"wakes", -1}},
                          json{{"wakes", 1.5}},
                          json{{"wakes", "1"}},
                          json{{"wakes", nullptr}},
                          json{{"wakes", true}},
                          json{{"wakes", 1e300}},
                          json{{"wakes", json::array({1})}},
                          json::array(),
                          json{{"wake", 0}}};
    WakeNotices notices;
    notices.sourceReady();
    for (const json& args : cases) {
        Request request;
        notices.wait(args, "main", into(request));
        ASSERT_EQ(request.settled.size(), 1u) << args;
        ASSERT_FALSE(request.settled[0].ok()) << args;
        EXPECT_NE(request.settled[0].error().message.find("wait_for_wake"), std::string::npos)
            << args;
    }
    EXPECT_EQ(notices.held(), 0u);
    // A whole number written as a JavaScript number may arrive with a fraction part of zero.
    Request whole;
    notices.wait(json::parse(R"({"wakes": 0.0, "extra": 1})"), "main", into(whole));
    EXPECT_TRUE(whole.settled.empty());
}

TEST(WakeNoticesTest, APageThatIsGoneHoldsNoReplyAndNeverSettlesItsSuccessors) {
    WakeNotices notices;
    notices.sourceReady();
    // Each reload of the window's page asks again; the page before it is gone.
    std::vector<std::unique_ptr<Request>> pages;
    for (int i = 0; i < 50; ++i) {
        pages.push_back(std::make_unique<Request>());
        notices.wait(wakes(0), "main", into(*pages.back()));
    }
    EXPECT_EQ(notices.held(), 1u);
    notices.machineWoke();
    for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
        EXPECT_TRUE(
            pages[i]->refused("wait_for_wake: replaced by a newer request from the same window"))
            << i;
    }
    EXPECT_TRUE(pages.back()->answered(wakes(1)));
}

TEST(WakeNoticesTest, AResumeProvesASourceEvenBeforeTheListenerSaidSo) {
    WakeNotices notices;
    Request request;
    notices.wait(wakes(0), "main", into(request));
    notices.machineWoke();
    EXPECT_TRUE(request.answered(wakes(1)));
    Request next;
    notices.wait(wakes(1), "main", into(next));
    EXPECT_TRUE(next.settled.empty());
}

}  // namespace
}  // namespace vornika
