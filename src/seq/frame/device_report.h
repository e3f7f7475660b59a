#pragma once
// What kol opened, and why not, in one line a Linux user reads at a glance:
//
//   "MIDI: ALSA sequencer KOLM 128:0 in, 128:1 out; FM sound: ALSA default device; built-in clock"
//   "MIDI: none (ALSA sequencer not available (/dev/snd/seq: No such file or directory),
//    no JACK server running); FM sound: none (KOLMAUDIO=none); built-in clock"
//
// The message line shows it at the end of the bring-up (file names inside
// the start directory relative to it, cut to the line); the -i block at exit
// ("- Devices : ...") gives it whole, and so does standard error at exit when
// something did not open.

#include <string>
#include <vector>

namespace seq::frame {

struct DeviceReport {
    bool option_x = false;       // simulation chosen: nothing was opened
    std::string midi;            // the open MIDI device described ("alsa ...", "raw PATH"); empty: none
    std::string midi_spec;       // KOLMMIDI as set; empty: unset
    std::string midi_error;      // why the chosen device did not open
    std::string midi_default_problem;  // KOLMMIDI unset and no default device: why
    std::string audio;           // the FM output described; empty: none
    std::string audio_spec;      // KOLMAUDIO as set; empty: unset
    std::vector<std::string> audio_errors;

    // Something asked for (or the default) did not open: a "why not" to tell.
    bool something_missing() const {
        return !option_x && (!midi_error.empty() || !midi_default_problem.empty() ||
                             (audio.empty() && audio_spec != "none"));
    }
};

std::string device_line(const DeviceReport& report);

// The line for the message line: paths under `start_dir` relative to it,
// the reasons in few words when the whole would not fit, and at most `width`
// characters (a longer one is cut and ends in "..").
std::string device_line_for_screen(const DeviceReport& report, const std::string& start_dir, std::size_t width);

}  // namespace seq::frame
