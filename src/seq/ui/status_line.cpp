/*
 * Turns song and playback values into characters and colours at fixed columns of one screen row.
 * The class keeps no copy of what it has shown: a field changes only when its method is called
 * again. draw_frame has to run first, because it recolours the whole row and would undo a
 * highlight or a coloured pass or macro cell. show_song_state then fills five fields from the
 * song; time, record mode, metronome, thru, macro and memory need their own calls.
 */
#include "seq/ui/status_line.h"

#include <cstdio>
#include <string>

#include "seq/ui/message.h"
#include "shared/screen/glyphs.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// Columns of the status line's fields.
constexpr int NAME_COLUMN = 1, NAME_END = 5;
// The two prefix characters take 7..8; name, dot and extension take 8 + 1 + 3 = 12 cells, 9..20.
constexpr int FILE_COLUMN = 7, FILE_NAME_COLUMN = 9, FILE_END = 20;
// Each layout of show_time adds up to these 18 cells, so changing mode leaves no old characters
// behind. The clock, for example, is 5 for the word and space, 1 arrow, 1 sign and 11 for the
// figures.
constexpr int TIME_COLUMN = 22, TIME_WIDTH = 18;
constexpr int TEMPO_COLUMN = 41, TEMPO_DIGITS_COLUMN = 47, TEMPO_END = 55;
constexpr int SIGNATURE_COLUMN = 50;
constexpr int PASS_COLUMN = 57;
constexpr int RECORD_MODE_COLUMN = 59;
constexpr int PUNCH_COLUMN = 62;
constexpr int METRONOME_COLUMN = 64;
constexpr int THRU_COLUMN = 66;
constexpr int MACRO_COLUMN = 68;
// The figure has five cells, 74..78: four digits and a 'k', or five digits.
constexpr int MEMORY_COLUMN = 70, MEMORY_FIGURE_COLUMN = 74, MEMORY_END = 78;

constexpr int HUNDREDTHS_PER_HOUR = 360000;

// The metronome blink: every bit of the attribute flipped, blink bit cleared.
std::uint8_t inverse(std::uint8_t a) { return static_cast<std::uint8_t>(~a & 0x7F); }

}  // namespace

void StatusLine::draw_frame() {
    const int row = STATUS_ROW;
    // The general colour goes over the whole row first; the field colours below must come after it
    // or they would be lost.
    screen_.set_attr_run(config_.A_GEN(), TEXT_LAST_COLUMN, TEXT_FIRST_COLUMN, row);
    screen_.set_attr_run(config_.A_FILE(), FILE_END - FILE_NAME_COLUMN + 1, FILE_NAME_COLUMN, row);
    screen_.set_attr_run(config_.A_TIME(), TIME_WIDTH, TIME_COLUMN, row);
    screen_.set_attr_run(config_.A_TEMPO(), TEMPO_END - TEMPO_COLUMN + 1, TEMPO_COLUMN, row);
    screen_.set_attr_run(config_.A_STATUS(), 2, RECORD_MODE_COLUMN, row);
    for (int col : {PUNCH_COLUMN, METRONOME_COLUMN, THRU_COLUMN}) screen_.set_attr_at(config_.A_STATUS(), col, row);
    screen_.set_attr_run(config_.A_MEM(), MEMORY_END - MEMORY_COLUMN + 1, MEMORY_COLUMN, row);
    screen_.set_pos(NAME_COLUMN, row);
    screen_.put_text("KOLM");
    screen_.put_char_at(glyph::LIGHT_VERTICAL, NAME_END, row);
    screen_.set_pos(TEMPO_COLUMN, row);
    screen_.put_text("tempo:");
}

void StatusLine::show_file_name(int format, std::string_view path) {
    static constexpr char PREFIX[][3] = {"K:", "m:", "M:"};
    screen_.set_pos(FILE_COLUMN, STATUS_ROW);
    // A format outside 0..2 takes the first prefix, which keeps the index inside the table.
    screen_.put_text(PREFIX[format >= 0 && format <= 2 ? format : 0]);
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The dot is looked for only after the last slash, so a dot in a directory name does not
    // count. "tunes/my.song.mid" gives base "my.song" and extension "mid"; without a dot the
    // extension is empty.
    std::size_t dot = name.find_last_of('.');
    std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    screen_.put_text_padded(base, 8);
    screen_.put_char('.');
    screen_.put_text_padded(ext, 3);
}

// Chooses the beat, tick and arrow for the time kind first, then lays them out for the mode. The
// chronometer mode uses neither; it shows only context.chrono.
void StatusLine::show_time(int mode, int time_kind, int unit, std::int32_t song_length, seq::song::SongPosition position,
                           const TimeContext& context) {
    std::int32_t b = position.beat;
    int t = position.tick;
    std::uint8_t arrow = glyph::RIGHT_ARROW;
    if (time_kind == TIME_KIND_LENGTH) {
        b = song_length;
        t = 0;
        arrow = glyph::LEFT_RIGHT_ARROW;
    } else if (time_kind == TIME_KIND_REMAINING) {
        // Counts down to the last tick of the song, with 192 ticks to a beat. For 100 beats,
        // position 0:000 leaves 99:191 and position 99:191 leaves 0:000; beyond the end the beat
        // turns negative.
        b = song_length - 1 - position.beat;
        t = 191 - position.tick;
        arrow = glyph::LEFT_ARROW;
    }
    screen_.set_pos(TIME_COLUMN, STATUS_ROW);
    // Takes hundredths of a second, not negative: 372345 reads 01h02m03s45. Hours wrap at 100 to
    // stay within two digits.
    auto hms = [&](std::int64_t h) {
        screen_.put_number(static_cast<long>(h / HUNDREDTHS_PER_HOUR % 100), 2, false);
        screen_.put_char('h');
        screen_.put_number(static_cast<long>(h / 6000 % 60), 2, false);
        screen_.put_char('m');
        screen_.put_number(static_cast<long>(h / 100 % 60), 2, false);
        screen_.put_char('s');
        screen_.put_number(static_cast<long>(h % 100), 2, false);
    };
    switch (mode) {
    case TIME_BEATS:
    // An unknown mode is shown as beats.
    default:
        screen_.put_text("beat-");
        screen_.put_number(unit, 2, false);
        screen_.put_char(' ');
        screen_.put_char(arrow);
        screen_.put_char(' ');
        if (b < 0)
            screen_.put_number(b, 3, true);
        else
            screen_.put_number(b, 4, false);
        screen_.put_char(':');
        screen_.put_number(t, 3, false);
        break;
    case TIME_MEASURES:
    case TIME_ZOOM: {
        // Mended: a group size below 1 would divide by zero; it counts as 1.
        const int g = context.group < 1 ? 1 : context.group;
        screen_.put_char(mode == TIME_MEASURES ? 'm' : 'z');
        screen_.put_char('-');
        screen_.put_number(g, 2, false);
        screen_.put_char(' ');
        screen_.put_char(arrow);
        screen_.put_char(' ');
        if (b < 0) {
            // Below zero both parts are counted from b + 1 - g, so a count-in of
            // one group reads -001:00, -001:01 ... up to 0000:00 (division truncates).
            const std::int32_t shifted = b + 1 - g;
            // With g = 4, beat -4 gives shifted = -7 and reads -001:00; beat -5 gives -8 and reads
            // -002:03.
            screen_.put_number(shifted / g, 3, true);
            screen_.put_char(':');
            // The remainder lies between 1 - g and 0, so this figure stays within 0..g - 1.
            screen_.put_number(g + (shifted % g) - 1, 2, false);
        } else {
            screen_.put_number(b / g, 4, false);
            screen_.put_char(':');
            screen_.put_number(b % g, 2, false);
        }
        screen_.put_char(':');
        screen_.put_number(t, 3, false);
        break;
    }
    case TIME_CLOCK: {
        // Keeps the division below from meeting a zero tempo.
        const int tempo = context.tempo < 1 ? 1 : context.tempo;
        // A beat lasts 6000 / tempo hundredths, so a tick lasts 6000 / 192 = 125 / 4 of them,
        // divided by the tempo. One beat at tempo 120 is 192 * 125 / 4 / 120 = 50 hundredths. The
        // product is formed in 64 bits because a long song would overflow 32.
        std::int64_t h = (static_cast<std::int64_t>(b) * 192 + t) * 125 / 4 / tempo;
        screen_.put_text("time ");
        screen_.put_char(arrow);
        // The sign comes from the beat, so a time just before zero keeps its minus even when the
        // hundredths round to 0.
        screen_.put_char(b < 0 ? '-' : ' ');
        hms(h < 0 ? -h : h);
        break;
    }
    case TIME_CHRONO: {
        std::int64_t h = context.chrono < 0 ? 0 : context.chrono / 1000;  // 10 us units to hundredths
        screen_.put_text("chrono ");
        hms(h);
        break;
    }
    }
}

void StatusLine::blink_time(bool on) {
    // Only colours change, so show_time may write new figures between the on and the off call.
    screen_.set_attr_run(on ? inverse(config_.A_TIME()) : config_.A_TIME(), TIME_WIDTH, TIME_COLUMN, STATUS_ROW);
}

void StatusLine::show_tempo(int tempo) { screen_.put_number_at(tempo, TEMPO_DIGITS_COLUMN, STATUS_ROW, 3, false); }

void StatusLine::highlight_tempo(bool on) {
    // Covers the three digits alone; the signature beside them keeps A_TEMPO.
    screen_.set_attr_run(on ? config_.A_PARAMHI() : config_.A_TEMPO(), 3, TEMPO_DIGITS_COLUMN, STATUS_ROW);
}

void StatusLine::show_signature(int beats) {
    screen_.put_char_at('(', SIGNATURE_COLUMN, STATUS_ROW);
    screen_.put_number(beats, 2, false);
    screen_.put_text("/4)");
}

// The pass mode wins over step entry: 'S' appears only when the song is neither playing nor
// recording.
void StatusLine::show_pass_state(int pass_mode, bool step_entry) {
    std::uint8_t ch = 'E', attr = config_.A_SSEDIT();
    if (pass_mode == seq::song::PASS_PLAY) {
        ch = 'P';
        attr = config_.A_SSPLAY();
    } else if (pass_mode == seq::song::PASS_RECORD || pass_mode == seq::song::PASS_RECORD_APPEND) {
        ch = 'R';
        attr = config_.A_SSRECORD();
    } else if (step_entry) {
        ch = 'S';
        attr = config_.A_SSRECORD();
    }
    screen_.put_cell_at(ch, attr, PASS_COLUMN, STATUS_ROW);
}

void StatusLine::show_record_mode(bool append) {
    screen_.set_pos(RECORD_MODE_COLUMN, STATUS_ROW);
    screen_.put_text(append ? "Ap" : "Ov");
}

void StatusLine::show_punch(bool on) { screen_.put_char_at(on ? 'P' : 'p', PUNCH_COLUMN, STATUS_ROW); }

void StatusLine::show_metronome(int mode) {
    // Bit 0 switches the mark on and bit 1 picks the capital: 1 gives 'm', 3 gives 'M', while 2
    // still gives '.'.
    std::uint8_t ch = !(mode & 1) ? '.' : (mode & 2) ? 'M' : 'm';
    screen_.put_char_at(ch, METRONOME_COLUMN, STATUS_ROW);
}

void StatusLine::show_thru(bool on) { screen_.put_char_at(on ? 'T' : 't', THRU_COLUMN, STATUS_ROW); }

// Recording wins over playing. A number outside 0..9 counts as no macro, since adding it to '0'
// would not give a digit.
void StatusLine::show_macro_state(int recording, int playing) {
    if (recording >= 0 && recording <= 9)
        screen_.put_cell_at(static_cast<std::uint8_t>('0' + recording), config_.A_MACROREC(), MACRO_COLUMN, STATUS_ROW);
    else if (playing >= 0 && playing <= 9)
        screen_.put_cell_at(static_cast<std::uint8_t>('0' + playing), config_.A_MACROPLAY(), MACRO_COLUMN, STATUS_ROW);
    else
        screen_.put_cell_at('.', config_.A_MACROPLAY(), MACRO_COLUMN, STATUS_ROW);
}

// The question mark stays until show_macro_state writes the cell again.
void StatusLine::show_macro_question() { screen_.put_cell_at('?', config_.A_MACROREC(), MACRO_COLUMN, STATUS_ROW); }

void StatusLine::show_memory(long n, bool in_thousands) {
    screen_.set_pos(MEMORY_COLUMN, STATUS_ROW);
    screen_.put_text("mem:");
    if (in_thousands) {
        screen_.put_number(n, 4, false);
        screen_.put_char('k');
    } else {
        screen_.put_number(n, 5, false);
    }
}

void StatusLine::flash_memory(bool on) {
    screen_.set_attr_run(on ? config_.A_MEMHI() : config_.A_MEM(), MEMORY_END - MEMORY_FIGURE_COLUMN + 1,
                         MEMORY_FIGURE_COLUMN, STATUS_ROW);
}

void StatusLine::show_song_state(const seq::song::SongState& state, bool step_entry) {
    show_file_name(state.save_format, state.file_name);
    // Relaxed loads are enough for display: each value is shown by itself, and no order between
    // tempo and pass mode is relied on.
    show_tempo(state.current_tempo.load(std::memory_order_relaxed));
    show_signature(state.beats_per_measure);
    show_pass_state(state.pass_mode.load(std::memory_order_relaxed), step_entry);
    show_punch(state.punch_on);
}

}  // namespace seq::ui
