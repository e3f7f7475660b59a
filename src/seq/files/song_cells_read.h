#pragma once
// Reading one track's cells from a song file into the loading area.

#include <vector>

#include "seq/files/byte_reader.h"
#include "seq/song/cell.h"

namespace seq::files {

// Where a track's cells go: the loading area and how many it may hold
// (the area's capacity less the reserve); filled in with the cells stored
// (END_MARK included) and the beats.
struct LoadingArea {
    song::EventCell* cells = nullptr;
    int limit = 0;
    int count = 0;
    int beats = 0;
};

// Reads the cells of a track record, raw (version <= 3) or packed, up to and
// including its END_MARK, into area: a START is supplied and stray START and
// VOID cells dropped, events are sorted by tick within their beat, notes are
// paired from version 4 on, markers numbered, and the list ends at beat
// 10000. False is a loading error: a damaged stream, the end of the file
// before the END_MARK, or more cells than the area holds. scratch is a
// buffer the reader may reuse from track to track.
bool read_track_cells(ByteReader& in, int version, LoadingArea& area, std::vector<song::EventCell>& scratch);

}  // namespace seq::files
