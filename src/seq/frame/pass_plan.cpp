/*
 * Turns a transport key press into a pass plan in two calls: plan_pass fills mode, start and solo,
 * then settle_pass replaces the mode and derives the record window from that start.
 */
#include "seq/frame/pass_plan.h"

#include <algorithm>

#include "seq/engine/realtime.h"
#include "seq/ui/navigation.h"

namespace seq::frame {

PassPlan plan_pass(const PassRequest& r) {
    PassPlan p;
    p.mode = r.record_key ? song::PASS_RECORD + (r.record_append ? 1 : 0) : song::PASS_PLAY;
    p.start = ui::round_down(r.beat, r.grid_step);
    p.from_top = p.start == 0;
    p.solo_track = r.solo_track;
    return p;
}

void settle_pass(PassPlan& p, const PassRequest& r, int mode) {
    // Set first, because recording() below reads it.
    p.mode = mode;
    if (r.punch_on) {
        // Punch-in at 4 with a start at 8 opens the window at 8.
        p.record_start = static_cast<std::int16_t>(std::max(r.punch_in, static_cast<int>(p.start)));
        p.record_end = static_cast<std::int16_t>(r.punch_out);
    } else {
        p.record_start = static_cast<std::int16_t>(p.start);
        p.record_end = RECORD_NO_END;
    }
    p.first_beat = engine::countdown_start_beat(p.start, p.recording(), r.record_countdown, r.play_countdown);
    if (p.recording() && r.solo_track == r.record_track) p.solo_track = -1;
}

}  // namespace seq::frame
