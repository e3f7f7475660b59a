#pragma once
// Keys and constants of the main loop and the pass (main_loop.cpp, pass.cpp).

#include <cstdint>

#include "shared/screen/key_codes.h"

namespace seq::frame {

inline constexpr shared::screen::KeyCode KEY_SPACE = 32;
inline constexpr shared::screen::KeyCode KEY_CTRL_R = 18;
inline constexpr shared::screen::KeyCode KEY_CTRL_S = 19;
inline constexpr shared::screen::KeyCode KEY_ALT_X = 301;

inline constexpr char EXIT_QUESTION[] = "Do you really want to exit now ?";
// The same question when the song changed since it was loaded or saved.
inline constexpr char CHANGED_EXIT_QUESTION[] = "Song changed and not saved... Do you really want to exit now ?";
inline constexpr char RECORD_PROMPT[] = "Press SPACE to record ";
inline constexpr char RECORD_APPENDING[] = "(appending mode)";
inline constexpr char RECORD_OVERWRITING[] = "(overwriting mode)";
inline constexpr char KEEP_TAKE_PROMPT[] = "Keep recorded track ? (type space for yes)";
inline constexpr char BUFFER_FULL[] = "Recording buffer full !!!";

// 0.6 s before an automatic start.
inline constexpr std::uint32_t AUTOSTART_WAIT = 60000;
// The engine has made its first tick once the tick has wrapped below this.
inline constexpr int ENGINE_STARTED_TICK = 181;

}  // namespace seq::frame
