// The Note view's keys.
#include <algorithm>

#include "seq/edit/extract.h"
#include "seq/edit/note_edit.h"
#include "seq/edit/progression.h"
#include "seq/ui/dispatch_edit.h"
#include "seq/ui/keys_note_event.h"
#include "seq/ui/navigation.h"
#include "seq/ui/view_note_event.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// Turns keys, and notes played on the MIDI keyboard, into edits of the note under the cursor or,
// when there is none, of the remembered settings for the next one. A note is found by the time
// cursor together with the cursor key, so moves and edits keep both in step. The code calls
// echo_note before it reads nv.under, so that edits act on the note at the present cursor.
// note_view_key handles typing, of which only the display keys work during a pass, and
// note_view_input handles played notes once per round.
constexpr std::int32_t LENGTH_MAX = song::MAX_BEATS * song::TICKS_PER_BEAT;

// Taking the maximum means a stronger redraw already asked for is not lowered.
void redraw(UiContext& c) { c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS); }
int clamp7(int v) { return std::clamp(v, 0, 127); }

// Keeps the beat below MAX_BEATS for the edits that take this position; the tick is not touched.
song::SongPosition cursor(const UiContext& c) {
    song::SongPosition p = c.song.state.transport();
    p.beat = std::clamp<std::int32_t>(p.beat, 0, song::MAX_BEATS - 1);
    return p;
}

// The display keys work during a pass too.
bool display_key(UiContext& c, KeyCode key) {
    NoteViewState& nv = c.ui.note;
    switch (key) {
    // Cycles through three styles, 0, 1, 2 and back to 0.
    case 'a': nv.name_style = (nv.name_style + 1) % 3; break;
    case 'd': nv.display_style = (nv.display_style + 1) % 3; break;
    case 't': nv.letter_mark = !nv.letter_mark; break;
    case '*': nv.choose_keys = true; break;
    default: return false;
    }
    // Reached only for the four display keys; other keys have returned false by now and go on to
    // the rest of note_view_key.
    redraw(c);
    return true;
}

// Callers may pass a key outside the range, such as the cursor key plus 12; it stops at the ends,
// so 120 plus 12 gives 127. The echo is only requested here, not played.
void set_cursor_key(UiContext& c, int key) {
    c.ui.note.cursor_key = clamp7(key);  // mended: never 128 or -1
    c.ui.note.echo_request = ECHO_IF_CHANGED;
}

void after_move(UiContext& c) { c.ui.note.echo_request = ECHO_IF_CHANGED; }

void apply(UiContext& c, const edit::EditResult& r) {
    show_result(c, r);
    // Failures and results with Info::none show their message but do not count as an edit.
    if (r.ok() && r.info != edit::Info::none) edited(c);
}

// Length steps snap to the increment like positions do.
std::int32_t step_length(std::int32_t length, int increment, bool large, bool up) {
    // A large step adds or takes 192 ticks without snapping, so 100 becomes 292, while 100
    // downwards stops at 1.
    if (large) return std::clamp<std::int32_t>(length + (up ? 192 : -192), 1, LENGTH_MAX);
    // An increment of zero would divide by zero below, so at least 1 is used.
    const int i = std::max(1, increment);
    // With an increment of 48, 50 goes up to 96 and 96 up to 144; downwards 100 drops to 96 and 96
    // to 48. From 48 the result is 0, which the clamp turns into 1, as a length is never zero.
    std::int32_t l = length;
    if (up)
        l = (l / i) * i + i;
    else
        l = l % i ? (l / i) * i : l - i;
    return std::clamp<std::int32_t>(l, 1, LENGTH_MAX);
}

// Gets the new value for the selected field by step or prompt, then changes the note found or,
// without one, the remembered setting. Start and length have their own cases; the other four
// fields share the code after the first switch.
void edit_field(UiContext& c, KeyCode key) {
    NoteViewState& nv = c.ui.note;
    echo_note(c, true);
    // A copy, so the edit and the lines after it keep working with the note found here even if
    // nv.under is refreshed.
    const edit::FoundNote n = nv.under;
    const bool has = n.found();
    const int track = c.current_track();
    bool large = false, up = false;
    const bool step = step_key(key, large, up);
    const KeyCode first = key == key::ENTER ? NO_KEY : key;
    const song::SongPosition at = cursor(c);

    switch (nv.field) {
    case NOTE_START: {
        std::int32_t beat = has ? n.beat : at.beat;
        int tick = has ? n.tick : at.tick;
        if (step)
            step_position(c, beat, tick, large, up);
        else if (!ask_view_position(c, "Note start: ", beat, tick, first))
            return;
        if (has) {
            const edit::EditResult r = edit::move_note(c.song, track, n, beat, tick, n.length(), false);
            apply(c, r);
            // A refused move must not carry the cursor away from the note.
            if (!r.ok()) return;
        }
        c.song.state.set_transport(beat, tick);
        after_move(c);
        return;
    }
    case NOTE_LENGTH: {
        // A note without its note-off has no length of its own, so the remembered length is the
        // starting value.
        std::int32_t length = has && n.has_off() ? n.length() : nv.memo_length;
        if (step) {
            length = step_length(length, c.ui.increment, large, up);
        } else {
            // The length is split into beats and ticks because the prompt is the one used for
            // positions. An entry of zero is raised to 1 tick.
            std::int32_t beats = length / song::TICKS_PER_BEAT;
            int ticks = length % song::TICKS_PER_BEAT;
            if (!ask_view_position(c, "Note length:", beats, ticks, first)) return;
            length = std::max<std::int32_t>(song::absolute_ticks(beats, ticks), 1);
        }
        // The start is passed unchanged, so only the end of the note moves.
        if (has)
            apply(c, edit::move_note(c.song, track, n, n.beat, n.tick, length, true));
        else
            nv.memo_length = length;
        return;
    }
    default: break;
    }

    // Indexed by nv.field, so the order must match the field constants. The first two slots only
    // hold the places of start and length, which have returned above.
    static constexpr const char* PROMPTS[] = {"", "", "Note key=", "Note velocity=", "Note off velocity=",
                                              "Note channel="};
    // Large steps are an octave for the key, 5 for the channel and 10 for the velocities.
    const int small = 1, big = nv.field == NOTE_KEY ? 12 : nv.field == NOTE_CHANNEL ? 5 : 10;
    const int lo = nv.field == NOTE_CHANNEL ? 1 : 0, hi = nv.field == NOTE_CHANNEL ? 16 : 127;
    int value = 0;
    switch (nv.field) {
    case NOTE_KEY: value = has ? n.key : nv.cursor_key; break;
    case NOTE_VELOCITY: value = has ? n.velocity : nv.memo_velocity; break;
    case NOTE_RELEASE: value = has ? n.release : nv.memo_release; break;
    // Channels are stored from 0 but shown and remembered from 1, so the note's channel gains 1
    // here and loses it again when written.
    default: value = has ? n.channel + 1 : nv.memo_channel; break;
    }
    if (step)
        value = std::clamp(value + (up ? 1 : -1) * (large ? big : small), lo, hi);
    else if (!ask_view_number(c, PROMPTS[nv.field], value, lo, hi, first))
        return;

    switch (nv.field) {
    case NOTE_KEY:
        // With no note under the cursor, the key field simply moves the cursor key.
        if (!has) {
            set_cursor_key(c, value);
            return;
        }
        {
            const edit::EditResult r = edit::change_note_key(c.song, track, n, value);
            apply(c, r);
            // The cursor key follows the changed note, which would otherwise no longer be under
            // the cursor. After a failure it stays on the old key.
            if (r.ok()) set_cursor_key(c, value);
        }
        return;
    case NOTE_VELOCITY:
        // The last argument selects which velocity changes: false for the note-on, true for the
        // release.
        if (has)
            apply(c, edit::change_note_velocity(c.song, track, n, value, false));
        else
            nv.memo_velocity = value;
        return;
    case NOTE_RELEASE:
        if (has)
            apply(c, edit::change_note_velocity(c.song, track, n, value, true));
        else
            nv.memo_release = value;
        return;
    default:
        if (has)
            apply(c, edit::change_note_channel(c.song, track, n, value - 1));
        else
            nv.memo_channel = value;
        return;
    }
}

// Tab and Shift+Tab jump to the next or previous note-on of any key, starting from the note under
// the cursor or, without one, from the cursor's position.
void next_note(UiContext& c, bool forward) {
    NoteViewState& nv = c.ui.note;
    song::TrackHeader& h = c.track();
    if (!h.events) return;
    echo_note(c, true);
    const song::SongPosition at = cursor(c);
    song::EventCell* from = nv.under.found() ? h.events + nv.under.on
                                             : song::Song::find_position(at.beat, at.tick, h.events, false);
    // Backs up one cell so that the cell found at the cursor's position lies ahead of the forward
    // search.
    if (!nv.under.found() && forward) --from;
    const song::CellPos p = forward ? song::Song::next_note_on(from) : song::Song::prev_note_on(from);
    if (!p) return;
    c.song.state.set_transport(p.beat, p.tick);
    // Time alone is not enough to put the cursor on the note, so its key is taken over as well.
    set_cursor_key(c, p.cell->data1);
}

void insert_key(UiContext& c) {
    NoteViewState& nv = c.ui.note;
    const song::SongPosition at = cursor(c);
    // Everything but the position and key comes from the remembered settings; the channel is
    // turned from 1..16 into 0..15.
    apply(c, edit::insert_note(c.song, c.current_track(),
                               {at.beat, at.tick, nv.memo_length, nv.memo_channel - 1, nv.cursor_key,
                                nv.memo_velocity, nv.memo_release}));
}

void memorize(UiContext& c) {
    NoteViewState& nv = c.ui.note;
    echo_note(c, true);
    const edit::FoundNote& n = nv.under;
    if (!n.found()) return;
    nv.memo_channel = n.channel + 1;
    nv.memo_velocity = n.velocity;
    // Length and release exist only with a note-off; without one the remembered values stay as
    // they were.
    if (n.has_off()) {
        nv.memo_length = n.length();
        nv.memo_release = n.release;
    }
    show_result(c, edit::done(edit::Info::note_memorized));
    redraw(c);
}

void progression(UiContext& c) {
    NoteViewState& nv = c.ui.note;
    edit::NoteProgression p;
    // Start and end are offered the same key and velocity, so accepting them gives a run of equal
    // notes before curve and random are applied.
    p.start_key = p.end_key = nv.cursor_key;
    p.start_velocity = p.end_velocity = nv.memo_velocity;
    int channel = 1;
    // Esc at one of the prompts skips the rest and leaves before the song is touched.
    if (!ask_range(c, "Start: ", "End: ", p.start, p.end) ||
        !ask_view_number(c, "Step in ticks (1..19200): ", p.step, 1, 19200) ||
        !ask_view_number(c, "Start key=", p.start_key, 0, 127) || !ask_view_number(c, "End key=", p.end_key, 0, 127) ||
        !ask_view_number(c, "Start vel=", p.start_velocity, 0, 127) ||
        !ask_view_number(c, "End vel=", p.end_velocity, 0, 127) ||
        !ask_view_number(c, "Curve rate: ", p.curve, -100, 100) ||
        !ask_view_number(c, "Random range: ", p.random, 0, 127) ||
        !ask_view_number(c, "Midi channel: ", channel, 1, 16))
        return;
    p.channel = channel - 1;
    // The length is not asked for: the notes take the remembered one, which has to be set
    // beforehand.
    p.length = nv.memo_length;
    const edit::EditResult r = edit::note_progression(c.song, c.current_track(), p, c.services.random());
    show_result(c, r);
    edited(c);
}

void extraction(UiContext& c) {
    edit::Extraction x;
    // The proposed range runs from the cursor key to the top, so accepting it takes the notes from
    // that key upwards.
    x.min = c.ui.note.cursor_key;
    x.max = 127;
    if (!ask_extraction(c, x, 0, 127)) return;
    show_result(c, edit::extract_notes(c.song, c.current_track(), x));
    edited(c);
}

void select_field(UiContext& c, int field) {
    c.ui.note.field = field;
    redraw(c);
}

}  // namespace

void note_view_key(UiContext& c, KeyCode key) {
    NoteViewState& nv = c.ui.note;
    // Display keys come first because they also work during a pass; everything after this line
    // needs the program to be idle.
    if (display_key(c, key) || !c.idle()) return;
    if (move_time_cursor(c, key)) {
        // A move in time may bring another note under the cursor, so an echo is requested.
        after_move(c);
        return;
    }
    if (block_mark_key(c, key) || increment_key(c, key)) return;
    bool large = false, up = false;
    if (step_key(key, large, up) || digit_or_enter(key)) {
        edit_field(c, key);
        redraw(c);
        return;
    }
    switch (key) {
    case key::UP: set_cursor_key(c, nv.cursor_key + 1); return;
    case key::DOWN: set_cursor_key(c, nv.cursor_key - 1); return;
    case key::CTRL_UP: set_cursor_key(c, nv.cursor_key + 12); return;
    case key::CTRL_DOWN: set_cursor_key(c, nv.cursor_key - 12); return;
    case key::TAB: next_note(c, true); return;
    case key::BACKTAB: next_note(c, false); return;
    case 's': select_field(c, NOTE_START); return;
    case 'l': select_field(c, NOTE_LENGTH); return;
    case 'k': select_field(c, NOTE_KEY); return;
    case 'v': select_field(c, NOTE_VELOCITY); return;
    case 'o': select_field(c, NOTE_RELEASE); return;
    case 'c': select_field(c, NOTE_CHANNEL); return;
    case key::INS: insert_key(c); return;
    case key::DEL:
        // Refreshes nv.under first, so that the note deleted is the one at the present cursor.
        echo_note(c, true);
        apply(c, edit::delete_note(c.song, c.current_track(), nv.under));
        return;
    case 'm': memorize(c); return;
    case 'e':
        nv.echo = !nv.echo;
        redraw(c);
        return;
    case 'p': progression(c); return;
    case 'x': extraction(c); return;
    default: return;
    }
}

void note_view_input(UiContext& c) {
    UiState& ui = c.ui;
    NoteViewState& nv = ui.note;
    // With the flag set, the waiting notes are thrown away and the flag is cleared, so played
    // notes count again from the next round.
    if (ui.note_input_seen) {
        c.services.drain_played_notes();
        ui.note_input_seen = false;
        return;
    }
    int key = 0, velocity = 0;
    while (c.services.take_played_note(key, velocity)) {
        // During a pass notes are still taken from the queue but dropped, so they can't pile up
        // and be entered later.
        if (!c.idle()) continue;
        nv.cursor_key = clamp7(key);
        redraw(c);
        // Without step entry a played note only moves the cursor key.
        if (!ui.step_entry) continue;
        // Read again for each note, since the previous one moved the cursor: two waiting notes
        // land on successive steps, not on the same one.
        const song::SongPosition at = cursor(c);
        // The velocity is the one played, not the remembered one; length, channel and release
        // still come from the remembered settings.
        apply(c, edit::insert_note(c.song, c.current_track(),
                                   {at.beat, at.tick, nv.memo_length, nv.memo_channel - 1, nv.cursor_key, velocity,
                                    nv.memo_release}));
        // The step is worked out on a local copy as if Right had been pressed, so it follows the
        // same increment and unit.
        TimeCursor next{at.beat, at.tick};
        move_time_cursor(key::RIGHT, next, ui.increment, ui.unit, -1);
        // A step that would reach the last beat is not taken, and the cursor stays where it is.
        if (next.beat < song::MAX_BEATS - 1) c.song.state.set_transport(next.beat, next.tick);
    }
}

}  // namespace seq::ui
