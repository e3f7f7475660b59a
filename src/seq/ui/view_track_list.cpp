// The track list of the Global and Var views, columns 1..29:
//   1 number, 4 name (17), 22 channel, 25 initial patch, 29 status.
#include "seq/ui/display.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

constexpr int NAME_COLUMN = 4, NAME_WIDTH = 17;
constexpr int CHANNEL_COLUMN = 22;
constexpr int PATCH_COLUMN = 25;
constexpr int STATUS_COLUMN = 29;
constexpr std::uint8_t BULLET = 0x07;

}  // namespace

void Display::draw_track_list_header() {
    c_.screen.set_current_attr(c_.config.A_GEN());
    c_.screen.write_repeat_at(' ', 29, 1, VIEW_FIRST_ROW);
    c_.screen.set_pos(1, VIEW_FIRST_ROW);
    c_.screen.write_text("tk name              ch prg s");
}

// Rewrites the whole list part of the row, including the highlight on the track number, so the
// cursor has to be drawn after it.
void Display::draw_track_list_row(int t) {
    Screen& s = c_.screen;
    const std::uint8_t gen = c_.config.A_GEN();
    const song::TrackHeader& h = c_.song.slots[static_cast<std::size_t>(t)];
    const int row = track_row(t);
    s.set_current_attr(gen);
    // The 29 blanks end before the grid at column 31, so the list can be redrawn without touching
    // the grid cells.
    s.write_repeat_at(' ', 29, 1, row);
    s.set_pos(1, row);
    s.put_number(t, 2, false);
    s.set_pos(NAME_COLUMN, row);
    if (h.holds_data())
        s.put_text_padded(h.name, NAME_WIDTH);
    else
        s.repeat_char('.', NAME_WIDTH);
    s.set_pos(CHANNEL_COLUMN, row);
    if (h.has_fixed_channel())
        s.put_number(song::shown_channel(h), 2, false);
    else
        s.put_text("--");
    s.set_pos(PATCH_COLUMN, row);
    // The patch depends on the channel: without a fixed channel it shows dashes even when one is
    // stored.
    if (h.has_fixed_channel() && h.initial_patch != song::NO_VALUE)
        s.put_number(h.initial_patch, 3, false);
    else
        s.put_text("---");
    // Solo is tested first and hides the other states of that track.
    if (t == c_.ui.solo_track) {
        s.put_cell_at('S', c_.config.A_GSPEC(), STATUS_COLUMN, row);
    } else {
        // One letter has to serve for several states, so the order decides: a muted track that
        // also loops shows 'M', and an archived one shows 'A' whether muted or not.
        std::uint8_t ch = !h.holds_data() ? '-'
                          : h.is_archived() ? 'A'
                          : h.is_muted()    ? 'M'
                          : h.looping_on()  ? 'L'
                                            : BULLET;
        s.put_cell_at(ch, gen, STATUS_COLUMN, row);
    }
}

}  // namespace seq::ui
