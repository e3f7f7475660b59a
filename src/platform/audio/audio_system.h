#pragma once
// FM sound for a program: the chip the driver writes to, the card's mixer, the
// PC speaker, and the output the sound goes to.
//
//   FM driver --write--> [LogChip] --> EmulatedChip --stamped--> WriteQueue
//       --> audio thread: OplRenderer (core, mixer gains, speaker) --> ALSA | JACK | WAV
//
// Chosen by KOLMAUDIO (alsa, alsa:PCM, jack, wav:PATH, none; default alsa) and
// KOLMOPL (nuked, fast, log:PATH; default nuked). An output that cannot be
// opened leaves the program silent, with the reason in errors(); nothing here
// ever stops the program.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/gm_synth.h"
#include "platform/audio/opl_chip.h"
#include "platform/env/environment.h"
#include "platform/audio/opl_core.h"

namespace platform::audio {

struct AudioChoice {
    enum class Output { alsa, jack, wav, none };
    Output output = Output::alsa;
    std::string target;       // ALSA PCM name or WAV path
    OplCoreKind core = OplCoreKind::nuked;
    std::string opl_log;      // register log path, empty for none
    bool output_named = false;  // KOLMAUDIO named an output (set, not "none")
    bool named = false;         // KOLMAUDIO or KOLMOPL set: a failure is news, not the default's silence
    SynthMode synth = SynthMode::auto_;
    std::string soundfont;      // empty: the system's General MIDI SoundFont
};

// The choice that the two variables' values make (null: unset). Relative paths
// become absolute. An unknown value is reported in errors and the default kept.
AudioChoice parse_audio_choice(const char* kolmaudio, const char* kolmopl, std::vector<std::string>& errors);
// KOLMSYNTH and KOLMSOUNDFONT into the choice.
void parse_synth_choice(const char* kolmsynth, const char* kolmsoundfont, AudioChoice& choice,
                        std::vector<std::string>& errors);

class AudioSystem {
public:
    explicit AudioSystem(const AudioChoice& choice);
    // KOLMAUDIO and KOLMOPL from the environment.
    static std::unique_ptr<AudioSystem> from_environment(const platform::env::Environment& env);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    OplChip& chip();
    MixerPort& mixer();
    // What the MIDI port's output should also reach: the built-in synthesizer
    // while it runs, else null.
    platform::midi::MidiTap* midi_tap();
    Speaker& speaker();

    // Sound reaches a device or a file (counts towards the card being present).
    bool sound() const;
    // Reasons for what did not open, one line each, for the caller to show.
    const std::vector<std::string>& errors() const;
    // Why the built-in synthesizer was wanted and does not run (its SoundFont), or "".
    const std::string& synth_error() const;
    const AudioChoice& choice() const;
    // Delay from a register write to its sound, from the output's buffer settings (0 without sound).
    double latency_ms() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace platform::audio
