#pragma once
// The explanation of a macro line (kolconf -m): the line as read, then a
// comment that spells out its keys, so the output is itself a settings file.

#include <string>
#include <string_view>

namespace tools::config {

// What -m prints for one examined line (ignored lines print nothing).
std::string explain_line(std::string_view line);

}  // namespace tools::config
