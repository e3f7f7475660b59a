/*
 * Forwards start, stop and writes to the device, and keeps a failed write as a flag that is
 * reported once until a successful start clears it.
 */
#include "shared/midi/device_link.h"

namespace shared::midi {

bool DeviceLink::start(platform::midi::InputSink& sink) {
    if (device_ == nullptr) return true;
    if (!device_->start_input(sink)) return false;
    failed_.store(false, std::memory_order_release);
    reported_.store(false, std::memory_order_release);
    return true;
}

void DeviceLink::stop() {
    if (device_ != nullptr) device_->stop_input();
}

bool DeviceLink::write(const std::uint8_t* bytes, std::size_t count) {
    // Needs a device: callers test simulated() first.
    if (device_->write(bytes, count)) return true;
    mark_failed();
    return false;
}

bool DeviceLink::take_output_failure() {
    if (!output_failed()) return false;
    return !reported_.exchange(true, std::memory_order_acq_rel);
}

}  // namespace shared::midi
