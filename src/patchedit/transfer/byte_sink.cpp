/*
 * Routes each emitted byte to the record buffer and to one destination, a file or the pending
 * block that flush writes in one piece.
 */
#include "patchedit/transfer/byte_sink.h"

namespace patchedit::transfer {

void ByteSink::emit(std::uint8_t b) {
    if (buffer_on) append_to_buffer(b);
    // A set file takes the bytes even when MIDI output is off.
    if (file_) file_->push_back(b);
    else if (midi_on) pending_.push_back(b);
}

bool ByteSink::append_to_buffer(std::uint8_t b) {
    if (out_buffer_.size() >= OUT_BUFFER_BYTES) return false;
    out_buffer_.push_back(b);
    return true;
}

void ByteSink::flush() {
    if (!pending_.empty() && midi_) midi_(pending_.data(), pending_.size());
    pending_.clear();
}

void ByteSink::send_raw(const std::vector<std::uint8_t>& bytes) {
    if (midi_on && midi_ && !bytes.empty()) midi_(bytes.data(), bytes.size());
}

}  // namespace patchedit::transfer
