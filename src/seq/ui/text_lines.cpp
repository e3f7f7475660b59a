/*
 * Draws text on rows 6..44 of the view area and fits strings to cells. Two paths share one row
 * writer, which fills all 78 columns so that a shorter line wipes the longer one it replaces:
 * show_text_lines and show_text_row keep the colours already in the cells, while show_slot_text
 * and show_slot_line write A_GEN. Both block functions go on to row 44 after the text ends, so
 * nothing of an earlier page stays. Widths count bytes, one per cell, so UTF-8 names go through
 * cp437_text first.
 */
#include "seq/ui/text_lines.h"

#include "seq/ui/message.h"
#include "shared/screen/cp437.h"
#include "shared/screen/glyphs.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// One row of text in columns 1..78, in `attr` when given, else keeping the
// cells' colours.
void put_text_row(Screen& s, std::string_view line, int row, bool pictures, const std::uint8_t* attr) {
    constexpr int width = TEXT_LAST_COLUMN - TEXT_FIRST_COLUMN + 1;  // 78
    const bool cut = static_cast<int>(line.size()) > width;
    for (int k = 0; k < width; ++k) {
        std::uint8_t ch = ' ';
        // At exactly 78 characters nothing is cut; at 79 the arrow takes the place of the 78th.
        // The cast in the test below keeps characters from 128 up from counting as negative, and
        // so as below 32, where char is signed.
        if (cut && k == width - 1)
            ch = glyph::RIGHT_ARROW;
        else if (k < static_cast<int>(line.size()) &&
                 (pictures || static_cast<std::uint8_t>(line[static_cast<std::size_t>(k)]) >= 32))
            ch = static_cast<std::uint8_t>(line[static_cast<std::size_t>(k)]);
        if (attr)
            s.put_cell_at(ch, *attr, TEXT_FIRST_COLUMN + k, row);
        else
            s.put_char_at(ch, TEXT_FIRST_COLUMN + k, row);
    }
}

// A line of the notes or the help text, in A_GEN.
void draw_line(UiContext& c, std::string_view line, int row) {
    const std::uint8_t attr = c.config.A_GEN();
    put_text_row(c.screen, line, row, false, &attr);
}

}  // namespace

void show_text_row(UiContext& c, std::string_view line, int row, bool pictures) {
    put_text_row(c.screen, line, row, pictures, nullptr);
}

void show_text_lines(UiContext& c, std::string_view text, int first_line, bool end_rule) {
    // Text that runs out while skipping leaves nothing to show, and the rule then lands on row 6.
    for (int i = 0; i < first_line && !text.empty(); ++i) {
        const std::size_t lf = text.find('\n');
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    }
    int row = TEXT_FIRST_ROW;
    while (row <= TEXT_LAST_ROW && !text.empty()) {
        const std::size_t lf = text.find('\n');
        show_text_row(c, text.substr(0, lf), row++);
        // A final line feed leaves the rest empty and gets no row of its own, unlike in
        // show_slot_text.
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    }
    if (row <= TEXT_LAST_ROW && end_rule) {
        c.screen.repeat_char_at(glyph::LIGHT_HORIZONTAL, TEXT_LAST_COLUMN, TEXT_FIRST_COLUMN, row);
        ++row;
    }
    for (; row <= TEXT_LAST_ROW; ++row) c.screen.repeat_char_at(' ', TEXT_LAST_COLUMN, TEXT_FIRST_COLUMN, row);
}

std::string cp437_text(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        char32_t cp = len == 4 ? b & 0x07 : len == 3 ? b & 0x0F : b & 0x1F;
        // A stray continuation byte (length 1) and a sequence cut off by the end of the string are
        // both invalid; the length test also keeps the loop from reading past the end. Example: C3
        // A9 gives 3 << 6 | 0x29 = 0xE9.
        bool valid = len > 1 && i + static_cast<std::size_t>(len) <= utf8.size();
        for (int k = 1; valid && k < len; ++k) {
            const auto cont = static_cast<std::uint8_t>(utf8[i + static_cast<std::size_t>(k)]);
            if ((cont & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (cont & 0x3F);
        }
        const int code = valid ? unicode_to_cp437(cp) : -1;
        // An invalid byte gives one '?' and a step of one byte, so decoding picks up again at the
        // next byte; a valid character without a code gives one '?' for its whole sequence.
        out += code >= 0x80 ? static_cast<char>(code) : '?';
        i += valid ? static_cast<std::size_t>(len) : 1;
    }
    return out;
}

std::string clipped(std::string_view s, int width) {
    if (width <= 0) return {};
    if (static_cast<int>(s.size()) <= width) return std::string(s);
    // With width 1 only the arrow is left.
    return std::string(s.substr(0, static_cast<std::size_t>(width - 1))) + static_cast<char>(glyph::RIGHT_ARROW);
}

void show_slot_text(UiContext& c, std::string_view text, int first_line, bool end_rule) {
    const TextLine first = text_line(text, first_line);
    // One past size() means no line at all, while size() itself is still the empty line after a
    // final line feed, which the loop shows.
    std::size_t pos = first.exists ? first.start : text.size() + 1;
    int row = TEXT_FIRST_ROW;
    for (; row < TEXT_FIRST_ROW + TEXT_ROWS && pos <= text.size(); ++row) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        draw_line(c, text.substr(pos, end - pos), row);
        pos = end + 1;
    }
    if (row < TEXT_FIRST_ROW + TEXT_ROWS && end_rule) {
        c.screen.set_current_attr(c.config.A_GEN());
        c.screen.write_repeat_at(glyph::LIGHT_HORIZONTAL, TEXT_LAST_COLUMN - TEXT_FIRST_COLUMN + 1, TEXT_FIRST_COLUMN, row++);
    }
    for (; row < TEXT_FIRST_ROW + TEXT_ROWS; ++row) draw_line(c, {}, row);
}

TextLine show_slot_line(UiContext& c, std::string_view text, int line, int top) {
    const TextLine l = text_line(text, line);
    const int row = line - top + TEXT_FIRST_ROW;
    if (l.exists && row >= TEXT_FIRST_ROW && row < TEXT_FIRST_ROW + TEXT_ROWS)
        draw_line(c, text.substr(l.start, l.length), row);
    return l;
}

}  // namespace seq::ui
