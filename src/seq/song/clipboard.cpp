// The clipboard slot: copies of beats, and of a whole track with its header.
#include <algorithm>
#include <cstring>

#include "seq/song/song.h"

namespace seq::song {

namespace {

int index_of_beat(const TrackHeader& h, int beat) {
    return static_cast<int>(Song::find_beat(beat, h.events) - h.events);
}

}  // namespace

bool Song::clipboard_copy_beats(int slot, int first, int end) {
    if (!is_track_slot(slot)) return false;
    if (!slots[slot].events || slots[slot].cells < 2) return false;
    first = std::max(first, 0);
    const int i0 = index_of_beat(slots[slot], first);
    const int i1 = end > first ? index_of_beat(slots[slot], end) : i0;
    const int count = i1 - i0;
    // Resizing the clipboard (the lowest run) moves the source track: work
    // with indices and re-read its address afterwards.
    if (!fit_run(SLOT_CLIPBOARD, count + 2)) return false;
    TrackHeader& clip = slots[SLOT_CLIPBOARD];
    const EventCell* src = slots[slot].events;
    clip.events[0] = make_start_mark();
    std::memcpy(static_cast<void*>(clip.events + 1), static_cast<const void*>(src + i0),
                std::size_t(count) * sizeof(EventCell));
    clip.events[count + 1] = make_end_mark();
    clip.cells = static_cast<std::uint16_t>(count + 2);
    clip.track_flags = TF_DATA;
    renumber_beats(SLOT_CLIPBOARD);
    slots[SLOT_CLIPBOARD_HEADER].track_flags = 0;
    return true;
}

bool Song::clipboard_copy_track(int slot) {
    if (!clipboard_copy_beats(slot, 0, MAX_BEATS)) return false;
    TrackHeader& copy = slots[SLOT_CLIPBOARD_HEADER];
    copy = slots[slot];
    // The header copy never owns blocks: no address into another slot's run
    // may survive in it, since that run moves.
    copy.events = nullptr;
    copy.loop_start = nullptr;
    slots[SLOT_CLIPBOARD].track_flags = TF_DATA;
    return true;
}

}  // namespace seq::song
