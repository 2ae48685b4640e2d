#include "shell/web_process_recovery.hpp"

#include <cstdio>
#include <string>

#include "support/fatal.hpp"

namespace vornika {
namespace {

// The one line on standard error for a loss that is met with a reload.
std::string reloadNotice(std::string_view windowLabel, std::string_view why) {
    return "the web content process of window \"" + std::string(windowLabel) + "\" was lost (" +
           std::string(why) + "); the window loads its page again, and a countdown that was " +
           "running is lost";
}

// The fatal report for a loss that is not.
std::string repeatedLossReport(std::string_view why) {
    return "the web content process was lost again within " +
           std::to_string(WebProcessRecovery::kRepeatWindow.count()) + " s (" + std::string(why) +
           "); giving up rather than reloading in a loop";
}

}  // namespace

WebProcessRecovery::Verdict WebProcessRecovery::recordLoss(Clock::time_point now) {
    const bool tooSoon = lastLoss_ && now - *lastLoss_ < kRepeatWindow;
    lastLoss_ = now;
    return tooSoon ? Verdict::giveUp : Verdict::reload;
}

void WebProcessRecovery::recordLossOrEnd(std::string_view windowLabel, std::string_view why) {
    if (recordLoss(Clock::now()) == Verdict::giveUp) fatal(repeatedLossReport(why));
    const std::string notice = reloadNotice(windowLabel, why) + "\n";
    std::fputs(notice.c_str(), stderr);
    std::fflush(stderr);
}

bool UnresponsivePage::reported(Clock::time_point now) {
    if (!last_ || now - *last_ > kUnresponsiveLimit) since_ = now;
    last_ = now;
    return now - *since_ >= kUnresponsiveLimit;
}

bool UnresponsivePage::reportedNow() { return reported(Clock::now()); }

void UnresponsivePage::forget() {
    since_.reset();
    last_.reset();
}

}  // namespace vornika
