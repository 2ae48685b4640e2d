#include "shell/services/notification_queue.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

namespace vornika {

struct NotificationQueue::State {
    std::shared_ptr<Notifier> notifier;
    std::size_t capacity = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;      // work arrived, or stop
    std::condition_variable finished;  // the worker has left its loop
    std::deque<Notification> queue;
    std::size_t dropped = 0;
    bool stopping = false;
    bool done = false;

    void run() {
        notifier->prepare();
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping) break;  // whatever is still pending is dropped: the program is ending
            Notification next = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            notifier->show(next);
            lock.lock();
        }
        done = true;
        finished.notify_all();
    }
};

NotificationQueue::NotificationQueue(std::shared_ptr<Notifier> notifier,
                                     NotificationQueueOptions options)
    : state_(std::make_shared<State>()), shutdownGrace_(options.shutdownGrace) {
    state_->notifier = std::move(notifier);
    state_->capacity = options.capacity == 0 ? 1 : options.capacity;
}

void NotificationQueue::start() {
    std::call_once(started_, [this] {
        // The worker holds its own reference, so it may outlive this object when detached.
        try {
            worker_ = std::thread([state = state_] { state->run(); });
        } catch (const std::system_error&) {
            std::lock_guard lock(state_->mutex);
            state_->done = true;  // no worker: notifications are dropped, requests still answered
        }
    });
}

NotificationQueue::~NotificationQueue() {
    if (!worker_.joinable()) return;
    bool stopped = false;
    {
        std::unique_lock lock(state_->mutex);
        state_->stopping = true;
        state_->queue.clear();
        state_->wake.notify_all();
        stopped = state_->finished.wait_for(lock, shutdownGrace_, [&] { return state_->done; });
    }
    if (stopped) {
        worker_.join();
    } else {
        worker_.detach();
    }
}

void NotificationQueue::push(Notification notification) {
    start();
    {
        std::lock_guard lock(state_->mutex);
        if (state_->done) {
            ++state_->dropped;
            return;
        }
        if (state_->queue.size() >= state_->capacity) {
            state_->queue.pop_front();
            ++state_->dropped;
        }
        state_->queue.push_back(std::move(notification));
    }
    state_->wake.notify_one();
}

std::size_t NotificationQueue::pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

std::size_t NotificationQueue::dropped() const {
    std::lock_guard lock(state_->mutex);
    return state_->dropped;
}

}  // namespace vornika
