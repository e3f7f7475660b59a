#pragma once
// A program's screen and keyboard on Linux, chosen by the environment's values
// (platform/env/environment.h):
//
//   KOLMTERM=none   headless even on a terminal: nothing is shown, no key is
//                   read from the terminal
//   KOLMTERM=bright attribute bit 7 as a bright background instead of blink
//   KOLMKEYS=FILE   a key script typed first (key_script.h); the terminal's
//                   keys follow it, or, with no terminal, input ends
//   KOLMSCREEN=DIR  screen dumps: one pair per @snap, and "exit" when the
//                   session closes (with exit.bells when a bell rang)
//   KOLMESC=MS      the Esc timeout (default 25 ms): an Esc followed by a key
//                   within it is Alt+key
//
// Full-screen programs (kol, kolpe, kolfm, kolhelp) pass their Screen; console
// tools (keyshow) pass none and only get raw keyboard input.
//
// The keyboard's wait hook is set to present(), so a plain program's screen
// follows while it waits; the sequencer replaces it with its hand-over to the
// display context, whose pass calls present().

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/env/environment.h"
#include "platform/term/presenter.h"
#include "shared/screen/keyboard.h"
#include "shared/screen/screen.h"

namespace platform::term {

class ScriptedKeySource;
class TerminalKeySource;

struct SessionOptions {
    bool bright_backgrounds = false;
    int rows = shared::screen::ROWS;  // the manual viewer shows 25
    // Items of the key script already run by key waits before the session
    // (ConsoleKeys::script_position); the session goes on after them.
    std::size_t script_start = 0;
};

class TermSession {
public:
    // nullptr and a message in `error` when the key script cannot be read or
    // parsed, or the terminal cannot be started.
    static std::unique_ptr<TermSession> open(shared::screen::Screen* screen, const platform::env::Environment& env,
                                             const SessionOptions& options, std::string& error);
    ~TermSession();
    TermSession(const TermSession&) = delete;
    TermSession& operator=(const TermSession&) = delete;

    shared::screen::Keyboard& keyboard() { return *keyboard_; }
    bool headless() const { return !terminal_presenter_; }
    const std::string& dump_directory() const { return dump_dir_; }
    // What the session could not do as the environment asked, for the
    // program to show once the terminal is back: values of KOLMTERM and
    // KOLMESC that were not usable, with what was done instead ("KOLMESC=x:
    // ..., 25 used"), and screen dumps that could not be written.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // Shows the screen (frame-limited unless forced).
    void present(bool force = false);
    // The terminal bell at the next frame; safe from any thread (presenter.h).
    void request_bell() { presenter_->request_bell(); }
    unsigned long bells() const { return presenter_->bells(); }

    // Automation hooks of the key script; without a script they are never called.
    void set_idle_hook(std::function<bool()> hook);
    // Called with the full path NAME.kol beside the dumps.
    void set_save_hook(std::function<void(const std::string& path)> hook);
    void set_midi_hook(std::function<void(std::span<const std::uint8_t>)> hook);
    // Runs before a @snap dump so the screen is current (kol: one display pass).
    void set_before_snap_hook(std::function<void()> hook) { before_snap_ = std::move(hook); }

    // Writes a dump NAME into the dump directory (nothing without one);
    // returns 0 or the errno of the failed write.
    int snap(const std::string& name);

    // The "exit" dump, then the terminal restored. Idempotent; the destructor calls it.
    void close();

private:
    TermSession() = default;
    int write_dump(const std::string& name);

    shared::screen::Screen* screen_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    Presenter* terminal_presenter_ = nullptr;
    std::unique_ptr<TerminalKeySource> terminal_keys_;
    std::unique_ptr<ScriptedKeySource> script_keys_;
    std::unique_ptr<shared::screen::KeySource> no_keys_;
    std::unique_ptr<shared::screen::Keyboard> keyboard_;
    std::string dump_dir_;
    std::vector<std::string> warnings_;
    std::function<void()> before_snap_;
    bool raw_input_ = false;
    bool closed_ = false;
};

}  // namespace platform::term
