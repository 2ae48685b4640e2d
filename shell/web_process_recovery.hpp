#pragma once
// What the shell does when a web view's content process is lost (killed for its memory, crashed):
// the view shows its document afresh, which costs the page's state, a running countdown among it.
// A process lost again soon after is beyond a reload's help, and the program ends rather than
// reload in a loop.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "support/machine_time.hpp"

namespace vornika {

class WebProcessRecovery {
public:
    // Counts the machine's sleep: two losses on either side of a night's sleep are hours apart.
    using Clock = ElapsedClock;
    // A second loss within this time of the one before is one too many.
    static constexpr std::chrono::seconds kRepeatWindow{60};

    // Whether a loss at `now` is met with a reload; false when the one before was too recent.
    bool mayReload(Clock::time_point now);

private:
    std::optional<Clock::time_point> lastLoss_;
};

// The one line on standard error for a loss that is met with a reload.
std::string reloadNotice(std::string_view windowLabel, std::string_view why);

// The fatal report for a loss that is not.
std::string repeatedLossReport(std::string_view why);

}  // namespace vornika
