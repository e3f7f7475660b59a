/*
 * Feeds script keys to the program and runs the directives between them. key_ready does the
 * central work: it runs directives up to the next key or one that must hold, then answers from the
 * script, or from after_ once the script is done. take_key and wait_for_key build on it. next_ and
 * wait_until_ carry the progress between calls, so a held directive resumes where it stood.
 */
#include "platform/term/scripted_keys.h"

#include <algorithm>
#include <thread>

namespace platform::term {

using shared::screen::KeyCode;
using shared::screen::NO_KEY;
using shared::screen::NO_MORE_KEYS;

namespace {
// How long a wait sleeps while a directive holds for the program to go idle.
constexpr int IDLE_POLL_MS = 5;
}  // namespace

ScriptedKeySource::ScriptedKeySource(std::vector<ScriptItem> items, shared::screen::KeySource* after)
    : items_(std::move(items)), after_(after) {}

std::int64_t ScriptedKeySource::now() const {
    if (clock_) return clock_();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ScriptedKeySource::run_directives() {
    while (!script_done()) {
        const ScriptItem& item = items_[next_];
        switch (item.kind) {
        case ScriptItem::Kind::key: return;
        case ScriptItem::Kind::wait:
            // The time runs from the moment the wait is first reached; -1 means it has not
            // started, so later calls do not restart it.
            if (wait_until_ < 0) wait_until_ = now() + item.ms;
            if (now() < wait_until_) return;
            wait_until_ = -1;
            break;
        case ScriptItem::Kind::idle:
            if (!idle()) return;
            break;
        case ScriptItem::Kind::snap:
            if (!idle()) return;
            if (snap_hook_) snap_hook_(item.name);
            break;
        case ScriptItem::Kind::shot:
            if (snap_hook_) snap_hook_(item.name);
            break;
        case ScriptItem::Kind::save:
            if (!idle()) return;
            if (save_hook_) save_hook_(item.name);
            break;
        case ScriptItem::Kind::midi:
            if (midi_hook_) midi_hook_(item.bytes);
            break;
        }
        ++next_;
    }
}

bool ScriptedKeySource::key_ready() {
    run_directives();
    if (!script_done()) return items_[next_].kind == ScriptItem::Kind::key;
    return after_ && after_->key_ready();
}

KeyCode ScriptedKeySource::take_key() {
    // NO_MORE_KEYS is final; NO_KEY means only that nothing is ready now.
    if (!key_ready()) return script_done() && !after_ ? NO_MORE_KEYS : NO_KEY;
    if (!script_done()) return items_[next_++].key;
    return after_->take_key();
}

bool ScriptedKeySource::wait_for_key(int timeout_ms) {
    const std::int64_t start = now();
    for (;;) {
        if (key_ready()) return true;
        if (script_done()) {
            if (!after_) return false;
            // Time already spent on the script counts: with a timeout of 100 ms and 30 used,
            // after_ gets 70. A negative timeout is passed on as -1.
            std::int64_t left = timeout_ms < 0 ? -1 : std::max<std::int64_t>(0, start + timeout_ms - now());
            return after_->wait_for_key(static_cast<int>(left));
        }
        std::int64_t t = now();
        if (timeout_ms >= 0 && t - start >= timeout_ms) return false;
        std::int64_t sleep = IDLE_POLL_MS;
        // A started wait is slept in one stretch, cut to what the timeout leaves: 200 ms to go
        // under a 50 ms timeout sleeps 50.
        if (items_[next_].kind == ScriptItem::Kind::wait && wait_until_ >= 0) sleep = wait_until_ - t;
        if (timeout_ms >= 0) sleep = std::min(sleep, start + timeout_ms - t);
        // A held @idle returns to the program so it can yield and finish its pass.
        if (items_[next_].kind != ScriptItem::Kind::wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max<std::int64_t>(sleep, 0)));
            return key_ready();
        }
        if (sleep > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
    }
}

bool ScriptedKeySource::ended() const {
    return script_done() && (!after_ || after_->ended());
}

void ScriptedKeySource::discard_typeahead() {
    // Script keys are not typeahead: while any item is left, nothing is discarded.
    if (script_done() && after_) after_->discard_typeahead();
}

KeyCode ScriptedKeySource::take_waiting() {
    if (!script_done() || !after_) return key_ready() ? take_key() : NO_KEY;
    return after_->take_waiting();
}

}  // namespace platform::term
