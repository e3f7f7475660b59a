#pragma once
// The small text pieces both song writers build their output from.

#include <string>
#include <string_view>
#include <vector>

#include "seq/song/track_header.h"

namespace tools::dump {

// The lines of an LF-separated text, without their LFs.
std::vector<std::string_view> lines_of(std::string_view text);

// JSON string: control characters escaped, bytes above 127 taken as Latin-1
// so that any byte a file holds gives valid, stable output.
void json_string(std::string& out, std::string_view s);
// "KEY":VALUE, and a comma after it unless `comma` is false.
void json_number(std::string& out, const char* key, long value, bool comma = true);

// Cells are most of the output of a large file: numbers are formatted by
// hand rather than through printf.
void append_number(std::string& out, long v);
// printf into the output text, for the few lines that are not cells.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A track's name as stored (up to its NUL).
std::string track_name(const seq::song::TrackHeader& h);

}  // namespace tools::dump
