/*
 * Turns a DeviceReport into one line of text: a MIDI part, an FM sound part and the clock, or a
 * fixed sentence for a simulation. Both parts can be worded in full or in brief; the screen
 * version tries the full line first, then the brief one, and cuts only when both are too wide.
 */
#include "seq/frame/device_report.h"

namespace seq::frame {
namespace {

constexpr char CLOCK[] = "built-in clock";

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The device's own description with its backend named as users know it.
std::string open_midi(const std::string& described) {
    if (starts_with(described, "alsa ")) return "ALSA sequencer " + described.substr(5);
    if (starts_with(described, "jack ")) return "JACK " + described.substr(5);
    if (starts_with(described, "raw ")) return "raw device " + described.substr(4);
    if (starts_with(described, "log ")) return "log file " + described.substr(4);
    return described;
}

// `brief`: the reasons in few words, for the message line.
std::string midi_part(const DeviceReport& r, bool brief) {
    // The order of the tests matters: an open device outranks any recorded reason, and the failure
    // of a chosen device outranks that of the default.
    if (!r.midi.empty()) return open_midi(r.midi);
    if (!r.midi_error.empty()) return brief ? "not opened" : "none (" + r.midi_error + ")";
    if (r.midi_spec == "none") return "none (KOLMMIDI=none)";
    if (!r.midi_default_problem.empty())
        return brief ? "none (no ALSA sequencer or JACK)" : "none (" + r.midi_default_problem + ")";
    return "none";
}

std::string audio_part(const DeviceReport& r, bool brief) {
    if (!r.audio.empty()) return r.audio;
    if (r.audio_spec == "none") return "none (KOLMAUDIO=none)";
    // Gives the first reason only; Machine::print_environment_notes deals with the later ones.
    if (!r.audio_errors.empty()) return brief ? "not opened" : "none (" + r.audio_errors.front() + ")";
    return "none";
}

std::string line_of(const DeviceReport& r, bool brief) {
    if (r.option_x) return std::string("Simulation (-x): no MIDI device, no FM sound; ") + CLOCK;
    return "MIDI: " + midi_part(r, brief) + "; FM sound: " + audio_part(r, brief) + "; " + CLOCK;
}

std::string relative_to(std::string line, const std::string& start_dir) {
    if (start_dir.empty()) return line;
    // The closing slash keeps "/home/u" from matching inside "/home/u2/log".
    const std::string prefix = start_dir.back() == '/' ? start_dir : start_dir + "/";
    for (std::size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at))
        line.erase(at, prefix.size());
    return line;
}

}  // namespace

std::string device_line(const DeviceReport& r) { return line_of(r, false); }

std::string device_line_for_screen(const DeviceReport& r, const std::string& start_dir, std::size_t width) {
    std::string out = relative_to(line_of(r, false), start_dir);
    if (out.size() > width) out = relative_to(line_of(r, true), start_dir);
    // Needs a width of at least 2; with 78, the first 76 characters stay and ".." takes the last
    // two places.
    if (out.size() > width) out = out.substr(0, width - 2) + "..";
    return out;
}

}  // namespace seq::frame
