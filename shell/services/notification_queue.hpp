#pragma once
// Shows notifications on one background worker so that a blocking notifier never holds up a
// request. The queue of pending notifications is bounded: when a flood fills it, the oldest
// pending one is dropped, since the newest notifications are the ones still worth showing. So a
// page firing notifications in a loop costs at most `capacity` pending entries of memory.

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

#include "shell/services/notifier.hpp"

namespace vornika {

struct NotificationQueueOptions {
    std::size_t capacity = 16;
    // How long shutdown waits for a notifier stuck in a call; after that the worker is left to
    // finish on its own (it owns everything it touches), so ending the program never hangs.
    std::chrono::milliseconds shutdownGrace{1000};
};

class NotificationQueue {
public:
    explicit NotificationQueue(std::shared_ptr<Notifier> notifier,
                               NotificationQueueOptions options = {});
    ~NotificationQueue();
    NotificationQueue(const NotificationQueue&) = delete;
    NotificationQueue& operator=(const NotificationQueue&) = delete;

    // Never blocks on the notifier.
    void push(Notification notification);

    std::size_t pending() const;
    std::size_t dropped() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::chrono::milliseconds shutdownGrace_;
    std::thread worker_;
};

}  // namespace vornika
