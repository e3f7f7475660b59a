#pragma once
// A song into an audio file, faster than real time: the song plays through
// the sequencer's own engine (loops, delays, transposes, filters, mutes) on a
// virtual clock, into the emulated FM chip and the built-in General MIDI
// synthesizer, and the sound goes to a WAV or FLAC file (by its extension).
// The file ends a release tail after the song.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/audio/opl_core.h"

namespace tools::render {

struct RenderOptions {
    std::string song;             // a song file or a Standard MIDI File
    std::string out;              // .wav or .flac
    std::string soundfont;        // empty: the system's General MIDI SoundFont
    bool synth = true;            // the MIDI tracks through the built-in synthesizer
    platform::audio::OplCoreKind core = platform::audio::OplCoreKind::nuked;
    int rate = 48000;
    double tail_seconds = 2.0;
    // Called now and then with the seconds rendered and the song's length in seconds (an estimate).
    std::function<void(double done, double total)> progress;
};

struct RenderResult {
    bool ok = false;
    std::string error;            // what failed, for the user
    std::uint64_t frames = 0;     // frames written
    std::string synth_note;       // why the MIDI tracks are silent, when they are
};

RenderResult render_song(const RenderOptions& options);

}  // namespace tools::render
