#pragma once
// Where the bytes of kolpe's messages go: the OUT buffer (a record of what
// was sent, up to 32000 bytes), and either a file being written by a SAVE
// field or MIDI OUT. MIDI bytes are handed to the device as a raw stream,
// one write per message part (a pause splits a message), exactly as built:
// no running status, malformed bytes passed as written.

#include <cstdint>
#include <functional>
#include <vector>

namespace patchedit::transfer {

inline constexpr std::size_t OUT_BUFFER_BYTES = 32000;

class ByteSink {
public:
    using MidiWrite = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

    void set_midi(MidiWrite write) { midi_ = std::move(write); }

    bool midi_on = true;    // aM
    bool buffer_on = true;  // aB

    // The file of a SAVE field: while set, bytes go there instead of MIDI OUT.
    void set_file(std::vector<std::uint8_t>* file) { file_ = file; }

    void emit(std::uint8_t b);
    // Hands the bytes of the current part to MIDI OUT.
    void flush();
    // Whether bytes go to MIDI OUT now (so pauses are waited for).
    bool to_midi() const { return !file_ && midi_on; }

    const std::vector<std::uint8_t>& out_buffer() const { return out_buffer_; }
    // Appends to the OUT buffer whatever its switch (^V); false when it is full.
    bool append_to_buffer(std::uint8_t b);
    void clear_buffer() { out_buffer_.clear(); }
    // Sends bytes straight to MIDI OUT (^S, ^R), when MIDI output is on.
    void send_raw(const std::vector<std::uint8_t>& bytes);

    // Counts messages that produced bytes, for the title row's indicator.
    unsigned long messages() const { return messages_; }
    void count_message() { ++messages_; }

private:
    MidiWrite midi_;
    std::vector<std::uint8_t>* file_ = nullptr;
    std::vector<std::uint8_t> out_buffer_;
    std::vector<std::uint8_t> pending_;
    unsigned long messages_ = 0;
};

}  // namespace patchedit::transfer
