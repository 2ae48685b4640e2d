#pragma once
// Records what the queue's worker hands on; can hold the worker inside show() like a server that
// does not answer.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/services/notifier.hpp"

namespace vornika::testing {

class FakeNotifier final : public Notifier {
public:
    void prepare() override {
        std::lock_guard lock(mutex_);
        ++prepared_;
        changed_.notify_all();
    }

    void show(const Notification& notification) override {
        std::unique_lock lock(mutex_);
        ++entered_;
        preparedAtShow_.push_back(prepared_);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
        shown_.push_back(notification);
        changed_.notify_all();
    }

    std::optional<std::string> cannotNotify() const override { return cannotNotify_; }
    // Set before the notifier is used.
    void cannotNotifyBecause(std::string reason) { cannotNotify_ = std::move(reason); }

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }

    // Waits (generously, so a loaded machine does not fail the test) for the worker to get there.
    bool waitEntered(std::size_t count) {
        return waitFor([&] { return entered_ >= count; });
    }
    bool waitPrepared(std::size_t count) {
        return waitFor([&] { return prepared_ >= count; });
    }
    bool waitShown(std::size_t count) {
        return waitFor([&] { return shown_.size() >= count; });
    }

    std::size_t prepared() {
        std::lock_guard lock(mutex_);
        return prepared_;
    }
    std::vector<Notification> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    // How many times prepare() had been called when each show() began.
    std::vector<std::size_t> preparedAtShow() {
        std::lock_guard lock(mutex_);
        return preparedAtShow_;
    }

private:
    template <class Pred>
    bool waitFor(Pred pred) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), pred);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> cannotNotify_;
    bool held_ = false;
    std::size_t entered_ = 0;
    std::size_t prepared_ = 0;
    std::vector<std::size_t> preparedAtShow_;
    std::vector<Notification> shown_;
};

}  // namespace vornika::testing
