#pragma once
// Screen dumps: the surface as text for tests and for the KOLMSCREEN directory.
//
//   NAME.txt   50 lines of 80 characters, UTF-8 (CP437 glyphs as Unicode)
//   NAME.attr  50 lines of 80 attributes, two upper-case hex digits each
//   NAME.bells the number of terminal bells rung, in decimal, one line (the
//              exit dump only, and only when there was one)

#include <string>

#include "shared/screen/surface.h"

namespace platform::term {

std::string dump_text(const shared::screen::Surface& surface);
std::string dump_attributes(const shared::screen::Surface& surface);

// One row as UTF-8 (80 characters).
std::string row_text(const shared::screen::Surface& surface, int row);

// Writes NAME.txt and NAME.attr into dir; returns 0 or an errno value.
int write_screen_dump(const shared::screen::Surface& surface, const std::string& dir, const std::string& name);

// Writes NAME.bells into dir; returns 0 or an errno value.
int write_bell_count(unsigned long bells, const std::string& dir, const std::string& name);

}  // namespace platform::term
