// Building the PlayList at the start of a pass.
#include "seq/song/playlist.h"

#include "seq/song/song.h"

namespace seq::song {

namespace {

// Half-open range: `end` itself is not examined, and an empty range gives false.
bool has_event_between(const EventCell* from, const EventCell* end) {
    for (const EventCell* c = from; c < end; ++c)
        if (c->is_event()) return true;
    return false;
}

}  // namespace

int build_playlist(Song& song, std::int32_t start_beat, int solo_slot) {
    if (start_beat < 0) start_beat = 0;
    PlayList& list = song.playlist;
    int n = 0;
    for (int s = 0; s < TRACK_COUNT; ++s) {
        TrackHeader& h = song.slots[s];
        // A usable list has at least START and END, hence the minimum of two cells.
        if (!h.holds_data() || h.is_archived() || !h.events || h.cells < 2) {
            h.play_index = NOT_PLAYING;
            continue;
        }
        // Slot and entry refer to each other: the slot's play_index is the entry number, the
        // entry's is the slot. If only slots 0 and 3 play, slot 3 holds 1 and entry 1 holds 3.
        h.play_index = static_cast<std::uint8_t>(n);
        TrackHeader& e = list[n++];
        e = h;
        // Clamped because `beats` has 16 bits: 70000 is stored as 65535 instead of wrapping to
        // 4464.
        e.beats = static_cast<std::uint16_t>(start_beat > 0xFFFF ? 0xFFFF : start_beat);
        e.loops = h.looping_on() ? static_cast<std::uint8_t>(h.loop_count()) : 0;
        e.loop_start = nullptr;
        e.silence_request = 0;
        EventCell* end = h.events + h.cells - 1;
        if (e.loops != 0) {
            e.loop_start = Song::find_beat(h.looping_beat, h.events);
            // An empty loop region (or one at or after the end) is never repeated.
            if (!e.loop_start->is_beat_mark() || !has_event_between(e.loop_start, end)) {
                e.loops = 0;
                e.loop_start = nullptr;
            }
        }
        // The entry's `events` must still be the track's START here, as copied from the header,
        // because position_for_start walks from it and lowers `loops` to what remains.
        EventCell* at = e.loops != 0 ? Song::position_for_start(start_beat, e)
                                     : Song::find_beat(start_beat, h.events);
        // Steps from the BEAT_MARK to the first cell behind it; an END_MARK is kept, as nothing
        // follows it.
        if (!at->is_end_mark()) ++at;
        e.events = at;
        e.play_index = static_cast<std::uint8_t>(s);
    }
    // Matches by source slot, so it runs after the entries have their final play_index. Only the
    // copies change, not the song's own mute bits.
    if (solo_slot >= 0 && solo_slot < TRACK_COUNT) {
        for (int i = 0; i < n; ++i) {
            if (list[i].play_index == solo_slot)
                list[i].track_flags &= static_cast<std::uint8_t>(~TF_MUTED);
            else
                list[i].track_flags |= TF_MUTED;
        }
    }
    // The array has one entry more than there are tracks, so this terminator fits even when every
    // track plays.
    list[n].init();
    list[n].play_index = NOT_PLAYING;
    list.count = n;
    return n;
}

}  // namespace seq::song
