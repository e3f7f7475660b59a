#pragma once
// The key script a program is given: the file KOLMKEYS names, read and parsed
// once wherever keys are first wanted (the terminal session, or a key wait
// before the screen exists).

#include <string>
#include <vector>

#include "platform/term/key_script.h"

namespace platform::term {

// The script named by KOLMKEYS (`keys`), its path made absolute in `path`. An
// unset or empty KOLMKEYS gives true with `path` empty and no items. False, with a
// message naming the file (and the line of a parse error), when the file
// cannot be read or parsed.
bool load_environment_script(const std::string& keys, std::string& path, std::vector<ScriptItem>& items, std::string& error);

}  // namespace platform::term
