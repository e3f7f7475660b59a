#pragma once
// Key codes: one signed 16-bit number per key, as the PC's BIOS reported it.
//
//   character byte neither 0 nor E0h    the character (Enter 13, Ctrl+A 1, 'a' 97)
//   character byte 0 or E0h             256 + scan code (F1 315, Up 328, Alt+X 301)
//   the Backspace key (scan code 14)    512 + character (Backspace 520, Ctrl+Backspace 639)
//   NO_KEY (-1)                         no key is there
//   NO_MORE_KEYS (-2)                   input has ended for good (a finished key
//                                       script with no terminal behind it); every
//                                       read after that gives -2 at once
//
// Every decoder (terminal, scripted) produces these codes.

#include <cstdint>

namespace shared::screen {

using KeyCode = int;

inline constexpr KeyCode NO_KEY = -1;
inline constexpr KeyCode NO_MORE_KEYS = -2;

inline constexpr KeyCode EXTENDED = 256;
inline constexpr KeyCode BACKSPACE_BASE = 512;

constexpr KeyCode extended_key(int scan) { return EXTENDED + scan; }

namespace key {
inline constexpr KeyCode CTRL_ENTER = 10;
inline constexpr KeyCode ENTER = 13;
inline constexpr KeyCode ESC = 27;
inline constexpr KeyCode TAB = 9;
inline constexpr KeyCode CTRL_Y = 25;
inline constexpr KeyCode BACKTAB = 271;

inline constexpr KeyCode UP = 328;
inline constexpr KeyCode DOWN = 336;
inline constexpr KeyCode LEFT = 331;
inline constexpr KeyCode RIGHT = 333;
inline constexpr KeyCode CTRL_UP = 397;
inline constexpr KeyCode CTRL_DOWN = 401;
inline constexpr KeyCode CTRL_LEFT = 371;
inline constexpr KeyCode CTRL_RIGHT = 372;
inline constexpr KeyCode ALT_UP = 408;
inline constexpr KeyCode ALT_DOWN = 416;
inline constexpr KeyCode ALT_LEFT = 411;
inline constexpr KeyCode ALT_RIGHT = 413;

inline constexpr KeyCode PGUP = 329;
inline constexpr KeyCode PGDOWN = 337;
inline constexpr KeyCode CTRL_PGUP = 388;
inline constexpr KeyCode CTRL_PGDOWN = 374;
inline constexpr KeyCode ALT_PGUP = 409;
inline constexpr KeyCode ALT_PGDOWN = 417;
inline constexpr KeyCode HOME = 327;
inline constexpr KeyCode END = 335;
inline constexpr KeyCode CTRL_HOME = 375;
inline constexpr KeyCode CTRL_END = 373;
inline constexpr KeyCode ALT_HOME = 407;
inline constexpr KeyCode ALT_END = 415;
inline constexpr KeyCode INS = 338;
inline constexpr KeyCode DEL = 339;
inline constexpr KeyCode CTRL_INS = 402;
inline constexpr KeyCode CTRL_DEL = 403;
inline constexpr KeyCode ALT_INS = 418;
inline constexpr KeyCode ALT_DEL = 419;
inline constexpr KeyCode BACKSP = 520;
inline constexpr KeyCode CTRL_BACKSP = 639;

inline constexpr KeyCode F1 = 315;  // F1..F10 are 315..324
inline constexpr KeyCode F5 = 319;
inline constexpr KeyCode F6 = 320;
inline constexpr KeyCode F7 = 321;
inline constexpr KeyCode F8 = 322;
inline constexpr KeyCode F10 = 324;
inline constexpr KeyCode F11 = 389;
inline constexpr KeyCode F12 = 390;
inline constexpr KeyCode SHIFT_F1 = 340;  // ..349
inline constexpr KeyCode CTRL_F1 = 350;   // ..359
inline constexpr KeyCode ALT_F1 = 360;    // ..369
inline constexpr KeyCode SHIFT_F11 = 391;
inline constexpr KeyCode CTRL_F11 = 393;
inline constexpr KeyCode ALT_F11 = 395;

inline constexpr KeyCode MACRO1 = 376;  // Alt+1..Alt+9 are 376..384
inline constexpr KeyCode MACRO0 = 385;  // Alt+0
}  // namespace key

// Alt+letter: 256 + the letter key's scan code; 0 for a character that is no letter.
KeyCode alt_letter(char letter);

// The key an Alt combination with this ASCII character gives (letters, digits,
// the punctuation keys the BIOS reports), or NO_KEY.
KeyCode alt_of_char(char ch);

// Code of F1..F12 (n = 1..12), plain or with shift, ctrl or alt.
enum class Modifier { none, shift, ctrl, alt };
KeyCode function_key(int n, Modifier mod);

}  // namespace shared::screen
