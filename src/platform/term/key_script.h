#pragma once
// Key scripts (KOLMKEYS): the keys a test or a user types into a program.
//
// A script is text of tokens separated by blanks and line ends:
//   UP ^LEFT aX F10 MACRO1 ...  a key name of the settings file's macro lines
//   "text"                      each character typed (\" and \\ inside quotes)
//   13  639                     a decimal key code (-1, the end of a macro line, is
//                               skipped); a bare digit is a code: type "1" or [1]
//   y  ^Y  [;]                  one character, a Ctrl letter, a bracketed character
//   @wait MS                    pause MS milliseconds before the next key
//   @idle                       hold until the program waits for a key with no pass running
//   @snap NAME                  dump the screen as NAME.txt/NAME.attr (implies @idle)
//   @shot NAME                  the same at once, without waiting for idle (a pass running)
//   @save NAME                  write the song in memory as NAME.kol (implies @idle)
//   @midi HEX...                bytes arriving on the MIDI input: the hex words that
//                               follow on its line ("90 3C 64" or "903C64")
//   # ...                       a comment up to the end of the line
// NAME is a plain file name (letters, digits, '.', '_', '-'; no leading '.').

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/screen/key_codes.h"

namespace platform::term {

struct ScriptItem {
    enum class Kind { key, wait, idle, snap, shot, save, midi };
    Kind kind = Kind::key;
    shared::screen::KeyCode key = shared::screen::NO_KEY;
    int ms = 0;
    std::string name;
    std::vector<std::uint8_t> bytes;
    int line = 0;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Parses a whole script; on failure `error` names the line and the token.
bool parse_key_script(std::string_view text, std::vector<ScriptItem>& items, ScriptError& error);

}  // namespace platform::term
