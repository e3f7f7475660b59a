/*
 * Stores each byte kept before releasing the new count, so a reader that acquires the count finds
 * it.
 */
#include "patchedit/transfer/receive_ring.h"

namespace patchedit::transfer {

void ReceiveRing::on_midi_byte(std::uint8_t byte) {
    if (byte == 0xFE) return;  // active sensing
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    bytes_[w % RING_BYTES] = byte;
    written_.store(w + 1, std::memory_order_release);
}

}  // namespace patchedit::transfer
