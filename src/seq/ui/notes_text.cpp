/*
 * Edits a text addressed by line and column, and converts dates between their text and number
 * forms. No line index is kept: text_line scans for line feeds from the start on each call, so an
 * offset it returned is stale once the text before it changes. insert_text and delete_text both
 * find their place through it.
 */
#include "seq/ui/notes_text.h"

#include <algorithm>
#include <cstdio>

namespace seq::ui {

int text_line_count(std::string_view text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TextLine text_line(std::string_view text, int line) {
    TextLine l;
    if (line < 0) return l;
    std::size_t pos = 0;
    for (int i = 0; i < line; ++i) {
        const std::size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) {
            l.start = text.size();
            return l;
        }
        pos = lf + 1;
    }
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    l.start = pos;
    l.length = end - pos;
    l.exists = true;
    return l;
}

bool insert_text(std::string& text, int line, int column, std::string_view chars, std::size_t limit,
                 bool& lines_added) {
    lines_added = false;
    if (line < 0 || column < 0) return false;
    // Works on a copy, so a refusal at the limit leaves the caller's text as it was.
    std::string out = text;
    const int count = text_line_count(out);
    if (line >= count) {
        out.append(static_cast<std::size_t>(line - count + 1), '\n');
        lines_added = true;
    }
    TextLine l = text_line(out, line);
    if (static_cast<std::size_t>(column) > l.length) {
        out.insert(l.start + l.length, static_cast<std::size_t>(column) - l.length, ' ');
        l.length = static_cast<std::size_t>(column);
    }
    out.insert(l.start + static_cast<std::size_t>(column), chars);
    if (chars.find('\n') != std::string_view::npos) lines_added = true;
    // Every line the insertion touched is cut at 78 characters.
    const int last = line + static_cast<int>(std::count(chars.begin(), chars.end(), '\n'));
    // Goes upwards, so a cut does not move the lines still to be checked.
    for (int i = last; i >= line; --i) {
        const TextLine t = text_line(out, i);
        if (t.length > static_cast<std::size_t>(NOTES_LINE_MAX))
            out.erase(t.start + NOTES_LINE_MAX, t.length - NOTES_LINE_MAX);
    }
    // The limit is checked after padding and cutting, so characters lost in the cut do not count.
    if (out.size() > limit) return false;
    text = std::move(out);
    return true;
}

int delete_text(std::string& text, int line, int column, int n) {
    const TextLine l = text_line(text, line);
    if (!l.exists || column < 0 || static_cast<std::size_t>(column) > l.length) return -1;
    const std::size_t at = l.start + static_cast<std::size_t>(column);
    if (at >= text.size() || n <= 0) return -1;
    std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(n), text.size() - at);
    const std::size_t lf = text.find('\n', at);
    // The line feed itself is included: deleting 5 characters at column 1 of "ab\ncd" removes
    // "b\n" and leaves "acd".
    if (lf != std::string::npos) len = std::min(len, lf - at + 1);
    // Read before the erase, and as unsigned so that no character can be mistaken for the -1 of a
    // failure.
    const int last = static_cast<unsigned char>(text[at + len - 1]);
    text.erase(at, len);
    return last;
}

std::string format_date_time(const DateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    return buf;
}

bool parse_date_time(std::string_view text, DateTime& t) {
    DateTime r;
    char sep = 0;
    int used = 0;
    // sscanf needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &r.year, &r.month, &r.day, &sep, &r.hour, &r.minute,
                    &r.second, &used) != 7)
        return false;
    // %c accepts any separator and sscanf ignores trailing text, so both are checked here; t is
    // written only once all tests pass.
    if (static_cast<std::size_t>(used) != s.size() || (sep != ' ' && sep != 'T')) return false;
    if (r.month < 1 || r.month > 12 || r.day < 1 || r.day > 31 || r.hour > 23 || r.minute > 59 || r.second > 59 ||
        r.hour < 0 || r.minute < 0 || r.second < 0 || r.year < 0)
        return false;
    t = r;
    return true;
}

}  // namespace seq::ui
