// The one line that says what kol opened and why not.
#include "seq/frame/device_report.h"

#include <gtest/gtest.h>

namespace seq::frame {
namespace {

// Fills device reports by hand, opening no device, and turns each into two texts: the full line
// with its reasons, and a form for the screen that must fit 78 columns. The screen form shortens
// failure reasons and drops the start directory from a path. Where there is nothing to shorten,
// both are the same.
TEST(DeviceReport, SaysWhatOpenedAndWhyNot) {
    DeviceReport nothing;
    // No device was named here, so the reasons come from the default search for MIDI and from the
    // list of audio errors.
    nothing.midi_default_problem = "ALSA sequencer not available (/dev/snd/seq: No such file or directory), no JACK server running";
    nothing.audio_errors = {"Cannot open ALSA audio device \"default\": No such file or directory"};
    DeviceReport chosen;
    // "none" is a choice and not a failure, so the line gives the setting itself as the reason,
    // KOLMMIDI=none.
    chosen.midi_spec = "none";
    chosen.audio_spec = "none";
    DeviceReport opened;
    opened.midi_spec = "log:midi.log";
    opened.midi = "log /home/me/songs/midi.log";
    opened.audio = "ALSA default device";
    DeviceReport failed;
    failed.midi_spec = "raw:/dev/snd/midiC1D0";
    // The full line quotes this error, the screen only says "not opened". The sound half is worded
    // on its own and still names the JACK client.
    failed.midi_error = "cannot open MIDI device /dev/snd/midiC1D0: No such file or directory";
    failed.audio = "JACK client KOLM-FM";
    DeviceReport x;
    x.option_x = true;

    struct Case {
        const char* what;
        // Held by reference, so the reports above must outlive the table.
        const DeviceReport& report;
        const char* line;
        const char* screen;  // from the start directory /home/me/songs, 78 wide
    } cases[] = {
        {"nothing there", nothing,
         "MIDI: none (ALSA sequencer not available (/dev/snd/seq: No such file or directory), no JACK server "
         "running); FM sound: none (Cannot open ALSA audio device \"default\": No such file or directory); built-in "
         "clock",
         "MIDI: none (no ALSA sequencer or JACK); FM sound: not opened; built-in clock"},
        {"both none", chosen, "MIDI: none (KOLMMIDI=none); FM sound: none (KOLMAUDIO=none); built-in clock",
         "MIDI: none (KOLMMIDI=none); FM sound: none (KOLMAUDIO=none); built-in clock"},
        {"opened", opened, "MIDI: log file /home/me/songs/midi.log; FM sound: ALSA default device; built-in clock",
         "MIDI: log file midi.log; FM sound: ALSA default device; built-in clock"},
        {"chosen MIDI failed", failed,
         "MIDI: none (cannot open MIDI device /dev/snd/midiC1D0: No such file or directory); FM sound: JACK client "
         "KOLM-FM; built-in clock",
         "MIDI: not opened; FM sound: JACK client KOLM-FM; built-in clock"},
        {"-x", x, "Simulation (-x): no MIDI device, no FM sound; built-in clock",
         "Simulation (-x): no MIDI device, no FM sound; built-in clock"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device_line(c.report), c.line) << c.what;
        const std::string screen = device_line_for_screen(c.report, "/home/me/songs", 78);
        EXPECT_EQ(screen, c.screen) << c.what;
        EXPECT_LE(screen.size(), 78u) << c.what;
    }
}

}  // namespace
}  // namespace seq::frame
