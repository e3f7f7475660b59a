#pragma once
// The status line, row 1: program name, song file, time display, tempo and
// signature, pass state, record mode, punch, metronome, MIDI thru, keyboard
// macro and memory.
//
//   col  1..5   "KOLM" and a vertical line   A_GEN
//        7..20  song file ("K:NAME    .EXT") A_FILE on 9..20
//       22..39  time display                 A_TIME (inverse while the metronome blinks)
//       41..55  "tempo:" 3 digits "(nn/4)"   A_TEMPO, the digits A_PARAMHI in tempo mode
//       57      pass state E P R S           A_SSEDIT / A_SSPLAY / A_SSRECORD
//       59..60  Ap / Ov                      A_STATUS
//       62 64 66 punch, metronome, thru      A_STATUS
//       68      macro digit or '.'           A_MACROREC / A_MACROPLAY
//       70..78  "mem:" and the figure        A_MEM, 74..78 A_MEMHI while MIDI flashes
//
// draw_frame lays the colours and the fixed texts; the show_ operations
// write characters only, except where a colour is named above as theirs
// (pass state, macro, the highlights).

#include <cstdint>
#include <string_view>

#include "seq/song/song_state.h"
#include "shared/config/config_block.h"
#include "shared/screen/screen.h"

namespace seq::ui {

// show_time modes and time kinds.
inline constexpr int TIME_BEATS = 0;
inline constexpr int TIME_MEASURES = 1;
inline constexpr int TIME_ZOOM = 2;
inline constexpr int TIME_CLOCK = 3;
inline constexpr int TIME_CHRONO = 4;
inline constexpr int TIME_KIND_POSITION = 0;
inline constexpr int TIME_KIND_LENGTH = 1;
inline constexpr int TIME_KIND_REMAINING = 2;

// What show_time needs besides the position: the tempo for the clock time,
// the chronometer's reading (10 us units) for mode 4, the group size for
// modes 1 and 2 (beats per measure, or unzoom).
struct TimeContext {
    int tempo = 120;
    std::int64_t chrono = 0;
    int group = 4;
};

class StatusLine {
public:
    StatusLine(shared::screen::Screen& screen, const shared::config::ConfigBlock& config)
        : screen_(screen), config_(config) {}

    void draw_frame();

    void show_file_name(int format, std::string_view path);
    void show_time(int mode, int time_kind, int unit, std::int32_t song_length, seq::song::SongPosition position,
                   const TimeContext& context);
    void blink_time(bool on);
    void show_tempo(int tempo);
    void highlight_tempo(bool on);
    void show_signature(int beats);
    void show_pass_state(int pass_mode, bool step_entry);
    void show_record_mode(bool append);
    void show_punch(bool on);
    void show_metronome(int mode);
    void show_thru(bool on);
    // recording / playing: the macro number, or -1.
    void show_macro_state(int recording, int playing);
    // The macro command key waits for its letter or digit.
    void show_macro_question();
    void show_memory(long n, bool in_thousands);
    void flash_memory(bool on);

    // The song-state fields at once: file, tempo, signature, pass state, punch.
    void show_song_state(const seq::song::SongState& state, bool step_entry);

private:
    shared::screen::Screen& screen_;
    const shared::config::ConfigBlock& config_;
};

}  // namespace seq::ui
