// Both keyboard forms over a queue of keys: typeahead, the wait hook, the
// macro hook and the end of input.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "shared/screen/keyboard.h"

namespace shared::screen {
namespace {

// Keys "typed" so far; more arrive each time the program waits.
class QueueSource : public KeySource {
public:
    std::deque<KeyCode> ready;
    std::deque<KeyCode> arrive_on_wait;
    bool finished = false;
    int waits = 0;
    std::vector<int> wait_ms;  // each wait's limit, -1 for none

    bool key_ready() override { return !ready.empty(); }
    KeyCode take_key() override {
        if (ready.empty()) return ended() ? NO_MORE_KEYS : NO_KEY;
        KeyCode k = ready.front();
        ready.pop_front();
        return k;
    }
    bool wait_for_key(int ms) override {
        ++waits;
        wait_ms.push_back(ms);
        if (!arrive_on_wait.empty()) {
            ready.push_back(arrive_on_wait.front());
            arrive_on_wait.pop_front();
        }
        return key_ready();
    }
    bool ended() const override { return finished && ready.empty() && arrive_on_wait.empty(); }
};

TEST(PlainKeyboard, WaitKeyDiscardsTypeaheadUnlessKept) {
    QueueSource src;
    Keyboard kb(src);
    // 'a' and 'b' are dropped as typeahead, so the read has to wait, and that wait brings 'c'.
    // With true the oldest waiting key, 'a', is returned instead.
    src.ready = {'a', 'b'};
    src.arrive_on_wait = {'c'};
    EXPECT_EQ(kb.wait_key(false), 'c');
    src.ready = {'a', 'b'};
    EXPECT_EQ(kb.wait_key(true), 'a');
}

TEST(PlainKeyboard, DrainReturnsTheLastWaitingKey) {
    QueueSource src;
    Keyboard kb(src);
    EXPECT_EQ(kb.drain_keys(), NO_KEY);
    src.ready = {'a', key::F1, 'z'};
    EXPECT_EQ(kb.drain_keys(), 'z');
    EXPECT_FALSE(src.key_ready());
}

// A frame held back shortens the wait to when it is due, never lengthens
// it; with no display to hand over to the wait has no limit at all.
TEST(SequencerKeyboard, AWaitEndsWhenAHeldFrameIsDue) {
    QueueSource src;
    Keyboard kb(src);
    int due = -1;
    kb.set_wait_hook([] {});
    kb.set_wait_interval_ms(40);
    kb.set_frame_due([&] { return due; });
    for (int d : {-1, 5, 0, 40, 60}) {
        due = d;
        kb.pause_for_key();
    }
    kb.set_yield_allowed(false);
    due = 5;
    kb.pause_for_key();
    EXPECT_EQ(src.wait_ms, (std::vector<int>{40, 5, 0, 40, 40, -1}));
}

TEST(SequencerKeyboard, PollNeverWaits) {
    QueueSource src;
    Keyboard kb(src);
    // 'x' could come only through a wait, so NO_KEY and a count of 0 show that polling looks just
    // at what is ready.
    src.arrive_on_wait = {'x'};
    EXPECT_EQ(kb.poll_key(), NO_KEY);
    EXPECT_EQ(src.waits, 0);
}

TEST(SequencerKeyboard, WaitHandsOverOncePerTurnWhileAllowed) {
    QueueSource src;
    Keyboard kb(src);
    int yields = 0;
    kb.set_wait_hook([&] {
        ++yields;
        // The key appears on the third call of the hook, so the read has to end after exactly
        // three.
        if (yields == 3) src.ready.push_back('k');
    });
    EXPECT_EQ(kb.wait_key(), 'k');
    EXPECT_EQ(yields, 3);

    // With yielding off the hook stays at 3 calls, and 'm' has to come through the source's own
    // wait.
    kb.set_yield_allowed(false);
    src.arrive_on_wait = {'m'};
    EXPECT_EQ(kb.wait_key(), 'm');
    EXPECT_EQ(yields, 3);
}

TEST(SequencerKeyboard, MacroLayerFiltersAndSupplies) {
    QueueSource src;
    Keyboard kb(src);
    std::vector<KeyCode> macro = {'a', 'b', NO_KEY};
    // The playback position; at the macro's size no macro is playing.
    std::size_t at = macro.size();
    kb.set_macro_layer(
        [&](KeyCode raw) -> KeyCode {
            // During playback the raw key is not looked at; the next macro entry is the answer.
            if (at < macro.size()) return macro[at++];
            if (raw == key::MACRO1) {
                at = 0;
                return macro[at++];
            }
            if (raw == 11) return NO_KEY;  // swallowed
            return raw;
        },
        [&] { return at < macro.size(); });
    // MACRO1 turns into 'a', and the macro then supplies 'b' and NO_KEY while 11 and 'z' stay
    // queued. After that 11 is filtered to NO_KEY, and 'z' is read raw.
    src.ready = {key::MACRO1, 11, 'z'};
    EXPECT_EQ(kb.read_key(), 'a');
    EXPECT_TRUE(kb.key_available());
    EXPECT_EQ(kb.poll_key(), 'b');
    EXPECT_EQ(kb.wait_key(), NO_KEY);  // the end of the macro
    EXPECT_EQ(kb.wait_key(), NO_KEY);  // Ctrl+K swallowed
    EXPECT_EQ(kb.read_raw_key(), 'z');
}

TEST(EndOfInput, ReadsReturnNoMoreKeysAtOnce) {
    QueueSource src;
    src.finished = true;
    Keyboard kb(src);
    int yields = 0;
    kb.set_wait_hook([&] { ++yields; });
    EXPECT_EQ(kb.wait_key(), NO_MORE_KEYS);
    EXPECT_EQ(kb.wait_key(false), NO_MORE_KEYS);
    EXPECT_EQ(kb.read_key(), NO_MORE_KEYS);
    // Polling still says NO_KEY at the end of input; the end shows only in the other reads.
    EXPECT_EQ(kb.poll_key(), NO_KEY);
    EXPECT_EQ(src.waits, 0);
}

}  // namespace
}  // namespace shared::screen
