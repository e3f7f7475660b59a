#pragma once
// The keys a program waits for before its screen exists (kol's key wait after
// the information block of -i).
//
// While the KOLMKEYS script has keys they come from it, one per wait, through
// the scripted source the terminal session uses (directives run as they come
// up; those whose subsystem does not exist yet are skipped). Once the script
// is used up only a terminal types on, as in the session. With no script the
// wait reads standard input: one keystroke on a terminal, without echo, or one
// byte otherwise. The session opened afterwards continues the script after
// the items these waits ran (SessionOptions::script_start), so every key of
// the script is handed over exactly once.

#include <cstddef>
#include <memory>

#include "platform/env/environment.h"
#include "shared/screen/key_codes.h"

namespace platform::term {

class ScriptedKeySource;

class ConsoleKeys {
public:
    ConsoleKeys();
    ~ConsoleKeys();
    ConsoleKeys(const ConsoleKeys&) = delete;
    ConsoleKeys& operator=(const ConsoleKeys&) = delete;

    // Waits for one key: a script key's code, or the first byte of a
    // keystroke typed (the rest of the keystroke is dropped). NO_MORE_KEYS at
    // the end of input, and at once when the script cannot be read (the
    // session says why when it opens).
    // The environment's KOLMKEYS and KOLMTERM are taken at the first wait.
    shared::screen::KeyCode wait_key(const platform::env::Environment& env);

    // How many items of the script the waits have run.
    std::size_t script_position() const;

private:
    bool loaded_ = false;
    bool script_failed_ = false;
    std::unique_ptr<ScriptedKeySource> script_;
};

}  // namespace platform::term
