#pragma once
// Numeric constants of the description language: 16-bit, hexadecimal unless
// the last character says otherwise ("d" decimal, "b" binary, "h" hex), so
// "10" is sixteen and "10d" is ten. A leading "-" negates.

#include <optional>
#include <string_view>

namespace patchedit::lang {

// The value, or nullopt when the text does not convert or lies outside
// -32768..65535 (a value above 32767 is kept as its 16-bit pattern by callers).
std::optional<long> parse_number(std::string_view text);

}  // namespace patchedit::lang
