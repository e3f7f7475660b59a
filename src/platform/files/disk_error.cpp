#include "platform/files/disk_error.h"

#include <atomic>

namespace platform::files {
namespace {

// Atomic only so that a reader thread that touches a file cannot race a test.
std::atomic<bool> raised{false};
std::atomic<int> reason{0};

}  // namespace

void disk_error_set(int error_number) {
    reason.store(error_number, std::memory_order_relaxed);
    raised.store(true, std::memory_order_release);
}

bool disk_error_test() { return raised.load(std::memory_order_acquire); }

void disk_error_clear() {
    raised.store(false, std::memory_order_release);
    reason.store(0, std::memory_order_relaxed);
}

int disk_error_code() { return disk_error_test() ? reason.load(std::memory_order_relaxed) : 0; }

}  // namespace platform::files
