// Drawing the editor: the frame and title row, the page's boxes and fields,
// the message line and the help screen. Everything is clipped to the screen
// and boxes to the page area (rows 3..46), whatever their stored geometry.
#include <algorithm>
#include <cstdio>

#include "patchedit/editor/editor.h"

namespace patchedit::editor {

using namespace patchedit::lang;

namespace {
constexpr int PAGE_TOP = 3, PAGE_BOTTOM = 46, MESSAGE_ROW = 48;
constexpr std::uint8_t H1 = 0xC4, V1 = 0xB3, TL1 = 0xDA, TR1 = 0xBF, BL1 = 0xC0, BR1 = 0xD9;
constexpr std::uint8_t H2 = 0xCD, V2 = 0xBA, TL2 = 0xC9, TR2 = 0xBB, BL2 = 0xC8, BR2 = 0xBC;
constexpr std::uint8_t TEE_L = 0xC3, TEE_R = 0xB4, TEE_T = 0xC2, TEE_B = 0xC1;

// draw_help() puts one string on each row from PAGE_TOP down and checks no lower limit, so the
// table must fit the 44 rows of the page area. Text past column 78 is cut by put_text().
const char* const HELP[] = {
    "PAGEUP, PAGEDOWN          : change page.",
    "^LEFT, ^RIGHT, ^UP, ^DOWN : change box.",
    "aN, aP                    : goto next/previous box in boxes list.",
    "UP, DOWN                  : change field.",
    "TAB, BACKTAB              : move in the history of last edited fields.",
    "LEFT, RIGHT               : change position in an alphanumeric field.",
    "F5, F6, F7, F8            : increase or decrease the value of a field.",
    "aF5, aF6, aF7, aF8        : increase or decrease the index of the table.",
    "aD                        : reset field to its default value.",
    "aZ                        : reset all variables (confirm with aZ).",
    "",
    "F2 : save current settings to a file.",
    "F3 : load current settings from a file.",
    "",
    "F4 : compute current field and send depending messages.",
    "",
    "aM : toggle send messages to MIDI OUT on/off.",
    "aB : toggle send messages to OUT buffer on/off.",
    "aA : switch from automatic to manual mode.",
    "",
    "aC : change MIDI THRU channel.",
    "aF1: decrease MIDI THRU channel.",
    "aF2: increase MIDI THRU channel.",
    "",
    "F9 : view global variables.",
    "F10: view OUT buffer.",
    "F11: view IN buffer",
    "aH : toggle buffers/global variables display (hexa/decimal/characters)",
    "F1 : view this help screen.",
    "ESC: go back to main screen.",
    "aX : exit (confirm with aX).",
    "",
    "^S : send to MIDI OUT bytes contained in the OUT buffer.",
    "^R : send to MIDI OUT bytes contained in the IN buffer.",
    "^V : add variable contents to OUT buffer",
    "^F : free IN and OUT buffers.",
    "",
    "aLEFT, aRIGHT, aUP, aDOWN : change box position/size (aW toggle).",
    "aL : load another editor.",
    "aS : save current editor to .KPE compilo file.",
};

// Right-aligns by padding with blanks on the left: 7 in width 3 gives two blanks and a 7. A number
// wider than its field is kept whole, so 1234 in width 3 takes four columns.
std::string number_text(int v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

// Searches the list in order, so the first entry wins when a number occurs twice. The pointer
// refers to the text held by the description and lasts only as long as that entry. Null means no
// list or no match, which draw_value() shows as blanks.
const std::string* list_text(const Description& d, Index list, Value v) {
    if (list == NONE) return nullptr;
    for (const ListEntry& e : d.lists[list].entries)
        if (e.number == v) return &e.text;
    return nullptr;
}

}  // namespace

// Text inside the frame: columns 1..78 of rows 1..48, never over the frame.
void Editor::put_text(int col, int row, const std::string& s, std::uint8_t attr, int width) {
    if (row < 1 || row > 48) return;
    // A negative width means the text's own length. A given width is filled exactly: shorter text
    // is padded with blanks, which wipes what stood there, and longer text is cut.
    const int n = width < 0 ? static_cast<int>(s.size()) : width;
    for (int i = 0; i < n; ++i) {
        const int c = col + i;
        if (c < 1) continue;
        if (c > 78) break;
        const std::uint8_t ch = i < static_cast<int>(s.size()) ? static_cast<std::uint8_t>(s[i]) : ' ';
        screen_.put_cell_at(ch, attr, c, row);
    }
}

void Editor::draw_frame() {
    const std::uint8_t a = config_.A_GEN();
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 80; ++c) screen_.put_cell_at(' ', a, c, r);
    for (int c = 1; c < 79; ++c) {
        screen_.put_cell_at(H1, a, c, 0);
        screen_.put_cell_at(H1, a, c, 2);
        screen_.put_cell_at(H1, a, c, 47);
        screen_.put_cell_at(H1, a, c, 49);
    }
    for (int r = 1; r < 49; ++r) {
        screen_.put_cell_at(V1, a, 0, r);
        screen_.put_cell_at(V1, a, 79, r);
    }
    screen_.put_cell_at(TL1, a, 0, 0);
    screen_.put_cell_at(TR1, a, 79, 0);
    screen_.put_cell_at(BL1, a, 0, 49);
    screen_.put_cell_at(BR1, a, 79, 49);
    // The joints replace cells that the side loop above has just filled at rows 2 and 47, so they
    // have to come after it.
    for (int r : {2, 47}) {
        screen_.put_cell_at(TEE_L, a, 0, r);
        screen_.put_cell_at(TEE_R, a, 79, r);
    }
    screen_.put_cell_at(TEE_T, a, 5, 0);
    screen_.put_cell_at(V1, a, 5, 1);
    screen_.put_cell_at(TEE_B, a, 5, 2);
}

void Editor::draw_title() {
    const auto& s = config_;
    put_text(1, 1, "KPE", s.A_GEN(), 4);
    put_text(6, 1, d_.editor.name, s.A_FILE(), 20);
    const Index p = page_index();
    put_text(27, 1, p == NONE ? "" : d_.pages[p].title, s.A_FILE(), 20);
    put_text(48, 1, automatic_ ? "A" : "a", s.A_STATUS());
    put_text(50, 1, io_.sink().midi_on ? "M" : "m", s.A_STATUS());
    put_text(52, 1, io_.sink().buffer_on ? "B" : "b", s.A_STATUS());
    put_text(53, 1, ":", s.A_STATUS());
    const std::int64_t now = io_.clock().now();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%05zu", io_.sink().out_buffer().size());
    put_text(54, 1, buf, now < out_lit_until_ ? s.A_MEMHI() : s.A_MEM());
    put_text(60, 1, "ch", s.A_STATUS());
    // The channel is held as 0 to 15 and shown as 1 to 16.
    std::snprintf(buf, sizeof buf, "%2d", channel_ + 1);
    put_text(62, 1, buf, now < in_lit_until_ ? s.A_MEMHI() : s.A_MEM());
    const char* mode = ".";
    if (view_ == View::out_buffer || view_ == View::in_buffer) {
        const DisplayMode m = view_ == View::out_buffer ? out_mode_ : in_mode_;
        mode = m == DisplayMode::decimal ? "D" : m == DisplayMode::hex ? "H" : "A";
    } else if (view_ == View::globals) {
        mode = globals_hex_ ? "H" : "D";
    }
    put_text(65, 1, mode, s.A_STATUS());
    // An arena of size zero would divide by zero, so it counts as empty. The cap at 99 keeps the
    // text to three characters, ending at column 78: 500 of 2000 show as 25%, a full arena as 99%.
    const int percent = d_.arena.size ? static_cast<int>(d_.arena.used * 100 / d_.arena.size) : 0;
    std::snprintf(buf, sizeof buf, "%2d%%", std::min(percent, 99));
    put_text(76, 1, buf, s.A_MEM());
}

void Editor::draw_value(const Element& e, bool current) {
    const std::uint8_t a = current ? config_.A_PARAMHI() : config_.A_GEN();
    // Positions are stored relative to the page area, while cells count from the screen's corner:
    // column 10, row 0 becomes column 11, row 3.
    const int col = e.column + 1, row = e.row + 3;
    if (row < PAGE_TOP || row > PAGE_BOTTOM) return;
    switch (e.kind) {
    case Kind::num: put_text(col, row, number_text(e.value, e.display_len), a); break;
    // For a table, value is the selected index and the number to show is the word it points at. It
    // must therefore be a valid index into words, as nothing is checked here.
    case Kind::table_n: put_text(col, row, number_text(e.words[e.value], e.display_len), a); break;
    case Kind::string:
    case Kind::save:
    case Kind::load: put_text(col, row, e.text, a); break;
    case Kind::choice: {
        const std::string* t = list_text(d_, e.list, e.value);
        // The number goes to the left of the text with a colon between them: with the text at
        // column 20 and a width of 3, the number takes columns 16 to 18 and the colon 19.
        if (e.number_width > 0) {
            const int nc = col - e.number_width - 1;
            put_text(nc, row, number_text(e.value, e.number_width) + ":", a);
        }
        put_text(col, row, t ? *t : "", a, e.display_len);
        break;
    }
    case Kind::table_c: {
        const std::string* t = list_text(d_, e.list, e.words[e.value]);
        put_text(col, row, t ? *t : "", a, e.display_len);
        break;
    }
    default: break;
    }
    // In text fields value is the cursor's offset in the text, not an edited number. draw() hides
    // the cursor beforehand, so only a current text field places it again.
    if (current && kind_is_bytes(e.kind)) {
        screen_.set_cursor_shape(6, 7);
        screen_.set_cursor(col + e.value, row);
    }
}

void Editor::draw_box(Index bi, bool current) {
    const Box& b = d_.boxes[bi];
    const std::uint8_t a = current ? config_.A_PARAMHI() : config_.A_GEN();
    // The width and height include the border: x 0 and w 10 give columns 1 to 10, y 0 and h 5 give
    // rows 3 to 7.
    const int left = b.x + 1, right = b.x + b.w, top = b.y + 3, bottom = b.y + b.h + 2;
    auto cell = [&](std::uint8_t ch, int c, int r) {
        if (c >= 0 && c <= 79 && r >= PAGE_TOP && r <= PAGE_BOTTOM) screen_.put_cell_at(ch, a, c, r);
    };
    for (int c = left + 1; c < right; ++c) {
        cell(current ? H2 : H1, c, top);
        cell(current ? H2 : H1, c, bottom);
    }
    for (int r = top + 1; r < bottom; ++r) {
        cell(current ? V2 : V1, left, r);
        cell(current ? V2 : V1, right, r);
    }
    cell(current ? TL2 : TL1, left, top);
    cell(current ? TR2 : TR1, right, top);
    cell(current ? BL2 : BL1, left, bottom);
    cell(current ? BR2 : BR1, right, bottom);
    if (top >= PAGE_TOP && top <= PAGE_BOTTOM) put_text(b.x + 2, top, b.title, a);
    // Only the current box looks up the current field; in the others NONE makes sure that no field
    // is highlighted.
    const Index cur = current ? field_element() : NONE;
    for (Index ei : b.entries) {
        const Element& e = d_.elements[ei];
        const int row = e.row + 3;
        if (row < PAGE_TOP || row > PAGE_BOTTOM) continue;
        put_text(b.x + 2, row, e.label, config_.A_GEN());
        draw_value(e, ei == cur);
    }
}

void Editor::draw_page() {
    const Index p = page_index();
    if (p == NONE) return;
    const Index current = box_index();
    for (Index bi : d_.pages[p].boxes) {
        const Box& b = d_.boxes[bi];
        if (b.is_multibox()) {
            // The entries of a multibox are box numbers, not fields. A selector out of range shows
            // nothing. The highlight compares the multibox itself, not the sub-box, since that is
            // what box_index() returns.
            if (b.current >= 0 && static_cast<std::size_t>(b.current) < b.entries.size())
                draw_box(b.entries[b.current], bi == current);
        } else {
            draw_box(bi, bi == current);
        }
    }
}

// Shows one thing by priority: the pending message, else the first calculation error, else the
// help text of the current field. A message therefore hides an error that the same key caused.
void Editor::draw_message() {
    screen_.clear_line(MESSAGE_ROW);
    if (!message_.empty()) {
        put_text(1, MESSAGE_ROW, message_, message_work_ ? config_.A_MSWORK() : config_.A_MSINFO(), 78);
        return;
    }
    const CalcError& err = calc_.first_error();
    if (err.code != 0 && err.element < static_cast<Index>(d_.elements.size())) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Calcul error %d in %s", err.code,
                      err.element == NONE ? "" : d_.elements[err.element].name.c_str());
        put_text(1, MESSAGE_ROW, buf, config_.A_MSERR(), 78);
        return;
    }
    const Index ei = field_element();
    if (view_ != View::main || ei == NONE) return;
    const Element& e = d_.elements[ei];
    std::string help = e.help ? *e.help : "";
    // The number in brackets is the table's selected index, or the value of a choice whose number
    // is not already drawn beside its text: index 5 gives (5) before the help.
    if (kind_is_table(e.kind)) help = "(" + std::to_string(e.value) + ") " + help;
    else if (e.kind == Kind::choice && e.number_width == 0) help = "(" + std::to_string(e.value) + ") " + help;
    put_text(1, MESSAGE_ROW, help, config_.A_GEN(), 78);
}

void Editor::draw_help() {
    for (int r = PAGE_TOP; r <= PAGE_BOTTOM; ++r) screen_.clear_line(r);
    int row = PAGE_TOP;
    for (const char* line : HELP) put_text(1, row++, line, config_.A_GEN());
}

void Editor::draw() {
    // The order matters: draw_frame() blanks the whole screen, so it goes before everything else
    // that writes cells, and the cursor is hidden first because draw_value() may set it.
    screen_.hide_cursor();
    draw_frame();
    draw_title();
    if (view_ == View::main) draw_page();
    else draw_list_view();
    draw_message();
    messages_seen_ = io_.sink().messages();
    // A short terminal keeps the title and the message rows, and the current field's row in sight.
    const Index field = view_ == View::main ? field_element() : NONE;
    const int focus = field != NONE ? d_.elements[field].row + 3 : -1;
    screen_.set_layout({3, 3, focus, 1});
}

}  // namespace patchedit::editor
