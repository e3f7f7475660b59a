#include "seq/ui/text_lines.h"

#include "shared/screen/glyphs.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

constexpr int WIDTH = 78;

void draw_line(UiContext& c, std::string_view line, int row) {
    Screen& s = c.screen;
    const std::uint8_t attr = c.config.A_GEN();
    for (int k = 0; k < WIDTH; ++k) {
        std::uint8_t ch = ' ';
        if (k == WIDTH - 1 && line.size() > static_cast<std::size_t>(WIDTH))
            ch = glyph::RIGHT_ARROW;
        else if (static_cast<std::size_t>(k) < line.size())
            ch = static_cast<std::uint8_t>(line[static_cast<std::size_t>(k)]);
        if (ch < 32) ch = ' ';
        s.put_cell_at(ch, attr, k + 1, row);
    }
}

}  // namespace

void show_text_lines(UiContext& c, std::string_view text, int first_line, bool end_rule) {
    const TextLine first = text_line(text, first_line);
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
        c.screen.write_repeat_at(glyph::LIGHT_HORIZONTAL, WIDTH, 1, row++);
    }
    for (; row < TEXT_FIRST_ROW + TEXT_ROWS; ++row) draw_line(c, {}, row);
}

TextLine show_text_line(UiContext& c, std::string_view text, int line, int top) {
    const TextLine l = text_line(text, line);
    const int row = line - top + TEXT_FIRST_ROW;
    if (l.exists && row >= TEXT_FIRST_ROW && row < TEXT_FIRST_ROW + TEXT_ROWS)
        draw_line(c, text.substr(l.start, l.length), row);
    return l;
}

}  // namespace seq::ui
