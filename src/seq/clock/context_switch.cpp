// The baton: exactly one of the two contexts holds it. Passing it releases the
// other side's gate and blocks on one's own, so a switch is a sleep and a
// wake-up, never a spin, and everything written before the switch is visible
// after it.

#include "seq/clock/context_switch.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace seq::clock {
namespace {

// A one-place gate. Not std::binary_semaphore: libstdc++'s spins with
// sched_yield before it sleeps, which an idle program pays 25 times a second.
class Gate {
public:
    void release() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_one();
    }
    void acquire() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
        open_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

}  // namespace

struct Contexts::Baton {
    Gate to_display;
    Gate to_command;
    std::atomic<bool> exists{false};
    std::thread thread;
};

Contexts::Contexts() : baton_(std::make_shared<Baton>()) {}

Contexts::~Contexts() {
    if (!baton_->thread.joinable()) return;
    if (baton_->exists.load(std::memory_order_acquire)) {
        // The task never finished: it stays parked on its gate, which the
        // thread's own reference keeps alive.
        baton_->thread.detach();
    } else {
        baton_->thread.join();
    }
}

void Contexts::display_start(std::function<void()> task) {
    if (baton_->thread.joinable()) return;
    baton_->exists.store(true, std::memory_order_release);
    baton_->thread = std::thread([baton = baton_, task = std::move(task)] {
        baton->to_display.acquire();
        task();
        baton->exists.store(false, std::memory_order_release);
        baton->to_command.release();
    });
    baton_->to_display.release();
    baton_->to_command.acquire();
}

void Contexts::command_yield_to_display() {
    if (!baton_->exists.load(std::memory_order_acquire)) return;
    baton_->to_display.release();
    baton_->to_command.acquire();
}

void Contexts::display_yield_to_command() {
    // Once released, the command context may end the program and this object
    // with it; only the baton, which the display thread co-owns, is touched.
    Baton* baton = baton_.get();
    baton->to_command.release();
    baton->to_display.acquire();
}

bool Contexts::display_exists() const { return baton_->exists.load(std::memory_order_acquire); }

}  // namespace seq::clock
