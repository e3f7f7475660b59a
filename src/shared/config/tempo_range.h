#pragma once
// The tempos the suite plays and stores, in beats per minute.

namespace shared::config {

inline constexpr int TEMPO_MIN = 6;
inline constexpr int TEMPO_MAX = 239;

}  // namespace shared::config
