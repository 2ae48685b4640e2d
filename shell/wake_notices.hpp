#pragma once
// The machine's word that it woke, carried to the page. The page asks "wait_for_wake" with the
// count of wakes it last heard of; the answer comes at once when the count has moved on, and
// otherwise at the next resume. The page's own clocks may stand still in a sleep or be set back
// by about the time slept, so it should not have to find a sleep from them alone.
//
// The shell owns one of these and hands it to its request channel; the platform's listener tells
// it where it stands (sourceReady / sourceMissing) and calls machineWoke() at each resume. Every
// member runs on the main thread.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "shell/service.hpp"

namespace vornika {

inline constexpr std::string_view kWaitForWake = "wait_for_wake";
inline constexpr std::string_view kWakeNoticesUnavailable = "wake notices are unavailable";

class WakeNotices {
public:
    WakeNotices() = default;
    WakeNotices(const WakeNotices&) = delete;
    WakeNotices& operator=(const WakeNotices&) = delete;

    // The platform listens for resumes. Until it says either this or sourceMissing, requests whose
    // count is current are held, so that a page asking early is not told "unavailable" wrongly.
    void sourceReady();
    // There is nothing to listen to (no system bus, no logind): every held request and every
    // later one is answered with kWakeNoticesUnavailable, and the page leaves it at its clocks.
    void sourceMissing();
    // The machine resumed from a sleep: the count goes up and every held request is answered.
    void machineWoke();

    // One "wait_for_wake" request, args {"wakes": n}. A window holds at most one request: a newer
    // one from the same window (its page reloaded, or a new web process) answers the older one
    // with an error, so a page that is gone never holds a reply for long.
    void wait(const nlohmann::json& args, const std::string& windowLabel, ReplyFn reply);

    std::uint64_t wakes() const { return wakes_; }
    std::size_t held() const { return held_.size(); }

private:
    enum class Source { Unknown, Ready, Missing };
    struct Held {
        std::string windowLabel;
        ReplyFn reply;
    };

    nlohmann::json answer() const;

    std::vector<Held> held_;
    std::uint64_t wakes_ = 0;
    Source source_ = Source::Unknown;
};

}  // namespace vornika
