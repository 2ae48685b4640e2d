#include "shell/wake_notices.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace vornika {
namespace {

// The largest whole number a page's number holds exactly.
constexpr double kLargestExactWhole = 9007199254740992.0;

// {"wakes": n} with n a whole number of at least 0; other members are not read.
std::optional<std::uint64_t> wakesOf(const nlohmann::json& args) {
    if (!args.is_object()) return std::nullopt;
    const auto found = args.find("wakes");
    if (found == args.end()) return std::nullopt;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    if (found->is_number_integer()) return std::nullopt;  // negative
    if (found->is_number_float()) {
        const double value = found->get<double>();
        if (!(value >= 0 && value <= kLargestExactWhole) || std::trunc(value) != value) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(value);
    }
    return std::nullopt;
}

Error unavailable() { return Error{std::string(kWakeNoticesUnavailable)}; }

}  // namespace

nlohmann::json WakeNotices::answer() const { return {{"wakes", wakes_}}; }

void WakeNotices::sourceReady() { source_ = Source::Ready; }

void WakeNotices::sourceMissing() {
    source_ = Source::Missing;
    // Taken out first: a reply may be called back into this object.
    for (Held& held : std::exchange(held_, {})) held.reply(unavailable());
}

void WakeNotices::machineWoke() {
    source_ = Source::Ready;  // a notice shows there is a source
    ++wakes_;
    for (Held& held : std::exchange(held_, {})) held.reply(answer());
}

void WakeNotices::wait(const nlohmann::json& args, const std::string& windowLabel, ReplyFn reply) {
    const auto known = wakesOf(args);
    if (!known) {
        return reply(
            Error{std::string(kWaitForWake) + ": args must be {\"wakes\": a whole number >= 0}"});
    }
    if (source_ == Source::Missing) return reply(unavailable());
    if (*known != wakes_) return reply(answer());

    const auto older = std::find_if(held_.begin(), held_.end(), [&](const Held& held) {
        return held.windowLabel == windowLabel;
    });
    if (older == held_.end()) {
        held_.push_back(Held{windowLabel, std::move(reply)});
        return;
    }
    ReplyFn replaced = std::exchange(older->reply, std::move(reply));
    replaced(
        Error{std::string(kWaitForWake) + ": replaced by a newer request from the same window"});
}

}  // namespace vornika
