#include "platform/files/disk_error.h"

#include <atomic>
#include <cerrno>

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

int disk_error_from(int error_number) {
    switch (error_number) {
    case EIO:        // the medium failed a read or a write
    case EROFS:      // write-protected
    case ENXIO:      // the device went away
    case ENODEV:
    case ENOMEDIUM:  // no medium in the drive
    case EMEDIUMTYPE:
        disk_error_set(error_number);
        break;
    default:
        break;
    }
    return error_number;
}

bool disk_error_test() { return raised.load(std::memory_order_acquire); }

void disk_error_clear() {
    raised.store(false, std::memory_order_release);
    reason.store(0, std::memory_order_relaxed);
}

int disk_error_code() { return disk_error_test() ? reason.load(std::memory_order_relaxed) : 0; }

}  // namespace platform::files
