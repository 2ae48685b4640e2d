#pragma once
// Shows notifications on one background worker so that a blocking notifier never holds up a
// request. The queue of pending notifications is bounded: when a flood fills it, the oldest
// pending one is dropped, since the newest notifications are the ones still worth showing. So a
// page firing notifications in a loop costs at most `capacity` pending entries of memory.
// The worker starts with start() or the first push(), whichever comes first: nothing of the
// notifier runs while the queue is merely made.

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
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

    // Starts the worker, which prepares the notifier at once so that the first notification is
    // not late. Later calls do nothing. Never blocks on the notifier.
    void start();

    // Starts the worker if need be. Never blocks on the notifier.
    void push(Notification notification);

    std::size_t pending() const;
    std::size_t dropped() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::chrono::milliseconds shutdownGrace_;
    std::once_flag started_;
    std::thread worker_;
};

}  // namespace vornika
