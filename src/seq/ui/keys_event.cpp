// The Event view's keys.
#include <algorithm>

#include "seq/edit/event_edit.h"
#include "seq/edit/extract.h"
#include "seq/edit/interpolate.h"
#include "seq/edit/progression.h"
#include "seq/ui/dispatch_edit.h"
#include "seq/ui/keys_note_event.h"
#include "seq/ui/navigation.h"
#include "seq/ui/view_note_event.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// Turns keys into edits of the event under the cursor or, when there is none, of the value and
// channel remembered for the next one. event_view_key first takes in learned values, then sends
// step keys, digits and Enter to edit_field, which works on the field chosen last. While idle,
// changes go through seq::edit and their result is shown; during a pass only the remembered values
// change, and they are sent out at once instead of stored. The current kind selects the remembered
// value, the value range and what a search looks for.
void redraw(UiContext& c) { c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS); }

// The clamp keeps the stored kind usable as an index, since memo() uses it to pick a slot without
// a check of its own.
int kind(const UiContext& c) { return std::clamp(c.ui.event_kind, 0, song::EVENT_TEMPO); }
// Returns a reference, so assigning to memo(c) stores the value for the current kind only; the
// other kinds keep theirs.
int& memo(UiContext& c) { return c.ui.event.memo[static_cast<std::size_t>(kind(c))]; }

// Small and large value steps of a kind.
int value_step(int k, bool large) {
    // A controller at 60 goes to 64 with a small step and to 76 with a large one; the caller
    // clamps the sum to the kind's range.
    if (k == song::EVENT_PROGRAM) return large ? 10 : 1;
    if (k == song::EVENT_BENDER) return large ? 500 : 100;
    if (k == song::EVENT_TEMPO) return large ? 5 : 1;
    return large ? 16 : 4;
}

void apply(UiContext& c, const edit::EditResult& r) {
    // The message is shown for failures too, but edited() runs only for a result that is ok and
    // carries an info other than none.
    show_result(c, r);
    if (r.ok() && r.info != edit::Info::none) edited(c);
}

// Limits the beat to the last valid one, so an edit is not handed a beat at or past MAX_BEATS; the
// tick is passed on as it is.
song::SongPosition cursor(const UiContext& c) {
    song::SongPosition p = c.song.state.transport();
    p.beat = std::clamp<std::int32_t>(p.beat, 0, song::MAX_BEATS - 1);
    return p;
}

// The learn latches become the memorized values of their kinds.
void take_latches(UiContext& c) {
    // A negative latch means nothing was learned and leaves the slot alone. Slots 7 and 10 are
    // controller numbers, because kinds below 128 are controllers.
    auto& m = c.ui.event.memo;
    if (int v = c.services.take_program_latch(); v >= 0) m[song::EVENT_PROGRAM] = v;
    if (int v = c.services.take_volume_latch(); v >= 0) m[7] = v;
    if (int v = c.services.take_balance_latch(); v >= 0) m[10] = v;
}

// During a pass the memorized event goes out at once instead of being stored.
void send_memorized(UiContext& c) {
    const int k = kind(c);
    // Tempo has no channel or port, so it takes its own route and never becomes a channel message.
    if (k == song::EVENT_TEMPO) {
        c.services.hand_tempo(memo(c));
        return;
    }
    const song::TrackHeader& h = c.track();
    // A track's fixed channel wins over the remembered one. memo_channel counts from 1 as shown to
    // the user, while the event needs 0 to 15, so 10 is sent as 9.
    const int channel = h.has_fixed_channel() ? h.channel() : c.ui.event.memo_channel - 1;
    const song::EventCell e = edit::kind_event(k, channel, memo(c));
    c.services.send_event(h.port, e.status, e.data1, e.data2);
}

void set_kind(UiContext& c, int k) {
    c.ui.event_kind = std::clamp(k, 0, song::EVENT_TEMPO);
    c.ui.redraw = REDRAW_ALL;
}

// Steps or prompts for the selected field, then applies the value to the event under the cursor or
// to the remembered values. Esc at a prompt returns before anything is changed.
void edit_field(UiContext& c, KeyCode key) {
    EventViewState& ev = c.ui.event;
    const int k = kind(c);
    const int track = c.current_track();
    const bool idle = c.idle();
    // During a pass no event is looked up, so e stays null and the cases below fall through to the
    // remembered values.
    ev.under = idle ? find_event_under(c) : -1;
    const song::EventCell* e = ev.under >= 0 ? c.song.track_begin(track) + ev.under : nullptr;
    bool large = false, up = false;
    const bool step = step_key(key, large, up);
    // A digit is passed on as the first key of the prompt, so it isn't lost; Enter opens the
    // prompt without one.
    const KeyCode first = key == key::ENTER ? NO_KEY : key;
    int field = ev.field;
    // The start can't be edited during a pass, so the keys act on the value instead. Only the
    // local copy changes, and the selected field is still the start afterwards.
    if (!idle && field == EVENT_START) field = EVENT_VALUE;

    switch (field) {
    case EVENT_NUMBER: {
        int n = k;
        if (step)
            n += (up ? 1 : -1) * (large ? 10 : 1);
        else if (!ask_view_number(c, "Event number (0..127:ctr,128:aft,129:prg,130:whl,131:tpo)=", n, 0, 131, first))
            return;
        // A step may leave the range, and set_kind brings it back: kind 4 with a large step down
        // gives -6 and ends as 0.
        set_kind(c, n);
        return;
    }
    case EVENT_START: {
        const song::SongPosition at = cursor(c);
        std::int32_t beat = e ? song::Song::beat_of(e) : at.beat;
        int tick = e ? e->tick : at.tick;
        if (step)
            step_position(c, beat, tick, large, up);
        else if (!ask_view_position(c, "Event start:", beat, tick, first))
            return;
        // The event moves first and the cursor follows only if that worked, so a refused move
        // leaves both where they were. With no event, only the cursor moves.
        if (e) {
            const edit::EditResult r = edit::move_event(c.song, track, ev.under, k, beat, tick);
            apply(c, r);
            if (!r.ok()) return;
        }
        c.song.state.set_transport(beat, tick);
        return;
    }
    case EVENT_VALUE: {
        const int lo = song::event_value_min(k), hi = song::event_value_max(k);
        int v = e ? song::event_value_of(*e) : memo(c);
        if (step)
            v = std::clamp(v + (up ? 1 : -1) * value_step(k, large), lo, hi);
        else if (!ask_view_number(c, "Value=", v, lo, hi, first))
            return;
        if (e) {
            apply(c, edit::change_event_value(c.song, track, ev.under, k, v));
        } else {
            memo(c) = v;
            // During a pass a changed value is heard right away, with no need to press Ins.
            if (!idle) send_memorized(c);
        }
        return;
    }
    default: {
        // A tempo event has no channel to read, so the remembered one is the starting value in
        // that case.
        int ch = e && e->status < song::TEMPO_CHANGE ? e->channel() + 1 : ev.memo_channel;
        if (step)
            ch = std::clamp(ch + (up ? 1 : -1) * (large ? 5 : 1), 1, 16);
        else if (!ask_view_number(c, "Event channel=", ch, 1, 16, first))
            return;
        if (e)
            apply(c, edit::change_event_channel(c.song, track, ev.under, ch - 1));
        else
            ev.memo_channel = ch;
        return;
    }
    }
}

void next_event(UiContext& c, bool forward) {
    song::TrackHeader& h = c.track();
    if (!h.events) return;
    const int k = kind(c);
    const int under = find_event_under(c);
    const song::SongPosition at = cursor(c);
    song::EventCell* from =
        under >= 0 ? h.events + under : song::Song::find_position(at.beat, at.tick, h.events, false);
    // One cell back puts the cell that find_position gave ahead of the search. With an event under
    // the cursor the search starts from that event itself.
    if (under < 0 && forward) --from;
    const std::uint8_t cls = song::status_of_event_number(k);
    // Kinds below 128 share one status and differ by controller number, so the number is needed as
    // well; -1 stands for the kinds without one.
    const int controller = k < 128 ? k : -1;
    const song::CellPos p = forward ? song::Song::next_event(from, cls, controller)
                                    : song::Song::prev_event(from, cls, controller);
    // When nothing more is found in that direction the cursor stays where it is.
    if (p) c.song.state.set_transport(p.beat, p.tick);
}

void memorize(UiContext& c) {
    const int under = find_event_under(c);
    if (under < 0) return;
    const song::EventCell& e = c.song.track_begin(c.current_track())[under];
    memo(c) = song::event_value_of(e);
    // A tempo event leaves the remembered channel unchanged.
    if (e.status < song::TEMPO_CHANGE) c.ui.event.memo_channel = e.channel() + 1;
    show_result(c, edit::done(edit::Info::event_memorized));
    redraw(c);
}

void interpolation(UiContext& c) {
    // Checked before the prompts, so nobody answers them for a track with nothing to work on.
    if (c.song.is_empty(c.current_track())) {
        show_result(c, edit::fail(edit::Error::track_empty));
        return;
    }
    edit::Interpolation in;
    in.kind = kind(c);
    if (!ask_range(c, "Interpol start: ", "Interpol end: ", in.start, in.end) ||
        !ask_view_number(c, "Interpol step in ticks (1..192): ", in.step, 1, 192))
        return;
    c.screen.clear_line(MESSAGE_ROW);
    const KeyCode answer = c.prompts.ask_key("Keep empty large spaces empty ? (y/N)");
    c.messages.clear_message();
    if (answer == key::ESC) return;
    in.keep_gaps = answer == key::ENTER || answer == 'Y';
    show_result(c, edit::interpolate(c.song, c.current_track(), in));
    edited(c);
}

void progression(UiContext& c) {
    edit::EventProgression p;
    p.kind = kind(c);
    const int lo = song::event_value_min(p.kind), hi = song::event_value_max(p.kind);
    // Both ends are offered the remembered value, so accepting them as they are gives a level run
    // before curve and random are applied.
    p.start_value = p.end_value = memo(c);
    int channel = 1;
    // The prompts are chained with ||, so the first Esc ends the command with the song untouched.
    // The random range may be as wide as the kind's whole value span.
    if (!ask_range(c, "Start: ", "End: ", p.start, p.end) ||
        !ask_view_number(c, "Step in ticks (1..19200): ", p.step, 1, 19200) ||
        !ask_view_number(c, "Start value=", p.start_value, lo, hi) ||
        !ask_view_number(c, "End value=", p.end_value, lo, hi) ||
        !ask_view_number(c, "Curve rate: ", p.curve, -32000, 32000) ||
        !ask_view_number(c, "Random range: ", p.random, 0, hi - lo) ||
        !ask_view_number(c, "Midi channel: ", channel, 1, 16))
        return;
    p.channel = channel - 1;
    show_result(c, edit::event_progression(c.song, c.current_track(), p, c.services.random()));
    edited(c);
}

void extraction(UiContext& c) {
    edit::Extraction x;
    const int k = kind(c);
    // The full range of the kind is the proposal, so accepting it as it stands excludes no value.
    x.min = song::event_value_min(k);
    x.max = song::event_value_max(k);
    if (!ask_extraction(c, x, x.min, x.max)) return;
    show_result(c, edit::extract_events(c.song, c.current_track(), k, x));
    edited(c);
}

void select_field(UiContext& c, int field) {
    c.ui.event.field = field;
    redraw(c);
}

}  // namespace

void event_view_key(UiContext& c, KeyCode key) {
    take_latches(c);
    const bool idle = c.idle();
    bool large = false, up = false;
    // Handled before the idle test, since fields can be edited during a pass too. edit_field
    // decodes the key again, so large and up are not used here.
    if (step_key(key, large, up) || digit_or_enter(key)) {
        edit_field(c, key);
        redraw(c);
        return;
    }
    switch (key) {
    case 'n':
        // Unlike v and c, this key asks at once; the field stays selected even if the prompt is
        // left with Esc.
        select_field(c, EVENT_NUMBER);
        {
            int n = kind(c);
            if (ask_view_number(c, "Event number (0..127:ctrl,128:aft,129:prg,130:bdr,131:tpo)=", n, 0, 131))
                set_kind(c, n);
        }
        return;
    case 'v': select_field(c, EVENT_VALUE); return;
    case 'c': select_field(c, EVENT_CHANNEL); return;
    case key::INS:
        if (idle) {
            const song::SongPosition at = cursor(c);
            apply(c, edit::insert_kind_event(c.song, c.current_track(), kind(c), at.beat, at.tick,
                                             c.ui.event.memo_channel - 1, memo(c)));
        } else {
            send_memorized(c);
        }
        return;
    default: break;
    }
    // The keys below move the cursor or change the song, so they are ignored during a pass.
    if (!idle) return;
    // Each helper returns true when it used the key, and then the switch below doesn't see it.
    if (move_time_cursor(c, key) || track_page_key(c, key) || block_mark_key(c, key) || increment_key(c, key))
        return;
    switch (key) {
    case 's': select_field(c, EVENT_START); return;
    case key::TAB: next_event(c, true); return;
    case key::BACKTAB: next_event(c, false); return;
    case key::DEL: apply(c, edit::delete_event(c.song, c.current_track(), find_event_under(c))); return;
    case 'm': memorize(c); return;
    case 'l': interpolation(c); return;
    case 'p': progression(c); return;
    case 'x': extraction(c); return;
    default: return;
    }
}

}  // namespace seq::ui
