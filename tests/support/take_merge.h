#pragma once
// The frame's wiring after a recording pass, for tests below the frame: the
// engine hands the closed take over, the editor merges it into the track.
#include <cstdint>

#include "seq/edit/merge.h"
#include "seq/engine/record_session.h"

namespace kolm_test {

inline seq::edit::EditResult merge_take(seq::engine::Recorder& recorder, seq::song::Song& song, int slot,
                                        std::int32_t start, std::int32_t end, bool appending) {
    const auto take = recorder.hand_over_take(slot, start, end, appending);
    if (!take) return seq::edit::done();
    seq::edit::MergeRequest rq;
    rq.slot = take->slot;
    rq.start = take->start;
    rq.beats = take->beats;
    rq.source = take->cells;
    rq.appending = take->appending;
    return seq::edit::merge_take(song, rq);
}

}  // namespace kolm_test
