/*
 * Keeps the sticky failure state that the device backends share, and turns a spec string into an
 * open device. A backend records a failure with set_failure, after which failed() stays true until
 * clear_failure, while take_failure hands the text out once. The spec comes from the environment
 * or from probing for a running service, and open_midi_device matches it and calls that backend's
 * opener.
 */
#include "platform/midi/midi_device.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/midi/backends.h"

namespace platform::midi {

MidiDevice::MidiDevice(MidiBackend backend, std::string name) : backend_(backend), name_(std::move(name)) {}

bool MidiDevice::failed() const { return failed_.load(std::memory_order_acquire); }

std::string MidiDevice::take_failure() {
    std::lock_guard lock(failure_mutex_);
    // Relaxed is enough here because the flag only changes under this mutex; failed() reads it
    // without the lock and so uses acquire. Taking the text leaves the flag set.
    if (!failed_.load(std::memory_order_relaxed) || failure_reported_) return {};
    failure_reported_ = true;
    return failure_text_;
}

void MidiDevice::set_failure(const std::string& text) {
    std::lock_guard lock(failure_mutex_);
    // A later failure must not replace the first text or make it reportable again.
    if (failed_.load(std::memory_order_relaxed)) return;
    failure_text_ = name_ + ": " + text;
    failure_reported_ = false;
    failed_.store(true, std::memory_order_release);
}

void MidiDevice::clear_failure() {
    std::lock_guard lock(failure_mutex_);
    failed_.store(false, std::memory_order_release);
    failure_text_.clear();
    failure_reported_ = false;
}

namespace {

// Drops every byte and never reads: the "none" device.
class NoneDevice final : public MidiDevice {
public:
    NoneDevice() : MidiDevice(MidiBackend::none, "none") {}
    bool write(const std::uint8_t*, std::size_t) override { return true; }
    bool start_input(InputSink&) override { return true; }
    void stop_input() override {}
    bool has_input() const override { return false; }
    std::string describe() const override { return "none"; }
    bool output_connected() const override { return false; }
};

// A path from the environment is taken relative to the start directory. Not
// normalised: "dir/.." must still mean what the file system says it means.
std::string absolute_path(const std::string& path) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(path, ec);
    // If the path cannot be made absolute it is passed on as given, so the opener reports the
    // error.
    return ec ? path : abs.string();
}

bool starts_with(const std::string& s, const char* prefix, std::string& rest) {
    std::string p(prefix);
    // A string shorter than the prefix compares unequal, so "alsa" does not match "alsa:", and
    // `rest` is then left untouched.
    if (s.compare(0, p.size(), p) != 0) return false;
    rest = s.substr(p.size());
    return true;
}

}  // namespace

std::unique_ptr<MidiDevice> open_none_device() { return std::make_unique<NoneDevice>(); }

std::unique_ptr<MidiDevice> open_midi_device(const std::string& spec, std::string& error) {
    error.clear();
    std::string rest;
    if (spec == "none") return open_none_device();
    if (spec == "alsa") return open_alsa_device("", error);
    if (starts_with(spec, "alsa:", rest)) {
        if (rest.empty()) {
            error = "KOLMMIDI alsa: needs CLIENT:PORT";
            return nullptr;
        }
        return open_alsa_device(rest, error);
    }
    if (spec == "jack") return open_jack_device(error);
    if (starts_with(spec, "raw:", rest) || starts_with(spec, "log:", rest)) {
        if (rest.empty()) {
            error = "KOLMMIDI " + spec + " needs a path";
            return nullptr;
        }
        // Only "raw:" and "log:" get this far, so the first letter decides: "log:a.txt" opens the
        // log device with `rest` "a.txt".
        return spec[0] == 'r' ? open_raw_device(absolute_path(rest), error)
                              : open_log_device(absolute_path(rest), error);
    }
    error = "KOLMMIDI: unknown device \"" + spec + "\" (alsa, alsa:CLIENT:PORT, jack, raw:PATH, log:PATH, none)";
    return nullptr;
}

std::string default_midi_spec() {
    // The JACK probe runs only when ALSA is unavailable.
    if (alsa_sequencer_available()) return "alsa";
    if (jack_server_running()) return "jack";
    return "none";
}

std::string midi_spec_from_environment(const platform::env::Environment& env) {
    if (!env.midi.empty()) return env.midi;
    return default_midi_spec();
}

}  // namespace platform::midi
