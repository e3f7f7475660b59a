// The decisions of a pass before it starts, case by case: the mode, the
// rounded start, the record window, the count-down and the solo.
#include <gtest/gtest.h>

#include "seq/frame/pass_plan.h"

namespace seq::frame {
namespace {

using song::PASS_PLAY;
using song::PASS_RECORD;
using song::PASS_RECORD_APPEND;

// Checks the two steps of planning a pass on tables of plain values. plan_pass turns the key, the
// beat and the grid into a mode and a start beat; settle_pass then works on that plan with the
// mode the checks left, so it has to come second. After it the record window, the first beat with
// its count-down and the solo track are compared.
TEST(PassPlan, ModeAndStartFromTheKey) {
    struct Case {
        const char* what;
        // append counts only together with the record key: the Space row has it set and still
        // plays.
        bool record_key, append;
        std::int32_t beat;
        // The start is the beat rounded down to a multiple of this: 7 with step 4 gives 4, and -1
        // gives -4, where plain integer division would cut towards zero and give 0.
        int grid_step;
        int mode;
        std::int32_t start;
        bool from_top;
    } cases[] = {
        {"Space plays", false, true, 5, 1, PASS_PLAY, 5, false},
        {"Ctrl+R overwrites", true, false, 5, 1, PASS_RECORD, 5, false},
        {"Ctrl+R appends", true, true, 5, 1, PASS_RECORD_APPEND, 5, false},
        {"rounded down to a cell", false, false, 7, 4, PASS_PLAY, 4, false},
        {"inside the first cell: from the top", false, false, 3, 4, PASS_PLAY, 0, true},
        {"a count-down position rounds towards minus infinity", false, false, -1, 4, PASS_PLAY, -4, false},
    };
    for (const Case& c : cases) {
        PassRequest r;
        r.record_key = c.record_key;
        r.record_append = c.append;
        r.beat = c.beat;
        r.grid_step = c.grid_step;
        const PassPlan p = plan_pass(r);
        EXPECT_EQ(p.mode, c.mode) << c.what;
        EXPECT_EQ(p.start, c.start) << c.what;
        EXPECT_EQ(p.from_top, c.from_top) << c.what;
    }
}

TEST(PassPlan, WindowCountDownAndSoloOnceTheChecksHaveSpoken) {
    struct Case {
        const char* what;
        std::int32_t start;
        // This mode overrides the one asked for. In the last row recording was requested but
        // PASS_PLAY is left, so the solo stays and there is no count-down, though the window is
        // still 12 to 16.
        int checked_mode;
        bool punch_on;
        int punch_in, punch_out;
        int solo;
        // With punch on, the later of start and punch in wins: 8 and 12 give 12, 8 and 4 give 8.
        std::int16_t record_start, record_end;
        // Recording from 8 with a count-down of 2 begins at 6; playing from 0 with 4 begins at -4.
        std::int32_t first_beat;
        int solo_after;
    } cases[] = {
        {"recording from the start, no end", 8, PASS_RECORD, false, 0, 0, -1, 8, RECORD_NO_END, 6, -1},
        {"punch window after the start", 8, PASS_RECORD, true, 12, 16, -1, 12, 16, 6, -1},
        {"punch in before the start: from the start", 8, PASS_RECORD, true, 4, 16, -1, 8, 16, 6, -1},
        {"the recording track loses its solo", 8, PASS_RECORD_APPEND, false, 0, 0, 3, 8, RECORD_NO_END, 6, -1},
        {"another track keeps its solo", 8, PASS_RECORD, false, 0, 0, 5, 8, RECORD_NO_END, 6, 5},
        {"a play pass keeps the solo and has no count-down", 8, PASS_PLAY, false, 0, 0, 3, 8, RECORD_NO_END, 8, 3},
        {"a play pass from the top counts down", 0, PASS_PLAY, false, 0, 0, -1, 0, RECORD_NO_END, -4, -1},
        {"a record pass refused by its checks plays", 8, PASS_PLAY, true, 12, 16, 3, 12, 16, 8, 3},
    };
    for (const Case& c : cases) {
        PassRequest r;
        r.record_key = true;
        r.beat = c.start;
        r.punch_on = c.punch_on;
        r.punch_in = c.punch_in;
        r.punch_out = c.punch_out;
        r.record_countdown = 2;
        r.play_countdown = 4;
        r.record_track = 3;
        r.solo_track = c.solo;
        PassPlan p = plan_pass(r);
        settle_pass(p, r, c.checked_mode);
        EXPECT_EQ(p.mode, c.checked_mode) << c.what;
        EXPECT_EQ(p.record_start, c.record_start) << c.what;
        EXPECT_EQ(p.record_end, c.record_end) << c.what;
        EXPECT_EQ(p.first_beat, c.first_beat) << c.what;
        EXPECT_EQ(p.solo_track, c.solo_after) << c.what;
    }
}

}  // namespace
}  // namespace seq::frame
