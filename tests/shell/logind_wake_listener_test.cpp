// The logind listener on a private bus standing in for the system bus, with stand-in logind
// connections that own the name, give it up and send signals, and one that never owns it.

#include "shell/gtk/logind_wake_listener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vornika::shell_gtk {
namespace {

using nlohmann::json;

constexpr char kLogind[] = "org.freedesktop.login1";

// Runs the main loop until `done` holds, for at most five seconds.
bool spinUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

// Settles what is already queued: a few turns of the loop after the bus has had time to pass on
// what was flushed.
void settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) {
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

// A peer of its own on the bus.
class Peer {
public:
    explicit Peer(const std::string& address) {
        GError* error = nullptr;
        bus_.reset(g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error));
        if (!bus_) ADD_FAILURE() << error->message;
        g_clear_error(&error);
    }

    void callBus(const char* method) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            method,
            std::string(method) == "RequestName" ? g_variant_new("(su)", kLogind, 0u)
                                                 : g_variant_new("(s)", kLogind),
            nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (!reply) ADD_FAILURE() << error->message;
        g_clear_error(&error);
        if (reply) g_variant_unref(reply);
    }
    void own() { callBus("RequestName"); }
    void release() { callBus("ReleaseName"); }

    void send(GVariant* parameters, const char* to = nullptr) {
        g_dbus_connection_emit_signal(bus_.get(), to, "/org/freedesktop/login1",
                                      "org.freedesktop.login1.Manager", "PrepareForSleep",
                                      parameters, nullptr);
        g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
    }
    void wake(const char* to = nullptr) { send(g_variant_new("(b)", FALSE), to); }

private:
    GObjectPtr<GDBusConnection> bus_;
};

class LogindWakeListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
        address_ = g_test_dbus_get_bus_address(bus_);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    }
    void TearDown() override {
        listener_.reset();
        g_test_dbus_stop(bus_);
        g_object_unref(bus_);
    }

    void startListening() {
        listener_ = std::make_unique<LogindWakeListener>(notices_);
        listener_->start();
    }

    // The listener's own name on the bus, for a signal sent to it alone.
    std::string listenerName() {
        GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
        std::string name = g_dbus_connection_get_unique_name(shared);
        g_object_unref(shared);
        return name;
    }

    // Wakes from `logind` until one is counted: the listener is then subscribed and knows the
    // owner. The count from there on is exact.
    void waitUntilHeard(Peer& logind) {
        const std::uint64_t before = notices_.wakes();
        ASSERT_TRUE(spinUntil([&] {
            logind.wake();
            settle();
            return notices_.wakes() > before;
        }));
    }

    GTestDBus* bus_ = nullptr;
    std::string address_;
    WakeNotices notices_;
    std::unique_ptr<LogindWakeListener> listener_;
};

TEST_F(LogindWakeListenerTest, OnlyAResumeFromLogindItselfIsCounted) {
    Peer logind(address_), impostor(address_);
    logind.own();
    startListening();
    waitUntilHeard(logind);
    const std::uint64_t counted = notices_.wakes();

    impostor.wake();                          // to everyone
    impostor.wake(listenerName().c_str());    // to the listener alone, past any match rule
    logind.send(g_variant_new("(b)", TRUE));  // going to sleep is not a resume
    logind.send(g_variant_new("(s)", "no"));  // not logind's signature
    logind.wake();
    ASSERT_TRUE(spinUntil([&] { return notices_.wakes() > counted; }));
    settle();
    EXPECT_EQ(notices_.wakes(), counted + 1);
}

TEST_F(LogindWakeListenerTest, ANewLogindIsHeardAndTheOneBeforeItIsNot) {
    Peer first(address_), second(address_);
    first.own();
    startListening();
    waitUntilHeard(first);

    // A page waits across logind's restart: the name is free a moment, then has a new owner.
    const std::uint64_t counted = notices_.wakes();
    std::optional<Result<json>> reply;
    notices_.wait(json::object({{"wakes", counted}}), "main",
                  [&](Result<json> result) { reply = std::move(result); });
    first.release();
    second.own();
    first.wake();
    second.wake();
    ASSERT_TRUE(spinUntil([&] { return reply.has_value(); }));
    settle();
    ASSERT_TRUE(reply->ok()) << reply->error().message;
    EXPECT_EQ(reply->value(), json::object({{"wakes", counted + 1}}));
    EXPECT_EQ(notices_.wakes(), counted + 1);
}

TEST_F(LogindWakeListenerTest, TheProgramOutlivesTheSystemBus) {
    Peer logind(address_);
    logind.own();
    startListening();
    waitUntilHeard(logind);
    // The bus goes away under the listener (a restart of the bus daemon): the shared connection
    // closes, which by GLib's default would end the process with SIGTERM.
    g_test_dbus_stop(bus_);
    settle();
    settle();
    SUCCEED() << "still running";
}

// Without logind, or without a bus at all, a waiting page hears that there is no source, and
// nothing is printed.
TEST_F(LogindWakeListenerTest, WithoutLogindOrABusThereIsNoSourceAndNoOutput) {
    for (const bool busThere : {true, false}) {
        SCOPED_TRACE(busThere ? "a bus without logind" : "no bus");
        if (!busThere) setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        WakeNotices notices;
        std::string refusal;
        notices.wait(json::object({{"wakes", 0}}), "main", [&](Result<json> reply) {
            refusal = reply ? "answered" : reply.error().message;
        });
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        {
            LogindWakeListener listener(notices);
            listener.start();
            EXPECT_TRUE(spinUntil([&] { return !refusal.empty(); }));
            settle();
        }
        const std::string printed =
            testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
        EXPECT_EQ(refusal, "wake notices are unavailable");
        EXPECT_EQ(printed, "");
    }
}

}  // namespace
}  // namespace vornika::shell_gtk
