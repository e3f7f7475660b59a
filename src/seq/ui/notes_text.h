#pragma once
// Editing a text by line and column: the notes editor's operations on the
// text of the notes slot (lines separated by line feeds, at most 78
// characters a line).

#include <cstddef>
#include <string>
#include <string_view>

namespace seq::ui {

inline constexpr int NOTES_LINE_MAX = 78;

struct TextLine {
    std::size_t start = 0;   // offset of the line's first character
    std::size_t length = 0;  // without its line feed
    bool exists = false;
};

// 1 + the number of line feeds (1 for an empty text).
int text_line_count(std::string_view text);
TextLine text_line(std::string_view text, int line);

// Inserts `chars` at (line, column): missing lines are added, a short line is
// padded with blanks up to the column, and a line that grows past 78
// characters is cut at 78 (what lay beyond is lost). False, text unchanged,
// when the result would be longer than `limit`. `lines_added` tells whether
// the text got more lines.
bool insert_text(std::string& text, int line, int column, std::string_view chars, std::size_t limit,
                 bool& lines_added);

// Deletes up to n characters at (line, column), stopping after the first line
// feed (which joins the next line). Returns the last character deleted, or -1
// when the line or the column does not exist.
int delete_text(std::string& text, int line, int column, int n);

// The date and time as the notes show it: "DD/MM/YYYY HH:MM:SS".
struct DateTime {
    int day = 1, month = 1, year = 1970, hour = 0, minute = 0, second = 0;
};
std::string format_date_time(const DateTime& t);
// "YYYY-MM-DD HH:MM:SS" (or with a T between date and time); false when the
// text is no such date.
bool parse_date_time(std::string_view text, DateTime& t);

}  // namespace seq::ui
