/*
 * Turns the environment's settings into a choice of output, chip core and synthesizer, then builds
 * the chain that plays it. The output is opened first because its rate sets up the renderer and
 * the synthesizer, and it is started last, once both are in place. Failures are collected as text
 * instead of being thrown. Whether a sink exists afterwards decides what the accessors hand out:
 * the emulated chip or the silent one, the synthesizer or null, a real latency or 0.
 */
#include "platform/audio/audio_system.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/audio/audio_sink.h"
#include "platform/audio/opl_emulated.h"
#include "platform/audio/opl_log.h"
#include "platform/audio/opl_renderer.h"
#include "platform/libs/opl_library.h"
#include "platform/audio/output_controls.h"
#include "platform/audio/write_queue.h"

namespace platform::audio {
namespace {

// Falls back to the path as given when it cannot be made absolute; the error_code overload reports
// that failure without throwing.
std::string absolute_path(std::string_view path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(std::filesystem::path(path), ec);
    return ec ? std::string(path) : p.string();
}

}  // namespace

AudioChoice parse_audio_choice(const char* kolmaudio, const char* kolmopl, std::vector<std::string>& errors) {
    AudioChoice choice;
    std::string_view audio = kolmaudio ? kolmaudio : "";
    if (audio.empty() || audio == "alsa") {
        choice.output = AudioChoice::Output::alsa;
        choice.target = "default";
    } else if (audio.starts_with("alsa:") && audio.size() > 5) {
        // The size test sends a bare "alsa:" with no PCM name to the error branch; "alsa:hw"
        // passes with size 7 and gives the target "hw". The "wav:" and "log:" prefixes are tested
        // the same way.
        choice.output = AudioChoice::Output::alsa;
        choice.target = audio.substr(5);
    } else if (audio == "jack") {
        choice.output = AudioChoice::Output::jack;
    } else if (audio.starts_with("wav:") && audio.size() > 4) {
        choice.output = AudioChoice::Output::wav;
        choice.target = absolute_path(audio.substr(4));
    } else if (audio == "none") {
        choice.output = AudioChoice::Output::none;
    } else {
        // Only the message is added here: output keeps its initial value, alsa, so a mistyped
        // setting still plays on the default device.
        errors.push_back("Unknown KOLMAUDIO value \"" + std::string(audio) + "\" (alsa, alsa:PCM, jack, wav:PATH, none)");
        choice.target = "default";
    }

    std::string_view opl = kolmopl ? kolmopl : "";
    // An unknown value counts as named too, since only an empty value and "none" are excluded.
    choice.output_named = !audio.empty() && audio != "none";
    choice.named = !audio.empty() || !opl.empty();
    if (opl.starts_with("log:") && opl.size() > 4) {
        // The variable holds either a log path or a core name, so choosing a log leaves the core
        // at its default.
        choice.opl_log = absolute_path(opl.substr(4));
    } else if (!opl.empty()) {
        if (auto core = opl_core_from_name(opl)) choice.core = *core;
        else errors.push_back("Unknown KOLMOPL value \"" + std::string(opl) + "\" (nuked, fast, log:PATH)");
    }
    return choice;
}

void parse_synth_choice(const char* kolmsynth, const char* kolmsoundfont, AudioChoice& choice,
                        std::vector<std::string>& errors) {
    const std::string_view synth = kolmsynth ? kolmsynth : "";
    // An unknown value leaves choice.synth as the caller passed it in.
    if (synth.empty() || synth == "auto") choice.synth = SynthMode::auto_;
    else if (synth == "on") choice.synth = SynthMode::on;
    else if (synth == "off") choice.synth = SynthMode::off;
    else errors.push_back("Unknown KOLMSYNTH value \"" + std::string(synth) + "\" (auto, on, off)");
    if (kolmsoundfont && *kolmsoundfont) choice.soundfont = absolute_path(kolmsoundfont);
}

// Members are destroyed in reverse order, so the sink goes before the synth, the renderer, the
// controls and the queue that its audio thread reads through. Keep anything that thread uses
// declared above sink.
struct AudioSystem::Parts {
    WriteQueue queue;
    QueueSource source{queue};
    OutputControls controls;
    EmulatedChip emulated{queue};
    NullChip silent;
    std::unique_ptr<OplRenderer> renderer;
    std::unique_ptr<GmSynth> synth;  // before the sink: the audio thread uses it until the sink stops
    std::unique_ptr<AudioSink> sink;
    std::unique_ptr<LogChip> log;
    std::vector<std::string> errors;
    std::string description;  // of the open sink
    std::string synth_error;
    AudioChoice choice;
};

AudioSystem::AudioSystem(const AudioChoice& choice) : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.choice = choice;
    std::string error;
    switch (choice.output) {
    case AudioChoice::Output::alsa: p.sink = open_alsa_sink(choice.target, error); break;
    case AudioChoice::Output::jack: p.sink = open_jack_sink(error); break;
    case AudioChoice::Output::wav: p.sink = open_wav_sink(choice.target, error); break;
    case AudioChoice::Output::none: break;
    }
    if (!error.empty()) p.errors.push_back(error);
    switch (choice.output) {
    case AudioChoice::Output::alsa:
        // The target is empty when a caller passes a default AudioChoice without going through
        // parse_audio_choice.
        p.description = choice.target.empty() || choice.target == "default" ? "ALSA default device"
                                                                            : "ALSA PCM " + choice.target;
        break;
    case AudioChoice::Output::jack: p.description = "JACK client KOLM-FM"; break;
    case AudioChoice::Output::wav: p.description = "WAV file " + choice.target; break;
    case AudioChoice::Output::none: break;
    }
    if (p.sink) {
        // Without the emulators the renderer's FM part is silent; the rest plays.
        if (std::string unloaded; !platform::libs::opl_library(unloaded))
            p.errors.push_back("FM sound is silent: " + unloaded);
        p.renderer = std::make_unique<OplRenderer>(choice.core, p.sink->rate(), p.source, p.controls);
        if (choice.synth != SynthMode::off) {
            const std::string font = choice.soundfont.empty() ? default_soundfont() : choice.soundfont;
            p.synth = GmSynth::open(font, p.sink->rate(), choice.synth, p.synth_error);
            // The layer has to be set before start(), which lets the audio side begin pulling
            // blocks from the renderer.
            p.renderer->set_layer(p.synth.get());
        }
        error = p.sink->start(*p.renderer);
        if (!error.empty()) {
            p.errors.push_back(error);
            // Dropping the sink is what marks the system as silent. The synth may still exist
            // after this, which is why midi_tap() checks the sink before handing it out.
            p.sink.reset();
        }
    }
    if (!choice.opl_log.empty()) {
        // The log wraps whichever chip is in use, so it is built only after the sink has either
        // started or been dropped. The cast gives both branches the common type OplChip.
        p.log = std::make_unique<LogChip>(choice.opl_log, p.sink ? static_cast<OplChip&>(p.emulated) : p.silent);
        if (!p.log->is_open()) p.errors.push_back(p.log->error());
    }
}

std::unique_ptr<AudioSystem> AudioSystem::from_environment(const platform::env::Environment& env) {
    std::vector<std::string> errors;
    // Empty strings and null mean the same to both parsers, so a variable that arrives empty
    // selects the default.
    AudioChoice choice = parse_audio_choice(env.audio.c_str(), env.opl.c_str(), errors);
    parse_synth_choice(env.synth.c_str(), env.soundfont.c_str(), choice, errors);
    auto system = std::make_unique<AudioSystem>(choice);
    // Parsing errors go in front, ahead of those the constructor collected while opening the
    // output.
    system->parts_->errors.insert(system->parts_->errors.begin(), errors.begin(), errors.end());
    return system;
}

AudioSystem::~AudioSystem() {
    // Stopping joins the audio side while the renderer and all it refers to are still alive.
    if (parts_->sink) parts_->sink->stop();
    if (parts_->log) parts_->log->flush();
}

OplChip& AudioSystem::chip() {
    // The log comes first because it already wraps the emulated or silent chip; returning the
    // inner chip would bypass it.
    if (parts_->log) return *parts_->log;
    if (parts_->sink) return parts_->emulated;
    return parts_->silent;
}

MixerPort& AudioSystem::mixer() { return parts_->controls; }
platform::midi::MidiTap* AudioSystem::midi_tap() { return parts_->sink ? parts_->synth.get() : nullptr; }
Speaker& AudioSystem::speaker() { return parts_->controls; }
bool AudioSystem::sound() const { return parts_->sink != nullptr; }
const std::vector<std::string>& AudioSystem::errors() const { return parts_->errors; }
std::string AudioSystem::describe() const { return parts_->sink ? parts_->description : std::string(); }
const std::string& AudioSystem::synth_error() const {
    // The function returns a reference, so the empty result needs a string that outlives the call.
    static const std::string none;
    return parts_->sink ? parts_->synth_error : none;
}
const AudioChoice& AudioSystem::choice() const { return parts_->choice; }
double AudioSystem::latency_ms() const { return parts_->sink ? parts_->sink->latency_ms() : 0.0; }

}  // namespace platform::audio
