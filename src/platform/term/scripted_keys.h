#pragma once
// The scripted key source: hands the keys of a KOLMKEYS script to the
// program one per read, runs the script's directives as they come up, and
// then gives way to the source behind it (the terminal), or ends.
//
// The directives that need other subsystems reach them through hooks the
// program registers; a directive whose hook is missing is skipped:
//   idle hook   "is the program idle, with no pass running"; @idle, @snap and
//               @save hold until it says yes (no hook: always idle)
//   snap hook   dump the screen under NAME (@snap once idle, @shot at once)
//   save hook   write the song in memory under NAME
//   midi hook   bytes arriving on the MIDI input
// Directives run inside key_ready/wait_for_key, on the program's thread, at
// the moment the program looks for its next key.

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/term/key_script.h"
#include "shared/screen/key_source.h"

namespace platform::term {

class ScriptedKeySource : public shared::screen::KeySource {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds, monotonic

    // `after` takes over when the script ends; nullptr: no more keys then.
    ScriptedKeySource(std::vector<ScriptItem> items, shared::screen::KeySource* after);

    void set_idle_hook(std::function<bool()> hook) { idle_hook_ = std::move(hook); }
    void set_snap_hook(std::function<void(const std::string&)> hook) { snap_hook_ = std::move(hook); }
    void set_save_hook(std::function<void(const std::string&)> hook) { save_hook_ = std::move(hook); }
    void set_midi_hook(std::function<void(std::span<const std::uint8_t>)> hook) { midi_hook_ = std::move(hook); }
    void set_clock(Clock clock) { clock_ = std::move(clock); }

    bool script_done() const { return next_ >= items_.size(); }
    // How many items have been run or handed over.
    std::size_t position() const { return next_; }

    bool key_ready() override;
    shared::screen::KeyCode take_key() override;
    bool wait_for_key(int timeout_ms) override;
    bool ended() const override;
    void discard_typeahead() override;
    shared::screen::KeyCode take_waiting() override;

private:
    void run_directives();
    bool idle() const { return !idle_hook_ || idle_hook_(); }
    std::int64_t now() const;

    std::vector<ScriptItem> items_;
    std::size_t next_ = 0;
    std::int64_t wait_until_ = -1;
    shared::screen::KeySource* after_;
    std::function<bool()> idle_hook_;
    std::function<void(const std::string&)> snap_hook_;
    std::function<void(const std::string&)> save_hook_;
    std::function<void(std::span<const std::uint8_t>)> midi_hook_;
    Clock clock_;
};

}  // namespace platform::term
