#pragma once
// The key names of the settings file's macro lines (UP, ^LEFT, aF3, MACRO1,
// aX, ...), shared by the configurator's explanation mode and key scripts.

#include <span>
#include <string_view>

#include "shared/screen/key_codes.h"

namespace shared::screen {

struct KeyName {
    std::string_view name;
    KeyCode code;
};

// The 99 names in the configurator's order.
std::span<const KeyName> key_names();

// The code of a name (exact, case-sensitive), or NO_KEY.
KeyCode key_code_of(std::string_view name);

// The first name of a code, or an empty view.
std::string_view key_name_of(KeyCode code);

}  // namespace shared::screen
