#pragma once
// The suite's name and version, and the banner line the programs print after
// their help text and when they end.

namespace shared::config {

inline constexpr char SUITE_NAME[] = "KOLM";
inline constexpr char SUITE_VERSION[] = "1.0";
inline constexpr char BANNER[] = "KOLM 1.0\n";

}  // namespace shared::config
