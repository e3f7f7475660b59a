/*
 * Rewrites every screen row from the editor's state on each draw_editor call and keeps nothing
 * between frames. A row is blanked in its own attribute before text goes onto it, and the text
 * helpers write through the screen's current position. List rows show the bank's records, except
 * the current one, which asks the editor for its values. Order matters: the cursor is hidden first
 * so that an open prompt can bring it back, and the key help is drawn after the list so that it
 * covers it.
 */
#include "fmedit/editor_view.h"

#include <cstdio>
#include <string_view>

namespace fmedit {
namespace {

using shared::config::ConfigBlock;
using shared::screen::Screen;

using shared::screen::COLUMNS;
constexpr std::uint8_t BAR = 0xB3;  // box drawing: light vertical
constexpr int NAME_COLUMNS = 12;

void blank_row(Screen& s, int row, std::uint8_t attr) {
    s.set_pos(0, row);
    s.repeat_cell(' ', attr, COLUMNS);
}

// Cuts text at the right edge. A column of 0 after a put means the last cell of the row was just
// filled, so the rest is dropped instead of spilling into the row below.
void text_at(Screen& s, int col, int row, std::uint8_t attr, std::string_view text) {
    s.set_pos(col, row);
    for (char c : text) {
        if (s.get_col() < 0) break;
        s.put_cell(static_cast<std::uint8_t>(c), attr);
        if (s.get_col() == 0) break;  // ran on into the next row
    }
}

void draw_value(Screen& s, int parameter, int value, int row, std::uint8_t attr) {
    const ParameterInfo& p = parameter_info(parameter);
    // put_number_at is given no attribute, so the value's cells get theirs here. Tr is 3 wide and
    // passes 2 digits beside its sign, enough for -48 to 48.
    s.set_attr_run(attr, p.width, p.column, row);
    // The signed transposition: a sign and two digits; the others zero-padded.
    if (p.min < 0) s.put_number_at(value, p.column, row, p.width - 1, true);
    else s.put_number_at(value, p.column, row, p.width, false);
}

void draw_list_row(Screen& s, const Editor& e, const ConfigBlock& c, int row) {
    // With 100 first shown, row 2 is instrument 100 and row 32 is 130, the last; rows 33 to 41
    // come out past the end and stay blank.
    const int n = e.first_shown() + (row - FIRST_LIST_ROW);
    const bool current = n == e.instrument();
    const std::uint8_t attr = current ? c.A_FILE() : c.A_GEN();
    blank_row(s, row, attr);
    // Mended: rows past the last instrument stay blank, as rows before the first
    // do (the old editor drew them from whatever followed the bank).
    if (n < 0 || n > LAST_INSTRUMENT) return;
    s.put_number_at(n, 1, row, 3, false);
    // Must follow the range check, as n indexes the bank directly.
    const shared::fm::FmParameters values = shared::fm::record_unpack(e.bank()[n]);
    for (int p = 0; p < PARAMETERS; ++p)
        draw_value(s, p, current ? e.value(p) : values[p], row, current && p == e.parameter() ? c.A_PARAMHI() : attr);
}

void draw_key_help(Screen& s, const ConfigBlock& c) {
    std::string_view text = KEY_HELP_TEXT;
    int row = KEY_HELP_ROW;
    blank_row(s, row++, c.A_ASK());
    // Each pass draws one line and removes it with its newline. The final newline leaves the text
    // empty, so no extra row appears; a last line without one is still drawn whole.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        blank_row(s, row, c.A_ASK());
        text_at(s, 2, row++, c.A_ASK(), text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    blank_row(s, row, c.A_ASK());
}

void draw_message_line(Screen& s, const Editor& e, const ConfigBlock& c) {
    blank_row(s, MESSAGE_ROW, c.A_GEN());
    if (e.mode() == EditorMode::prompt) {
        const std::string field = "Value=" + e.prompt_text();
        text_at(s, 1, MESSAGE_ROW, c.A_ASK(), field);
        // The cursor shows only while the field is open.
        s.set_cursor_shape(6, 7);
        // One past the typed text: "Value=" alone puts the cursor in column 7, "Value=12" in
        // column 9.
        s.set_cursor(1 + static_cast<int>(field.size()), MESSAGE_ROW);
        return;
    }
    const std::uint8_t attr = e.message_kind() == MessageKind::error  ? c.A_MSERR()
                              : e.message_kind() == MessageKind::info ? c.A_MSINFO()
                                                                      : c.A_ASK();
    if (!e.message().empty()) text_at(s, 1, MESSAGE_ROW, attr, e.message());
}

}  // namespace

// Nine lines, which with the blank row above and below make the 11 rows draw_editor passes to
// set_layout; adding a line means changing that number too.
const char* const KEY_HELP_TEXT =
    "UP, DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDOWN, ^HOME, ^END : move around.\n"
    "F5, F6, F7, F8 : change the value of the current parameter.\n"
    "SPACE : start or stop playing the default note.\n"
    "F3, F4, ^F3, ^F4 : decrease or increase the value of the default note.\n"
    "ENTER : type the value of the current parameter.\n"
    "^UP, ^DOWN, ^PGUP, ^PGDOWN : locally modify and test instrument volume.\n"
    "F2 : save the edited instruments.\n"
    "F9 : change the midi thru channel.\n"
    "aX : quit.\n";

std::string title_file_name(const std::string& path) {
    if (path.empty()) return "--------.---";
    std::string_view name = path;
    while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
    // Trailing slashes are gone by now, so "songs/" gives "songs" and "songs/bank.cmf" gives
    // "bank.cmf". The size test keeps a bare "/" as it is.
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos && name.size() > 1)
        name.remove_prefix(slash + 1);
    return std::string(name.substr(0, NAME_COLUMNS));
}

// Every field has a fixed width, with dashes standing in for an unset volume or thru channel and
// short file names padded to 12. The test channel is held from 0 and shown from 1.
std::string title_fields(const Editor& e) {
    char vol[8] = "---";
    char mid[8] = "--";
    if (e.test_volume() != NO_VOLUME) std::snprintf(vol, sizeof vol, "%03d", e.test_volume() & 0x7F);
    if (e.thru_channel() != 0) std::snprintf(mid, sizeof mid, "%02d", e.thru_channel() % 100);
    // The octave takes one column: 10 and 11 show as A and B.
    char out[96];
    std::snprintf(out, sizeof out, "prg:%03d ch:%02d note:%03d v:%X vol:%s mid:%s i:%-12s o:%-12s", e.instrument() % 1000,
                  (e.test_channel() + 1) % 100, e.default_note() % 1000, e.octave() & 15, vol, mid,
                  title_file_name(e.files().input).c_str(), title_file_name(e.files().output).c_str());
    return out;
}

void draw_editor(Screen& s, const Editor& e, const ConfigBlock& c) {
    s.hide_cursor();
    // Title: the program's name, the bar, the fields; the file names in A_FILE.
    blank_row(s, TITLE_ROW, c.A_STATUS());
    text_at(s, 0, TITLE_ROW, c.A_STATUS(), "KOLMFM");
    s.put_cell(BAR, c.A_STATUS());
    const std::string fields = title_fields(e);
    text_at(s, 7, TITLE_ROW, c.A_STATUS(), fields);
    // The first match is the real label, since only numbers and dashes stand before it. It lies at
    // offset 41, so the input name starts in column 7 + 41 + 3 = 51 and the output name in 51 + 12
    // + 3 = 66.
    const std::size_t names = fields.find(" i:");
    s.set_attr_run(c.A_FILE(), NAME_COLUMNS, 7 + static_cast<int>(names) + 3, TITLE_ROW);
    s.set_attr_run(c.A_FILE(), NAME_COLUMNS, 7 + static_cast<int>(names) + 3 + NAME_COLUMNS + 3, TITLE_ROW);

    blank_row(s, HEADER_ROW, c.A_TIME());
    text_at(s, 0, HEADER_ROW, c.A_TIME(),
            "No M(A V E K Mu S Lv At Dc Su Rl W C(A V E K Mu S Lv At Dc Su Rl W   F C V Tr");
    // The current parameter's name in the header marks its column.
    const ParameterInfo& current = parameter_info(e.parameter());
    s.set_attr_run(c.A_PARAMHI(), static_cast<int>(std::string_view(current.name).size()), current.column, HEADER_ROW);
    for (int row = FIRST_LIST_ROW; row < FIRST_LIST_ROW + LIST_ROWS; ++row) draw_list_row(s, e, c, row);

    blank_row(s, INSTRUMENT_ROW, c.A_GEN());
    text_at(s, 1, INSTRUMENT_ROW, c.A_GEN(), "Instrument: " + instrument_label(e.instrument(), e.parameter()));
    blank_row(s, HELP_ROW, c.A_GEN());
    text_at(s, 1, HELP_ROW, c.A_GEN(), parameter_help(e.parameter()));
    blank_row(s, HELP_ROW + 1, c.A_GEN());
    draw_message_line(s, e, c);
    for (int row = MESSAGE_ROW + 1; row < shared::screen::ROWS; ++row) blank_row(s, row, c.A_GEN());
    if (e.mode() == EditorMode::help) draw_key_help(s, c);
    // A short terminal keeps the title and the instrument and help rows, and the current
    // instrument's row (the key help while it shows) in sight.
    const bool help = e.mode() == EditorMode::help;
    // The 11 counts the key help's nine lines and its two blank rows, starting at KEY_HELP_ROW.
    s.set_layout({FIRST_LIST_ROW, shared::screen::ROWS - INSTRUMENT_ROW, help ? KEY_HELP_ROW : focus_row(e), help ? 11 : 1});
}

// Reverses the sum in draw_list_row: with 20 first shown, instrument 25 is on row 7. Nothing is
// clamped, so the result is a list row only while the current instrument is inside the shown
// window.
int focus_row(const Editor& e) { return FIRST_LIST_ROW + (e.instrument() - e.first_shown()); }

}  // namespace fmedit
