/*
 * Inserts, deletes, moves and changes single events of a track, addressed by kind or by cell
 * index. The index commands first check that the cell is an event and otherwise return an empty
 * result, with neither error nor message. Inserting and moving build their cell with kind_event
 * and refuse a tick where event_at_tick finds the same kind. Commands that add, remove or move a
 * cell then recompute the summaries of the beats they touched.
 */
#include "seq/edit/event_edit.h"

#include <algorithm>

#include "seq/edit/note_find.h"

namespace seq::edit {

using song::EventCell;

namespace {

bool valid(const song::Song& song, int track, int index) {
    const song::TrackHeader& h = song.slot(track);
    return song::is_track_slot(track) && h.events && index > 0 && index < h.cells && h.events[index].is_event();
}

void summarise(song::Song& song, int track, std::int32_t beat) {
    song.recompute_summaries(beat, beat, track, song::SUMMARY_OTHERS);
}

}  // namespace

// The value is clamped to the range of its kind. A tempo event uses its status byte whole and
// ignores the channel; other kinds keep the channel in the low four bits, so 17 becomes 1.
EventCell kind_event(int kind, int channel, int value) {
    EventCell c;
    value = std::clamp(value, song::event_value_min(kind), song::event_value_max(kind));
    c.status = kind == song::EVENT_TEMPO ? song::TEMPO_CHANGE
                                          : static_cast<std::uint8_t>(song::status_of_event_number(kind) | (channel & 0x0F));
    song::set_event_value(c, kind, value);
    return c;
}

int event_at_tick(const song::Song& song, int track, int kind, std::int32_t beat, int tick) {
    return find_event(song, track, beat, tick, tick, kind);
}

EditResult insert_kind_event(song::Song& song, int track, int kind, std::int32_t beat, int tick, int channel,
                             int value) {
    if (!song::is_track_slot(track) || beat < 0 || beat >= song::MAX_BEATS) return fail(Error::unable_to_insert);
    // A slot without cells gets a track first, so an event can be inserted into an empty one.
    if (!song.slot(track).events && !song.create_track(1, track)) return fail(Error::not_enough_memory);
    if (event_at_tick(song, track, kind, beat, tick) >= 0) return fail(Error::unable_to_insert);
    const EventCell c = kind_event(kind, channel, value);
    if (!song.insert_event(beat, tick, c.status, c.data1, c.data2, track, nullptr, false))
        return fail(Error::unable_to_insert);
    summarise(song, track, beat);
    return done(Info::event_inserted);
}

EditResult delete_event(song::Song& song, int track, int index) {
    if (!valid(song, track, index)) return {};
    // Read before the removal, after which this index no longer refers to the deleted event.
    const std::int32_t beat = song::Song::beat_of(song.slots[track].events + index);
    song.remove_cell(song.slots[track].events + index, track);
    summarise(song, track, beat);
    return done(Info::event_deleted);
}

EditResult move_event(song::Song& song, int track, int index, int kind, std::int32_t beat, int tick) {
    if (!valid(song, track, index)) return {};
    EventCell* cells = song.slots[track].events;
    const EventCell old = cells[index];
    const std::int32_t old_beat = song::Song::beat_of(cells + index);
    // A move to the same place succeeds without touching the cells.
    if (old_beat == beat && old.tick == tick) return done(Info::event_moved);
    const int channel = old.channel();
    const int value = song::event_value_of(old);
    // Kept in place as a void cell while the new one looks for room.
    cells[index] = EventCell{song::VOID_MARK, 0, 0, 0};
    const EventCell c = kind_event(kind, channel, value);
    // The range test comes first, so no search is made for a beat outside the song.
    const bool free = beat >= 0 && beat < song::MAX_BEATS && event_at_tick(song, track, kind, beat, tick) < 0;
    if (!free || !song.insert_event(beat, tick, c.status, c.data1, c.data2, track, nullptr, false)) {
        // A failed move puts the old event back at its index, through a freshly read array
        // pointer.
        song.slots[track].events[index] = old;
        return fail(Error::unable_to_move);
    }
    // The insertion may have moved the void cell up by one.
    song.remove_void(track);
    // Two beats changed: the one the event left and the one it reached.
    summarise(song, track, old_beat);
    summarise(song, track, beat);
    return done(Info::event_moved);
}

EditResult change_event_value(song::Song& song, int track, int index, int kind, int value) {
    if (!valid(song, track, index)) return {};
    EventCell& c = song.slots[track].events[index];
    song::set_event_value(c, kind, std::clamp(value, song::event_value_min(kind), song::event_value_max(kind)));
    return done(Info::event_value_changed);
}

EditResult change_event_channel(song::Song& song, int track, int index, int channel) {
    if (!valid(song, track, index)) return {};
    EventCell& c = song.slots[track].events[index];
    // Statuses from the tempo change upwards are left alone, with no message, as their low bits
    // are not a channel.
    if (c.status >= song::TEMPO_CHANGE) return {};
    c.status = static_cast<std::uint8_t>(c.status_class() | (channel & 0x0F));
    return done(Info::event_channel_changed);
}

}  // namespace seq::edit
