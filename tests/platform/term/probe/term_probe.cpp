// Draws a known screen, shows every key it reads, snaps on 'q', ends on Esc.
//
// Row 0: a frame line of box glyphs; row 2: text in several colours; row 4:
// the glyphs the views draw; row 6: the codes of the keys read so far.
#include <cstdio>
#include <string>

#include "platform/term/term_session.h"
#include "shared/screen/glyphs.h"

using namespace shared::screen;

int main() {
    Screen screen;
    screen.screen_init();
    std::string error;
    auto session = platform::term::TermSession::open(&screen, platform::env::read_environment(), {}, error);
    if (!session) {
        std::fprintf(stderr, "term_probe: %s\n", error.c_str());
        return 1;
    }
    screen.repeat_cell(glyph::LIGHT_HORIZONTAL, 0x70, COLUMNS);
    screen.set_pos(0, 2);
    screen.put_hot_text("KOLM $probe: $keys are shown below", 0x1F, 0x4E);
    const std::uint8_t glyphs[] = {glyph::LOWER_HALF_BLOCK, glyph::LIGHT_DOWN_AND_LEFT, glyph::IDENTICAL_TO,
                                   glyph::BULLET, glyph::RIGHT_ARROW, glyph::LEFT_ARROW, glyph::LEFT_RIGHT_ARROW,
                                   glyph::FULL_BLOCK, glyph::LIGHT_VERTICAL, 0x01, 0x0D, 0xE1};
    screen.set_pos(0, 4);
    for (std::uint8_t g : glyphs) screen.put_cell(g, 0xAC);
    screen.put_cell_at('X', 0x0F, 79, 49);
    screen.hide_cursor();
    std::string codes;
    for (;;) {
        KeyCode k = session->keyboard().wait_key(true);
        if (k == NO_MORE_KEYS || k == key::ESC) break;
        if (k == 'q') {
            session->snap("probe");
            continue;
        }
        codes += std::to_string(k) + " ";
        screen.set_pos(0, 6);
        screen.put_text_padded(codes, COLUMNS);
    }
    session->close();
    return 0;
}
