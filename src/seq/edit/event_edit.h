#pragma once
// Editing single events of one kind (an event number: 0..127 a controller,
// 128 channel aftertouch, 129 program, 130 bender, 131 tempo), as the Event
// view does. Values are those of the kind's range; channels 0..15 (tempo
// cells have none). A refused edit leaves the track as it was.

#include "seq/edit/edit_result.h"
#include "seq/song/song.h"

namespace seq::edit {

// The cell of an event of `kind` (its tick left 0).
song::EventCell kind_event(int kind, int channel, int value);

// An event of the kind already at exactly (beat, tick), its index or -1.
int event_at_tick(const song::Song& song, int track, int kind, std::int32_t beat, int tick);

// Inserts an event of the kind at (beat, tick) before cells of equal tick;
// a slot without cells first gets a body of one beat. "Event inserted";
// "Unable to insert", also when one of the kind lies at that very tick;
// "Not enough memory".
EditResult insert_kind_event(song::Song& song, int track, int kind, std::int32_t beat, int tick, int channel,
                             int value);

// "Event deleted".
EditResult delete_event(song::Song& song, int track, int index);

// The event at `index` moved to (beat, tick) as an event of the kind with its
// own channel and value: "Event moved", or back where it was: "Unable to move".
EditResult move_event(song::Song& song, int track, int index, int kind, std::int32_t beat, int tick);

// "Event value changed" / "Event channel changed".
EditResult change_event_value(song::Song& song, int track, int index, int kind, int value);
EditResult change_event_channel(song::Song& song, int track, int index, int channel);

}  // namespace seq::edit
