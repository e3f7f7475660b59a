#pragma once
// The built-in General MIDI synthesizer: what the program sends to its MIDI
// output, sounded by FluidSynth beside the FM chip, so the MIDI tracks of a
// song are heard on a machine with no synthesizer attached.
//
//   MidiPort --on_output--> GmSynth: messages stamped with the time base's clock
//       --> audio thread: OplRenderer asks add() for each block, every message
//           applied at the sample its stamp falls on, under the master volume
//
// Modes (KOLMSYNTH): on sounds always; auto (the default) sounds only while
// nothing listens at the MIDI output's far end, and falls silent, all notes
// off, the moment something does, so nobody hears a song twice.
//
// Threads: on_output() by one writer at a time (the port serialises them);
// add() by the audio thread. The messages cross in a fixed single-producer
// ring; the audio thread neither locks nor allocates.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/opl_renderer.h"
#include "platform/midi/message_parser.h"
#include "platform/midi/midi_tap.h"

namespace platform::audio {

enum class SynthMode { off, on, auto_ };

// The General MIDI SoundFont of the system (Debian's default-GM.sf2
// alternative), or "" when none is installed.
std::string default_soundfont();

class GmSynth final : public platform::midi::MidiTap, public MusicLayer {
public:
    // Null, with error set, when FluidSynth or the SoundFont cannot be loaded.
    static std::unique_ptr<GmSynth> open(const std::string& soundfont, int sample_rate, SynthMode mode,
                                         std::string& error);
    ~GmSynth() override;

    void on_output(const std::uint8_t* bytes, std::size_t count, bool listened) override;
    void add(float* stereo, std::size_t n, std::uint64_t first_frame, const OplRenderer& timing) override;

    // Whether the synthesizer sounds now (auto: nothing listens at the output).
    bool sounding() const { return sounding_.load(std::memory_order_relaxed); }

private:
    enum Kind : std::uint8_t { MESSAGE, SYSEX, SILENCE };
    struct Event {
        std::uint64_t time_us = 0;
        Kind kind = MESSAGE;
        std::uint8_t count = 0;     // bytes of a message, 1..3
        std::uint8_t bytes[3]{};    // a message; bytes[0] the slot of a sysex
    };
    static constexpr std::size_t RING = 4096;
    static constexpr std::size_t SYSEX_SLOTS = 8;
    static constexpr std::size_t SYSEX_MAX = 512;  // resets, master volume, part settings
    static constexpr std::size_t SCRATCH_FRAMES = 1024;

    explicit GmSynth(SynthMode mode);
    void emit(const std::uint8_t* bytes, std::size_t count);
    void push(const Event& e);
    void apply(const Event& e);

    struct Fluid;
    std::unique_ptr<Fluid> fluid_;
    SynthMode mode_;
    platform::midi::MessageParser parser_;
    std::atomic<bool> sounding_{true};

    std::array<Event, RING> ring_{};
    std::atomic<std::size_t> head_{0}, tail_{0};
    // Sysex messages travel in slots the event names; a slot is reused only
    // once the audio thread has applied its message.
    std::array<std::array<std::uint8_t, SYSEX_MAX>, SYSEX_SLOTS> sysex_{};
    std::array<std::size_t, SYSEX_SLOTS> sysex_size_{};
    std::size_t sysex_sent_ = 0;
    std::atomic<std::size_t> sysex_done_{0};
    std::uint64_t now_us_ = 0;  // the stamp of the unit being parsed
    std::vector<float> scratch_;
};

}  // namespace platform::audio
