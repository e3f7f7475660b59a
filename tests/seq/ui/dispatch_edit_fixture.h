#pragma once
// The Global view's editing keys over two small tracks, one beat per cell
// unless a test unzooms: keys go through dispatch_key, the menus and prompts
// they open read the rest from a key script.

#include <string>

#include "support/track_text.h"
#include "seq/edit/block.h"
#include "view_fixture.h"

namespace seq::ui::testing {

using edit::testing::set_track;
using edit::testing::track_text;

// Track 0: a note from beat 0 to beat 1, a controller in beat 2, 4 beats.
inline constexpr const char* TRACK0 = "b0 | 0:90 3C 64 | b1 | 96:80 3C 40 | b2 | 0:B0 07 50 | b3 | end";
// Track 1: two empty beats.
inline constexpr const char* TRACK1 = "b0 | b1 | end";

class EditKeysTest : public ViewTest {
protected:
    void SetUp() override {
        set_track(song, 0, TRACK0);
        set_track(song, 1, TRACK1);
        song.song_length();
        zoom(true);
        frame();
        pass();
    }
    void zoom(bool on) {
        ui.grid_flags = on ? GRID_ZOOMED : 0;
        apply_grid(ctx);
    }
    void at(int track, int beat) {
        song.state.current_track = track;
        song.state.set_transport(beat, 0);
    }
    // One key of the Global view with the script that answers what it asks;
    // returns the message line after it.
    std::string command(shared::screen::KeyCode k, const std::string& script = "") {
        keys(script);
        ui.redraw = REDRAW_NONE;
        key(k);
        return trimmed(MESSAGE_ROW);
    }
    // The message line while the key's menu or prompt waits: the script's
    // first item is "@snap line".
    std::string line_while_waiting(shared::screen::KeyCode k, const std::string& rest) {
        std::string seen;
        keys("@snap line " + rest);
        source->set_snap_hook([&](const std::string&) { seen = trimmed(MESSAGE_ROW); });
        ui.redraw = REDRAW_NONE;
        key(k);
        return seen;
    }
    std::string cells(int slot) const { return track_text(song, slot); }
    void expect_sound(int slot) const {
        EXPECT_EQ(song::check_track(song, slot), "") << cells(slot);
        EXPECT_EQ(edit::testing::unpaired_note(song, slot), "") << cells(slot);
    }
    const song::BlockSelection& selection() const { return song.state.selection; }
};

}  // namespace seq::ui::testing
