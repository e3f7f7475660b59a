// Beat continuity: rejoining the halves of notes split at a beat.
#include "seq/edit/continuity.h"

namespace seq::edit {

using song::EventCell;

int beat_continuity(song::Song& song, int slot, int beat, const song::NoteSet* only) {
    if (!song::is_track_slot(slot)) return CONTINUITY_NO_DATA;
    song::TrackHeader& h = song.slots[slot];
    if (!h.holds_data() || !h.events || h.cells < 2) return CONTINUITY_NO_DATA;
    if (beat < 0 || beat >= h.beats) return CONTINUITY_NO_BEAT;
    EventCell* mark = song::Song::find_beat(beat, h.events);
    if (!mark->is_beat_mark()) return CONTINUITY_NO_BEAT;

    int joined = 0;
    // Void cells are skipped before the tick test, since their tick field holds the void mark. The
    // first event past tick 0 ends the scan.
    for (EventCell* on = mark + 1; on->is_event() || on->is_void(); ++on) {
        if (on->is_void()) continue;
        if (on->tick != 0) break;
        if (!on->is_note_on() || (only && !only->test(song::note_slot(*on)))) continue;
        const std::uint8_t off_status = song::NOTE_OFF | on->channel();
        // Walks back through the last tick of the previous beat for a note-off of the same channel
        // and key. One already used is void by now, so it cannot be paired twice.
        for (EventCell* off = mark - 1; off->is_void() || (off->is_event() && off->tick == song::LAST_TICK); --off) {
            if (off->is_void() || off->status != off_status || off->data1 != on->data1) continue;
            // Both cells are only marked here, so the scanning pointers stay valid; remove_void
            // closes the gaps once at the end.
            off->tick = song::VOID_MARK;
            on->tick = song::VOID_MARK;
            ++joined;
            break;
        }
    }
    if (joined > 0) song.remove_void(slot);
    return joined;
}

}  // namespace seq::edit
