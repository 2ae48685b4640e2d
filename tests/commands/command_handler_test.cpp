#include "src/commands/command_handler.hpp"

#include <gtest/gtest.h>

namespace vornika {
namespace {

TEST(UsedMemory, TruncatesEachFigureBeforeSubtracting) {
    struct Case {
        std::uint64_t total, available;
        const char* used;
    };
    const Case cases[] = {
        {17'179'869'184, 8'589'934'592, "8589935"},
        {2'000, 999, "2"},
        {0, 0, "0"},  // a failed reading
        {999, 0, "0"},
        {1'000, 1'000, "0"},
        {UINT64_MAX, 0, "18446744073709551"},
        {1'000, 5'000, "0"},  // a broken reading never wraps around
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usedMemoryKilobytes({c.total, c.available}), c.used)
            << c.total << " total, " << c.available << " available";
    }
}

MemoryReading fixedReading() { return {2'000, 999}; }

TEST(HandleCommand, ClaimsOnlyTheExactNameAndAnswersAJsonString) {
    const auto answer = handleCommand("get_system_memory", nlohmann::json::object(), fixedReading);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, nlohmann::json("2"));

    const auto withArgs = handleCommand("get_system_memory", {{"x", 1}}, fixedReading);
    EXPECT_EQ(withArgs, answer);

    for (const char* other :
         {"Get_System_Memory", "get_system_memory ", " get_system_memory", "get_system",
          "get_system_memory_x", "", "plugin:get_system_memory"}) {
        EXPECT_FALSE(handleCommand(other, {}, fixedReading).has_value()) << "'" << other << "'";
    }
}

int readings = 0;
MemoryReading countingReading() {
    ++readings;
    return {4'000'000, 1'000'000};
}

TEST(HandleCommand, ReadsAfreshOnEveryCall) {
    readings = 0;
    (void)handleCommand("get_system_memory", {}, countingReading);
    (void)handleCommand("get_system_memory", {}, countingReading);
    (void)handleCommand("get_other", {}, countingReading);
    EXPECT_EQ(readings, 2);
}

MachineTime fixedTime() {
    using namespace std::chrono;
    return {hours(2) + nanoseconds(999'999), minutes(8) + milliseconds(1)};
}

TEST(HandleCommand, AnswersTheTimeSleptInWholeMillisecondsWhateverTheArguments) {
    for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"sleptMs", 1}}}) {
        const auto answer = handleCommand("get_time_slept", args, fixedReading, fixedTime);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, (nlohmann::json{{"awakeMs", 7'200'000}, {"sleptMs", 480'001}}));
    }
    for (const char* other :
         {"get_time_slept ", "Get_Time_Slept", "get_time", "plugin:get_time_slept"}) {
        EXPECT_FALSE(handleCommand(other, {}, fixedReading, fixedTime).has_value()) << other;
    }
}

TEST(ReadMachineTime, CountsAwakeTimeOnAndReportsNoSleepWhileAwake) {
    const MachineTime before = readMachineTime();
    const MachineTime after = readMachineTime();
    EXPECT_GT(before.awake.count(), 0);
    EXPECT_GE(after.awake, before.awake);
    EXPECT_GE(before.slept.count(), 0);
    // Nothing slept between two readings a moment apart; the coarser clocks' tick is allowed.
    EXPECT_LT(std::chrono::abs(after.slept - before.slept), std::chrono::milliseconds(50));
}

TEST(ParseMeminfo, ReadsTotalAndAvailableInBytes) {
    const auto reading = parseMeminfo(
        "MemTotal:       16318508 kB\nMemFree:         1000000 kB\n"
        "MemAvailable:   12000000 kB\nSwapTotal: 0 kB\n");
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->totalBytes, 16318508ull * 1024);
    EXPECT_EQ(reading->availableBytes, 12000000ull * 1024);
}

TEST(ParseMeminfo, RefusesTextsWithoutBothFigures) {
    for (const char* text :
         {"", "MemTotal: 10 kB\n", "MemAvailable: 10 kB\n", "MemTotal: x kB\nMemAvailable: 1 kB\n",
          "XMemTotal: 10 kB\nMemAvailable: 1 kB\n"}) {
        EXPECT_FALSE(parseMeminfo(text).has_value()) << text;
    }
}

TEST(ReadPhysicalMemory, GivesAPlausibleReadingOfThisMachine) {
    const MemoryReading reading = readPhysicalMemory();
    EXPECT_GT(reading.totalBytes, 0u);
    EXPECT_LE(reading.availableBytes, reading.totalBytes);
}

}  // namespace
}  // namespace vornika
