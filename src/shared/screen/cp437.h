#pragma once
// Code page 437 to Unicode, for presenters and screen dumps.
//
// The table maps all 256 codes to the glyph the PC's character ROM shows,
// including the control range (0x01 is a smiley, 0x1A an arrow), because the
// suite writes those codes as pictures, never as controls. 0x00 shows blank.

#include <cstdint>
#include <string>

namespace shared::screen {

char32_t cp437_to_unicode(std::uint8_t code);

// The CP437 code showing `cp`, or -1 when code page 437 has no such glyph.
int unicode_to_cp437(char32_t cp);

// Appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);

}  // namespace shared::screen
