#include "shell/services/notification_queue.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/services/fake_notifier.hpp"

namespace vornika {
namespace {

using testing::FakeNotifier;

Notification numbered(int i) { return {"n" + std::to_string(i), std::nullopt}; }

TEST(NotificationQueueTest, AFloodKeepsTheQueueBoundedAndShowsTheNewest) {
    auto notifier = std::make_shared<FakeNotifier>();
    NotificationQueue queue(notifier, {.capacity = 8});
    notifier->hold();
    queue.push(numbered(0));
    ASSERT_TRUE(notifier->waitEntered(1));  // the worker is busy with the first one

    for (int i = 1; i < 1000; ++i) {
        queue.push(numbered(i));
        ASSERT_LE(queue.pending(), 8u);
    }
    EXPECT_EQ(queue.dropped(), 999u - 8u);

    notifier->release();
    ASSERT_TRUE(notifier->waitShown(9));
    const auto shown = notifier->shown();
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown.front(), numbered(0));
    for (int k = 0; k < 8; ++k) EXPECT_EQ(shown[1 + k], numbered(992 + k));
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(NotificationQueueTest, TheNotifierIsPreparedOnceBeforeTheFirstNotification) {
    auto notifier = std::make_shared<FakeNotifier>();
    NotificationQueue queue(notifier);
    queue.push(numbered(1));
    queue.push(numbered(2));
    ASSERT_TRUE(notifier->waitShown(2));
    EXPECT_EQ(notifier->preparedAtShow(), (std::vector<std::size_t>{1, 1}));
}

TEST(NotificationQueueTest, ShutdownDoesNotHangOnAStuckNotifier) {
    auto notifier = std::make_shared<FakeNotifier>();
    {
        NotificationQueue queue(notifier,
                                {.capacity = 4, .shutdownGrace = std::chrono::milliseconds(20)});
        notifier->hold();
        queue.push(numbered(1));
        queue.push(numbered(2));
        ASSERT_TRUE(notifier->waitEntered(1));
    }  // returns after the grace; the worker keeps its own references
    notifier->release();
    ASSERT_TRUE(notifier->waitShown(1));
    EXPECT_EQ(notifier->shown(), std::vector<Notification>{numbered(1)}) << "pending ones dropped";
}

TEST(NotificationQueueTest, ShutdownOfAnIdleQueueJoinsTheWorker) {
    auto notifier = std::make_shared<FakeNotifier>();
    {
        NotificationQueue queue(notifier);
        queue.push(numbered(1));
        ASSERT_TRUE(notifier->waitShown(1));
    }
    EXPECT_EQ(notifier.use_count(), 1) << "the worker has let go of the notifier";
}

}  // namespace
}  // namespace vornika
