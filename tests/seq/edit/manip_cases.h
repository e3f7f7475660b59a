#pragma once
// A table of manipulations: each case writes a track, runs one manipulation
// over a block of it with a generator seeded 5, and expects its message and
// the track after, which must still be sound.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "seq/edit/manip.h"
#include "seq/edit/random.h"
#include "support/track_text.h"

namespace seq::edit::testing {

struct ManipCase {
    const char* name;
    const char* before;
    ManipBlock block;
    std::function<EditResult(song::Song&, const ManipBlock&, Random&)> run;
    Info message;
    const char* after;
};

class ManipTest : public EditTest {
protected:
    void run_cases(int slot, std::initializer_list<ManipCase> cases) {
        for (const ManipCase& c : cases) {
            SCOPED_TRACE(c.name);
            set_track(song, slot, c.before);
            Random random(5);
            const EditResult r = c.run(song, c.block, random);
            EXPECT_TRUE(r.ok());
            EXPECT_EQ(r.info, c.message);
            EXPECT_EQ(text(slot), c.after);
            expect_sound(slot);
        }
    }
};

}  // namespace seq::edit::testing
