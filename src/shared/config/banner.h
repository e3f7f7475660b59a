#pragma once
// The suite's banner line: the name and the version, as the programs print it
// after their help text and when they end.

namespace shared::config {

inline constexpr char BANNER[] = "KOLM 1.0\n";

}  // namespace shared::config
