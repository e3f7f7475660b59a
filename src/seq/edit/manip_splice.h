#pragma once
// The manipulations that build a copy of the block and splice it into a
// track: transpose (the copy replaces the block), split by key and split by
// channel (the copies become new tracks; the block track is not changed).
//
// The copy is built in a buffer lent from the top of the pool and given back
// at the end. Notes that cross the block's borders are cut there (the splice
// seals every copy), so only their part inside the block is taken.

#include "seq/edit/edit_result.h"
#include "seq/edit/manip.h"

namespace seq::edit {

// Keys + d (-127..127); a note whose key leaves 0..127 is dropped. The
// block is replaced by its transposed copy in one splice, whose room is
// counted before anything is deleted: "Unable to transpose" leaves the
// track as it was.
EditResult transpose(song::Song& song, const ManipBlock& block, int d);

// Split by key: mode of the other events (neither note-ons nor note-offs).
enum class SplitOthers { none = 0, first = 1, second = 2, both = 3 };

// Two new tracks in the first free slots: the notes of keys lo..hi, and the
// others. Each takes the block track's settings; the names end in " ()" and
// " )(". The current track becomes the first new track.
EditResult split_by_key(song::Song& song, const ManipBlock& block, int lo, int hi, SplitOthers others);

// One new track for every channel that has events in the block (tempo
// events go with channel 1), with that channel fixed and no initial values;
// the names end in " Cnn".
EditResult split_by_channel(song::Song& song, const ManipBlock& block);

// The name of a split track: the source's name cut or padded to 17
// characters, its last characters replaced by `tail` (e.g. " ()", " C05").
void split_name(char* out, const char* source, const char* tail);

}  // namespace seq::edit
