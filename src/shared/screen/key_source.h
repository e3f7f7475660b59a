#pragma once
// Where key codes come from: a terminal decoder, a key script, a test's queue.
//
// The Keyboard calls these from the program's thread only. A source that can
// never deliver another key (a finished script with no terminal behind it)
// reports ended(), and from then on take_key gives NO_MORE_KEYS and waits
// return at once, so a program reading keys cannot hang.

#include "shared/screen/key_codes.h"

namespace shared::screen {

class KeySource {
public:
    virtual ~KeySource() = default;

    // True when take_key would give a key at once.
    virtual bool key_ready() = 0;
    // The next key; NO_KEY when none is ready, NO_MORE_KEYS once ended.
    virtual KeyCode take_key() = 0;
    // Sleeps until a key is ready, the timeout passes (negative: no timeout)
    // or the source ends; returns key_ready().
    virtual bool wait_for_key(int timeout_ms) = 0;
    // True once no key will ever arrive again.
    virtual bool ended() const = 0;

    // Forgets keys typed ahead. Keys of a script are not typeahead: a script
    // source keeps them.
    virtual void discard_typeahead() {
        while (key_ready()) take_key();
    }
    // Takes the keys waiting and returns the last, or NO_KEY. A script source
    // hands over one key per call.
    virtual KeyCode take_waiting() {
        KeyCode last = NO_KEY;
        while (key_ready()) last = take_key();
        return last;
    }
};

}  // namespace shared::screen
