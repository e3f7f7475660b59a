#pragma once
// Logical lines of a description file.
//
// A physical line starting with ";" is a comment and is skipped without
// ending the logical line; a "\" anywhere continues the logical line past the
// next newline (the "\" itself stays, as a token separator). CR before LF is
// dropped, a NUL byte reads as a space and a Ctrl+Z ends the text. Lines made only of separators are
// skipped. A line is numbered by the first physical line that holds its text.

#include <cstddef>
#include <string>
#include <string_view>

namespace patchedit::lang {

inline constexpr std::size_t LINE_MAX_CHARS = 8999;

struct LogicalLine {
    std::string text;
    int number = 0;
    bool too_long = false;  // more than LINE_MAX_CHARS characters: an error, never cut silently
};

class LineReader {
public:
    explicit LineReader(std::string_view data);
    // The next non-empty logical line; false at the end of the text.
    bool next(LogicalLine& line);

private:
    std::string_view data_;
    std::size_t pos_ = 0;
    int physical_ = 1;
    bool at_line_start_ = true;
};

inline bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\\'; }

}  // namespace patchedit::lang
