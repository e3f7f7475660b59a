/*
 * Forwards the engine's output calls to the MIDI port, the FM driver and the speaker, and feeds it
 * input from the port's ring. Calls for an absent driver or speaker do nothing, and rhythm mode
 * then reads as false. Input entries get their full beat from the transport's current position.
 */
#include "seq/engine/devices.h"

#include "platform/audio/opl_chip.h"

namespace seq::engine {

void DeviceOutput::midi_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    port_.out_message(status, data1, data2);
}
void DeviceOutput::midi_byte(std::uint8_t byte) { port_.out_byte(byte); }

void DeviceOutput::fm_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool live) {
    if (fm_) fm_->fm_message(status, data1, data2, live);
}
void DeviceOutput::fm_all_notes_off_channel(int channel) {
    if (fm_) fm_->all_notes_off_channel(channel);
}
void DeviceOutput::fm_release_live() {
    if (fm_) fm_->release_live();
}
void DeviceOutput::fm_all_off() {
    if (fm_) fm_->all_off();
}
void DeviceOutput::fm_drums_off() {
    if (fm_) fm_->drums_off();
}
bool DeviceOutput::fm_rhythm_mode() const { return fm_ && fm_->rhythm_mode(); }
void DeviceOutput::fm_reload_program(int channel) {
    if (fm_) fm_->set_program(channel, fm_->channel(channel).program);
}
void DeviceOutput::fm_reload_drums() {
    if (fm_) fm_->reload_drums();
}
void DeviceOutput::speaker_on(std::uint16_t divisor) {
    if (speaker_) speaker_->speaker_on(divisor);
}
void DeviceOutput::speaker_off() {
    if (speaker_) speaker_->speaker_off();
}

bool PortInput::take(InputEntry& entry) {
    shared::midi::RingEntry r;
    if (!port_.read(r)) return false;
    entry.byte = r.byte;
    entry.tick = r.tick;
    std::int32_t now = state_.transport().beat;
    // The 16-bit difference, read as signed, is the distance from the current beat, right within
    // about 32768 beats either way. At beat 65536 a stamp of 65535 gives -1, hence beat 65535.
    auto delta = static_cast<std::int16_t>(static_cast<std::uint16_t>(r.beat) - static_cast<std::uint16_t>(now));
    entry.beat = now + delta;
    return true;
}

}  // namespace seq::engine
