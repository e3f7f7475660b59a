/*
 * Turns characters and function key numbers into key codes, either by adding 256 to a keyboard
 * scan code or by counting up from the first code of a run.
 */
#include "shared/screen/key_codes.h"

#include <cctype>

namespace shared::screen {
namespace {

// Scan codes of the main block, indexed by ASCII; 0 where no key has it.
int scan_of(char c) {
    // Neighbouring keys have consecutive scan codes, so the place in the string is the offset: 'x'
    // has index 2 in the last row, 0x2B + 2 = 45, which makes Alt+X 301.
    static const char* const rows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const int first_scan[] = {0x10, 0x1E, 0x2B};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == c) return first_scan[r] + i;
    return 0;
}

}  // namespace

KeyCode alt_letter(char letter) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (c < 'a' || c > 'z') return 0;
    return extended_key(scan_of(c));
}

KeyCode alt_of_char(char ch) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Digits are handled here because scan_of holds none: '5' gives 376 + 4 = 380.
    if (c >= '1' && c <= '9') return key::MACRO1 + (c - '1');
    if (c == '0') return key::MACRO0;
    if (c == '-') return extended_key(0x82);
    if (c == '=') return extended_key(0x83);
    int scan = scan_of(c);
    return scan ? extended_key(scan) : NO_KEY;
}

KeyCode function_key(int n, Modifier mod) {
    if (n < 1 || n > 12) return NO_KEY;
    if (n <= 10) {
        switch (mod) {
        case Modifier::none: return key::F1 + n - 1;
        case Modifier::shift: return key::SHIFT_F1 + n - 1;
        case Modifier::ctrl: return key::CTRL_F1 + n - 1;
        case Modifier::alt: return key::ALT_F1 + n - 1;
        }
    }
    // F11 and F12 do not follow on from F10's codes, so they count from 11: Shift+F12 is 391 + 1 =
    // 392.
    switch (mod) {
    case Modifier::none: return key::F11 + n - 11;
    case Modifier::shift: return key::SHIFT_F11 + n - 11;
    case Modifier::ctrl: return key::CTRL_F11 + n - 11;
    case Modifier::alt: return key::ALT_F11 + n - 11;
    }
    return NO_KEY;
}

}  // namespace shared::screen
