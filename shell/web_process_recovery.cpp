#include "shell/web_process_recovery.hpp"

namespace vornika {

bool WebProcessRecovery::mayReload(Clock::time_point now) {
    const bool tooSoon = lastLoss_ && now - *lastLoss_ < kRepeatWindow;
    lastLoss_ = now;
    return !tooSoon;
}

std::string reloadNotice(std::string_view windowLabel, std::string_view why) {
    return "the web content process of window \"" + std::string(windowLabel) + "\" was lost (" +
           std::string(why) + "); the window loads its page again, and a countdown that was " +
           "running is lost";
}

std::string repeatedLossReport(std::string_view why) {
    return "the web content process was lost again within " +
           std::to_string(WebProcessRecovery::kRepeatWindow.count()) + " s (" + std::string(why) +
           "); giving up rather than reloading in a loop";
}

}  // namespace vornika
