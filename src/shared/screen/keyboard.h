#pragma once
// The keyboard side of the library, in its two forms.
//
// The sequencer's form adds two hooks: the macro layer, through which every
// key read passes (it may replace a key, swallow it as NO_KEY or record it),
// and the wait hook, called once per turn while wait_key waits (the hand-over
// to the display context). The plain form (drain_keys, wait_key with a
// typeahead flag) uses neither hook for filtering; while a macro plays,
// read_key hands the layer NO_KEY and reads nothing from the source; its waits still call the
// wait hook, which plain programs set to their presenter's refresh.
//
// Waiting never spins: between turns the source sleeps up to the wait
// interval (until a key arrives), or without a hook until a key arrives.
//
// End of input: once the source has ended and no macro plays, wait_key and
// read_key return NO_MORE_KEYS at once; programs treat it as "leave" and
// prompts as Esc. After many such reads each one sleeps briefly, so a loop that
// ignores the code still does not burn a core.

#include <functional>

#include "shared/screen/key_source.h"

namespace shared::screen {

class Keyboard {
public:
    using MacroFilter = std::function<KeyCode(KeyCode raw)>;
    using MacroPending = std::function<bool()>;
    using WaitHook = std::function<void()>;
    // Milliseconds until a frame held back is due, or -1: a wait never
    // sleeps past it, so what was drawn shows without waiting a whole interval.
    using FrameDue = std::function<int()>;

    explicit Keyboard(KeySource& source) : source_(&source) {}

    KeySource& source() { return *source_; }
    void set_source(KeySource& source) { source_ = &source; }

    // The sequencer's macro layer (Part of kol only); empty functions turn it off.
    void set_macro_layer(MacroFilter filter, MacroPending pending);
    void set_wait_hook(WaitHook hook) { wait_hook_ = std::move(hook); }
    // While false, waits do not call the wait hook (no display to hand over to).
    void set_yield_allowed(bool allowed) { yield_allowed_ = allowed; }
    bool yield_allowed() const { return yield_allowed_; }
    void set_wait_interval_ms(int ms) { wait_interval_ms_ = ms; }
    void set_frame_due(FrameDue due) { frame_due_ = std::move(due); }

    // -- the sequencer's form
    bool key_available();
    KeyCode read_key();  // waits without yielding when no key is ready
    KeyCode poll_key();  // read_key when a key is available, else NO_KEY at once
    KeyCode wait_key();  // yields to the wait hook while waiting

    // A key straight from the source, bypassing the macro layer (the macro
    // layer's own question reads this way).
    KeyCode read_raw_key();

    // -- the plain form
    KeyCode drain_keys();
    KeyCode wait_key(bool keep_typeahead);

    // True once the source has ended and no macro plays: no key will come.
    bool input_ended();
    // Calls the wait hook once, if allowed (for prompts that poll).
    void yield_once();
    // Sleeps until a key is ready or one wait interval passed.
    void pause_for_key();

private:
    KeyCode end_of_input();

    KeySource* source_;
    MacroFilter macro_filter_;
    MacroPending macro_pending_;
    WaitHook wait_hook_;
    FrameDue frame_due_;
    bool yield_allowed_ = true;
    int wait_interval_ms_ = 16;
    unsigned long ended_reads_ = 0;
};

}  // namespace shared::screen
