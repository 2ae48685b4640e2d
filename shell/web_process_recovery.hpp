#pragma once
// What the shell does when a web view's page is lost: its process killed for its memory, crashed,
// ended with the browser that ran it, or stuck and ended by the shell. The view shows its document
// afresh, which costs the page's state, a running countdown among it. A page lost again soon after
// is beyond a reload's help, and the program ends rather than reload in a loop. One record serves
// the whole program, on every platform: every loss of every view counts against the same window.

#include <chrono>
#include <optional>
#include <string_view>

#include "support/machine_time.hpp"

namespace vornika {

// A page that has not answered its engine for this long is taken for lost.
inline constexpr std::chrono::seconds kUnresponsiveLimit{10};

class WebProcessRecovery {
public:
    // Counts the machine's sleep: two losses on either side of a night's sleep are hours apart.
    using Clock = ElapsedClock;
    // A second loss within this time of the one before is one too many.
    static constexpr std::chrono::seconds kRepeatWindow{60};

    enum class Verdict { reload, giveUp };

    // Records a loss at `now`; the page is loaded again unless the loss before was too recent.
    Verdict recordLoss(Clock::time_point now);

    // Records a loss now. When the page may be loaded again, prints the notice line and returns;
    // otherwise ends the program with the report (status 101).
    void recordLossOrEnd(std::string_view windowLabel, std::string_view why);

private:
    std::optional<Clock::time_point> lastLoss_;
};

// A page that reports being unresponsive again every few seconds while it stays so, and says
// nothing once it answers again (WebView2's way). It is taken for stuck once the reports have
// gone on for kUnresponsiveLimit with no gap as long as that between two of them.
class UnresponsivePage {
public:
    // Awake time only: a page cannot answer while the machine sleeps.
    using Clock = AwakeClock;

    // A report at `now`: true when the page has been unresponsive for the limit.
    bool reported(Clock::time_point now);
    // The same, now.
    bool reportedNow();
    // The page was loaded again: its reports start over.
    void forget();

private:
    std::optional<Clock::time_point> since_;
    std::optional<Clock::time_point> last_;
};

}  // namespace vornika
