/*
 * Prompts and key handlers shared by the views: they read positions, numbers and tick ranges on
 * the message line, and turn keys into block marks, increment changes and time steps. A range is
 * asked as two beat and tick positions and joined again into absolute ticks. The prompts report
 * false when they are not completed, and their callers chain them so that the first refusal skips
 * the rest.
 */
#include <algorithm>

#include "seq/ui/dispatch_edit.h"
#include "seq/ui/keys_note_event.h"
#include "seq/ui/navigation.h"

namespace seq::ui {

using namespace shared::screen;

// The prompt edits clamped copies, so a cancelled one leaves the caller's beat and tick untouched,
// even when they were out of range.
bool ask_view_position(UiContext& c, const char* label, std::int32_t& beat, int& tick, KeyCode first) {
    int b = std::clamp<std::int32_t>(beat, 0, song::MAX_BEATS - 1), t = std::clamp(tick, 0, song::TICKS_PER_BEAT - 1);
    const bool ok = c.prompts.ask_position(label, b, t, first);
    c.messages.clear_message();
    if (ok) {
        beat = b;
        tick = t;
    }
    return ok;
}

// Unlike in ask_view_position, value is clamped in place before the prompt, so it may have changed
// even when false comes back.
bool ask_view_number(UiContext& c, const char* prompt, int& value, int min, int max, KeyCode first) {
    c.screen.clear_line(MESSAGE_ROW);
    value = std::clamp(value, min, max);
    const int r = c.prompts.edit_number(prompt, value, min, max, first, NUMBER_CLEAR_FIRST | NUMBER_CLEAR_AFTER);
    c.messages.clear_message();
    return r == NUMBER_STORED || r == NUMBER_EMPTY;
}

// The range replaces x.start and x.end with fresh defaults, while min, max and channel start from
// what x holds. A later cancel keeps the earlier answers in x.
bool ask_extraction(UiContext& c, edit::Extraction& x, int lo, int hi) {
    return ask_range(c, "Extract start: ", "Extract end: ", x.start, x.end) &&
           ask_view_number(c, "Min value=", x.min, lo, hi) && ask_view_number(c, "Max value=", x.max, lo, hi) &&
           ask_view_number(c, "Midi channel (1..16,0:any): ", x.channel, 0, 16);
}

bool ask_range(UiContext& c, const char* start_label, const char* end_label, std::int32_t& start,
               std::int32_t& end) {
    const song::BlockSelection& s = c.song.state.selection;
    const song::SongPosition at = c.song.state.transport();
    const std::int32_t cursor = song::absolute_ticks(std::max<std::int32_t>(at.beat, 0), at.tick);
    // A negative beat means that the mark is not set; the cursor then stands in for it. Both
    // outputs are overwritten here, before the first prompt can be cancelled.
    start = s.begin_beat >= 0 ? song::absolute_ticks(s.begin_beat, s.begin_tick) : cursor;
    end = s.end_beat >= 0 ? song::absolute_ticks(s.end_beat, s.end_tick) : cursor;
    std::int32_t sb = start / song::TICKS_PER_BEAT, eb = end / song::TICKS_PER_BEAT;
    int st = start % song::TICKS_PER_BEAT, et = end % song::TICKS_PER_BEAT;
    if (!ask_view_position(c, start_label, sb, st) || !ask_view_position(c, end_label, eb, et)) return false;
    start = song::absolute_ticks(sb, st);
    end = song::absolute_ticks(eb, et);
    return true;
}

bool block_mark_key(UiContext& c, KeyCode key) {
    if (key != key::ALT_F1 && key != key::ALT_F1 + 1) return false;
    // During a pass the key is still consumed, but it marks nothing.
    if (!c.idle()) return true;
    song::BlockSelection& s = c.song.state.selection;
    const song::SongPosition at = c.song.state.transport();
    // A negative beat would read as an unset mark in ask_range, so it is raised to 0 before it is
    // stored.
    const auto beat = static_cast<std::int16_t>(std::clamp<std::int32_t>(at.beat, 0, song::MAX_BEATS - 1));
    s.block_track = static_cast<std::uint8_t>(c.current_track());
    if (key == key::ALT_F1) {
        s.begin_beat = beat;
        s.begin_tick = static_cast<std::uint8_t>(at.tick);
        show_result(c, edit::done(edit::Info::block_begin_marked));
    } else {
        s.end_beat = beat;
        s.end_tick = static_cast<std::uint8_t>(at.tick);
        show_result(c, edit::done(edit::Info::block_end_marked));
    }
    // The larger value wins, so a wider redraw already requested is not reduced.
    c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
    return true;
}

bool increment_key(UiContext& c, KeyCode key) {
    if (key == 'u') {
        c.track().unit_flags ^= song::UNIT_BY_DIVISIONS;
        select_track(c, true);
        c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
        return true;
    }
    if (key == 'i') {
        set_increment(c);
        return true;
    }
    return false;
}

void step_position(const UiContext& c, std::int32_t& beat, int& tick, bool large, bool up) {
    if (large) {
        // A large step moves one whole beat, keeps the tick and stops at either end: down from
        // beat 0 stays at 0.
        beat = std::clamp<std::int32_t>(beat + (up ? 1 : -1), 0, song::MAX_BEATS - 1);
        return;
    }
    TimeCursor cur{beat, tick};
    move_time_cursor(up ? key::RIGHT : key::LEFT, cur, c.ui.increment, c.ui.unit, -1);
    beat = cur.beat;
    tick = cur.tick;
}

bool step_key(KeyCode key, bool& large, bool& up) {
    switch (key) {
    case key::F5: large = false, up = false; return true;
    case key::F6: large = false, up = true; return true;
    case key::F7: large = true, up = false; return true;
    case key::F8: large = true, up = true; return true;
    default: return false;
    }
}

bool digit_or_enter(KeyCode key) { return key == key::ENTER || (key >= '0' && key <= '9'); }

}  // namespace seq::ui
