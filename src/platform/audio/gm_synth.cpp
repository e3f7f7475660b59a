/*
 * Plays a MIDI byte stream through FluidSynth as a layer of the renderer's mix. On the output side
 * on_output() stamps and parses the bytes, and emit() and push() pass whole messages into a ring.
 * On the audio side add() takes them out, renders up to each message's frame and then calls
 * apply(). The sides meet in the ring, the sysex slots and the atomic counters. Objects come from
 * open(), since add() and apply() use the synth unchecked.
 */
#include "platform/audio/gm_synth.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/libs/fluid_library.h"
#include "platform/clock/time_base.h"

namespace platform::audio {

using platform::libs::FluidLibrary;
using platform::libs::fluid_library;
namespace {

// Loud enough to sit beside the FM at the default mixer settings, with room
// for a full General MIDI arrangement before the output limit bends it.
constexpr double SYNTH_GAIN = 1.0;
// FluidSynth renders floats in -1..1; the renderer mixes at 16-bit scale.
constexpr float SAMPLE_SCALE = 32767.0f;

void quiet_log(int, const char*, void*) {}

}  // namespace

std::string default_soundfont() {
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                             "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

struct GmSynth::Fluid {
    const FluidLibrary* fl = nullptr;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    // The synth was built from the settings, so it goes first. The null checks let open() give up
    // at any step and still free what it had made.
    ~Fluid() {
        if (synth) fl->delete_fluid_synth(synth);
        if (settings) fl->delete_fluid_settings(settings);
    }
};

GmSynth::GmSynth(SynthMode mode) : fluid_(std::make_unique<Fluid>()), mode_(mode), scratch_(2 * SCRATCH_FRAMES) {}

GmSynth::~GmSynth() = default;

std::unique_ptr<GmSynth> GmSynth::open(const std::string& soundfont, int sample_rate, SynthMode mode,
                                       std::string& error) {
    if (soundfont.empty()) {
        error = "No General MIDI SoundFont found (install fluid-soundfont-gm, or set KOLMSOUNDFONT)";
        return nullptr;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(soundfont, ec)) {
        error = "Cannot read the SoundFont " + soundfont;
        return nullptr;
    }
    const FluidLibrary* fl = fluid_library(error);
    if (!fl) return nullptr;
    // FluidSynth reports to standard error by default, which would tear the full screen.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fl->fluid_set_log_function(level, quiet_log, nullptr);
    std::unique_ptr<GmSynth> s(new GmSynth(mode));
    Fluid& f = *s->fluid_;
    f.fl = fl;
    f.settings = fl->new_fluid_settings();
    if (!f.settings) {
        error = "Cannot start the built-in synthesizer";
        return nullptr;
    }
    // Settings have to be in place before new_fluid_synth(), which reads the sample rate as it
    // creates the synth.
    fl->fluid_settings_setnum(f.settings, "synth.sample-rate", sample_rate);
    fl->fluid_settings_setnum(f.settings, "synth.gain", SYNTH_GAIN);
    // Only the audio thread calls it: no locking inside.
    fl->fluid_settings_setint(f.settings, "synth.threadsafe-api", 0);
    f.synth = fl->new_fluid_synth(f.settings);
    if (!f.synth) {
        error = "Cannot start the built-in synthesizer";
        return nullptr;
    }
    if (fl->fluid_synth_sfload(f.synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        error = "Cannot load the SoundFont " + soundfont;
        return nullptr;
    }
    s->sounding_.store(mode != SynthMode::off);
    return s;
}

void GmSynth::on_output(const std::uint8_t* bytes, std::size_t count, bool listened) {
    // One stamp serves the whole call, so all messages completed by these bytes fall on the same
    // frame.
    now_us_ = platform::clock::now_us();
    const bool sound = mode_ == SynthMode::on || (mode_ == SynthMode::auto_ && !listened);
    if (sound != sounding_.load(std::memory_order_relaxed)) {
        sounding_.store(sound, std::memory_order_relaxed);
        // Notes already started would ring on, so going silent needs an event of its own. It
        // queues behind the earlier messages, which are applied first; coming back needs no event.
        if (!sound) {
            Event e;
            e.time_us = now_us_;
            e.kind = SILENCE;
            push(e);
        }
    }
    // The parser follows the stream even while silent, so running status and
    // dumps stay in step for the moment it sounds again.
    parser_.feed(bytes, count, [this, sound](const std::uint8_t* m, std::size_t n) {
        if (sound) emit(m, n);
    });
}

void GmSynth::emit(const std::uint8_t* m, std::size_t n) {
    Event e;
    e.time_us = now_us_;
    // The test for n < 3 comes first because n - 2 is unsigned and would wrap for a shorter piece.
    if (m[0] == 0xF0) {
        // A dump piece that is not a whole message cannot mean anything to the synth.
        if (n < 3 || m[n - 1] != 0xF7 || n - 2 > SYSEX_MAX) return;
        // The difference is the number of slots in flight: with 8 sent and 0 applied, a ninth
        // message is dropped rather than written over slot 0. The acquire pairs with the release
        // in apply(), so a slot counted as done is no longer being read.
        if (sysex_sent_ - sysex_done_.load(std::memory_order_acquire) >= SYSEX_SLOTS) return;
        const std::size_t slot = sysex_sent_ % SYSEX_SLOTS;
        std::memcpy(sysex_[slot].data(), m + 1, n - 2);
        sysex_size_[slot] = n - 2;
        ++sysex_sent_;
        e.kind = SYSEX;
        e.bytes[0] = static_cast<std::uint8_t>(slot);
        push(e);
        return;
    }
    if (m[0] < 0x80 || m[0] >= 0xF0 || n > 3) return;  // channel messages only
    e.kind = MESSAGE;
    e.count = static_cast<std::uint8_t>(n);
    std::memcpy(e.bytes, m, n);
    push(e);
}

void GmSynth::push(const Event& e) {
    // Positions keep counting up and are reduced modulo RING only for indexing, so equal positions
    // mean empty and a difference of 4096 means full.
    const std::size_t head = head_.load(std::memory_order_relaxed);
    // A full ring drops the newest: seconds of dense output behind a stalled audio thread.
    if (head - tail_.load(std::memory_order_acquire) >= RING) return;
    ring_[head % RING] = e;
    // The release publishes the event, and any sysex slot it names, before add() can see the new
    // head.
    head_.store(head + 1, std::memory_order_release);
}

void GmSynth::apply(const Event& e) {
    const FluidLibrary& fl = *fluid_->fl;
    fluid_synth_t* s = fluid_->synth;
    if (e.kind == SILENCE) {
        for (int ch = 0; ch < 16; ++ch) fl.fluid_synth_all_sounds_off(s, ch);
        return;
    }
    if (e.kind == SYSEX) {
        const std::size_t slot = e.bytes[0];
        fl.fluid_synth_sysex(s, reinterpret_cast<const char*>(sysex_[slot].data()), static_cast<int>(sysex_size_[slot]),
                          nullptr, nullptr, nullptr, 0);
        // Counted after the call has returned, since this frees the slot for emit() to overwrite.
        sysex_done_.fetch_add(1, std::memory_order_release);
        return;
    }
    const int ch = e.bytes[0] & 0x0F;
    const int d1 = e.count > 1 ? e.bytes[1] : 0, d2 = e.count > 2 ? e.bytes[2] : 0;
    switch (e.bytes[0] & 0xF0) {
    case 0x80: fl.fluid_synth_noteoff(s, ch, d1); break;
    // A note-on with velocity 0 is MIDI's other form of note-off.
    case 0x90: d2 ? fl.fluid_synth_noteon(s, ch, d1, d2) : fl.fluid_synth_noteoff(s, ch, d1); break;
    case 0xA0: fl.fluid_synth_key_pressure(s, ch, d1, d2); break;
    case 0xB0: fl.fluid_synth_cc(s, ch, d1, d2); break;
    case 0xC0: fl.fluid_synth_program_change(s, ch, d1); break;
    case 0xD0: fl.fluid_synth_channel_pressure(s, ch, d1); break;
    // Two 7-bit halves, low one first: data bytes 0x00 and 0x40 give 64 << 7 = 8192, the centre
    // position.
    case 0xE0: fl.fluid_synth_pitch_bend(s, ch, d1 | d2 << 7); break;
    }
}

void GmSynth::add(float* stereo, std::size_t n, std::uint64_t first_frame, const OplRenderer& timing) {
    std::size_t pos = 0;
    // Does nothing when pos is already there, so messages on one frame are applied back to back.
    // Long stretches go in pieces of the scratch size: 2500 frames render as 1024, 1024 and 452.
    const auto render_to = [&](std::size_t until) {
        while (pos < until) {
            const std::size_t len = std::min(until - pos, SCRATCH_FRAMES);
            float* buf = scratch_.data();
            fluid_->fl->fluid_synth_write_float(fluid_->synth, static_cast<int>(len), buf, 0, 2, buf, 1, 2);
            for (std::size_t j = 0; j < 2 * len; ++j) stereo[2 * pos + j] += buf[j] * SAMPLE_SCALE;
            pos += len;
        }
    };
    const std::uint64_t end = first_frame + n;
    for (;;) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) break;
        const Event& e = ring_[tail % RING];
        const std::uint64_t f = timing.frame_of_time(e.time_us);
        // Not due yet, so it stays in the ring for a later block. With first_frame 48000 and n
        // 512, a message at frame 48100 is applied after 100 frames, and one at 48512 waits.
        if (f >= end) break;
        // Each message at its own sample; a late one at the block's start.
        render_to(f > first_frame ? static_cast<std::size_t>(f - first_frame) : 0);
        apply(e);
        // The tail moves only after apply(), because e refers into the ring and push() may
        // overwrite the entry from then on.
        tail_.store(tail + 1, std::memory_order_release);
    }
    render_to(n);
}

}  // namespace platform::audio
