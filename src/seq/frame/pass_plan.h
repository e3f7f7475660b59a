#pragma once
// What a pass is to do, decided before it starts. Pure, so each decision is
// tested by a table of cases; Machine::start_pass carries the plan out.
//
//   plan_pass    the mode the key asks for and the start, rounded down to a
//                Global-view cell; from beat 0 the initial settings go out
//   settle_pass  once the recording checks have left the mode: the record
//                window, the engine's first beat (count-down included) and
//                the solo a recording track loses

#include <cstdint>

#include "seq/frame/pass_state.h"
#include "seq/song/song_state.h"

namespace seq::frame {

struct PassRequest {
    bool record_key = false;     // Ctrl+R, else Space
    bool record_append = false;  // the record mode: appending, else overwriting
    std::int32_t beat = 0;       // where the transport stands
    int grid_step = 1;           // a Global-view cell, in beats
    bool punch_on = false;
    int punch_in = 0;
    int punch_out = 0;
    int record_countdown = 0;  // beats before a recording pass
    int play_countdown = 0;    // beats before a play pass from the top
    int record_track = 0;      // the current track
    int solo_track = -1;
};

struct PassPlan {
    int mode = song::PASS_PLAY;  // asked by the key; after settle_pass, what runs
    std::int32_t start = 0;
    bool from_top = false;
    std::int16_t record_start = 0;
    std::int16_t record_end = RECORD_NO_END;
    std::int32_t first_beat = 0;
    int solo_track = -1;

    bool recording() const { return mode >= song::PASS_RECORD; }
};

PassPlan plan_pass(const PassRequest& r);
// `mode`: what the checks left (a pass that cannot record plays).
void settle_pass(PassPlan& plan, const PassRequest& r, int mode);

}  // namespace seq::frame
