#pragma once
// The backends behind open_midi_device(); each opens one kind of device.
// Paths arrive absolute; on failure each returns null and says why in `error`.

#include "platform/midi/midi_device.h"

namespace platform::midi {

std::unique_ptr<MidiDevice> open_alsa_device(const std::string& address, std::string& error);
std::unique_ptr<MidiDevice> open_jack_device(std::string& error);
std::unique_ptr<MidiDevice> open_raw_device(const std::string& path, std::string& error);
std::unique_ptr<MidiDevice> open_log_device(const std::string& path, std::string& error);
std::unique_ptr<MidiDevice> open_none_device();

// Probes for default_midi_spec(): can a sequencer client / a JACK client open?
bool alsa_sequencer_available();
bool jack_server_running();

// The bounded wait of a stuck device, in milliseconds without progress.
inline constexpr int kStuckWriteMs = 20;

}  // namespace platform::midi
