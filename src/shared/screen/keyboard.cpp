/*
 * Hands out keys from two suppliers, a KeySource and an optional macro layer, and decides how a
 * wait sleeps. The macro-aware calls ask macro_pending_ before the source, so a playing macro wins
 * over typed keys; drain_keys and the flagged wait_key go to the source alone. Waiting loops test
 * for a key first and for the end second, so keys still queued are delivered before NO_MORE_KEYS.
 */
#include "shared/screen/keyboard.h"

#include <chrono>
#include <thread>

namespace shared::screen {
namespace {

// Reads after the end of input that return at once before each starts to sleep.
constexpr unsigned long FREE_ENDED_READS = 1000;
constexpr auto ENDED_READ_SLEEP = std::chrono::milliseconds(10);

}  // namespace

void Keyboard::set_macro_layer(MacroFilter filter, MacroPending pending) {
    macro_filter_ = std::move(filter);
    macro_pending_ = std::move(pending);
}

KeyCode Keyboard::end_of_input() {
    // ended_reads_ is never reset, not even by set_source: read 1001 and those after it sleep 10
    // ms each.
    if (++ended_reads_ > FREE_ENDED_READS) std::this_thread::sleep_for(ENDED_READ_SLEEP);
    return NO_MORE_KEYS;
}

bool Keyboard::key_available() {
    if (macro_pending_ && macro_pending_()) return true;
    return source_->key_ready();
}

bool Keyboard::input_ended() {
    return source_->ended() && !(macro_pending_ && macro_pending_());
}

KeyCode Keyboard::read_raw_key() {
    while (!source_->key_ready()) {
        if (source_->ended()) return end_of_input();
        source_->wait_for_key(-1);
    }
    return source_->take_key();
}

KeyCode Keyboard::read_key() {
    // A playing macro supplies the key; the layer ignores the raw one then.
    if (macro_pending_ && macro_pending_() && macro_filter_) return macro_filter_(NO_KEY);
    KeyCode raw = read_raw_key();
    // The end code skips the filter, so the macro layer can neither swallow nor record it.
    if (raw == NO_MORE_KEYS || !macro_filter_) return raw;
    return macro_filter_(raw);
}

KeyCode Keyboard::poll_key() { return key_available() ? read_key() : NO_KEY; }

void Keyboard::yield_once() {
    if (wait_hook_ && yield_allowed_) wait_hook_();
}

void Keyboard::pause_for_key() {
    if (!wait_hook_ || !yield_allowed_) {
        source_->wait_for_key(-1);
        return;
    }
    int ms = wait_interval_ms_;
    if (frame_due_) {
        const int due = frame_due_();
        // With a 16 ms interval, a frame due in 5 ms cuts the sleep to 5; one due in 40 leaves 16.
        if (due >= 0 && due < ms) ms = due;
    }
    source_->wait_for_key(ms);
}

KeyCode Keyboard::wait_key() {
    while (!key_available()) {
        if (source_->ended()) return end_of_input();
        yield_once();
        // The hook may have changed what macro_pending_ reports, which the source's sleep would
        // not notice.
        if (key_available()) break;
        pause_for_key();
    }
    return read_key();
}

KeyCode Keyboard::drain_keys() { return source_->take_waiting(); }

KeyCode Keyboard::wait_key(bool keep_typeahead) {
    if (!keep_typeahead) source_->discard_typeahead();
    while (!source_->key_ready()) {
        if (source_->ended()) return end_of_input();
        yield_once();
        if (source_->key_ready()) break;
        pause_for_key();
    }
    return source_->take_key();
}

}  // namespace shared::screen
