// The list views (OUT buffer, IN buffer, global variables), and MIDI thru.
#include <algorithm>
#include <cstdio>

#include "patchedit/editor/editor.h"

namespace patchedit::editor {

using namespace patchedit::lang;
namespace key = shared::screen::key;
using shared::screen::alt_letter;

namespace {
// Rows of a list view, drawn from screen row 3 down to row 46.
constexpr int ROWS = 44;

// Each mode gives three characters, so the columns of the views line up: 7 becomes "007", "07 " or
// "[?]".
std::string byte_cell(std::uint8_t b, DisplayMode m) {
    char buf[8];
    if (m == DisplayMode::decimal) std::snprintf(buf, sizeof buf, "%03u", b);
    else if (m == DisplayMode::hex) std::snprintf(buf, sizeof buf, "%02X ", b);
    else std::snprintf(buf, sizeof buf, "[%c]", b >= 32 && b <= 126 ? b : '?');
    return buf;
}

// Both the drawing and the End key count rows with this test, so the two must keep sharing it.
bool listed(Kind k) { return k == Kind::global || k == Kind::special || k == Kind::buffer || kind_is_message(k); }
}  // namespace

void Editor::draw_list_view() {
    const int vi = static_cast<int>(view_);
    const std::uint8_t a = config_.A_GEN();
    if (view_ == View::globals) {
        int row = 0;
        for (const Element& e : d_.elements) {
            if (!listed(e.kind)) continue;
            // Row numbers count listed elements only and are not element indexes.
            const int shown = row - scroll_[vi];
            if (shown >= 0 && shown < ROWS) {
                char head[16];
                std::snprintf(head, sizeof head, "%05d \xB3 ", row);
                std::string line = head + e.name;
                if (e.kind == Kind::global || e.kind == Kind::special) {
                    char v[16];
                    // The cast shows negative values as 16 bits: -1 gives FFFF. In decimal the
                    // sign is printed apart, so -5 gives -00005 and the width stays fixed.
                    if (globals_hex_) std::snprintf(v, sizeof v, "=%04X  ", static_cast<std::uint16_t>(e.value));
                    else std::snprintf(v, sizeof v, "=%c%05d", e.value < 0 ? '-' : '+', std::abs(static_cast<int>(e.value)));
                    line += std::string(v) + " " + (e.help ? *e.help : "");
                } else if (e.kind == Kind::buffer) {
                    line += " (buffer)";
                } else {
                    line += e.kind == Kind::out ? " (message)" : " (request)";
                }
                put_text(1, 3 + shown, line, a, 78);
            }
            ++row;
        }
        message_ = message_.empty() ? "global variables" : message_;
        return;
    }
    const bool out = view_ == View::out_buffer;
    const DisplayMode m = out ? out_mode_ : in_mode_;
    // The IN view ends at thru_pos_, so it shows just the bytes that idle has already taken from
    // the ring.
    const std::size_t size = out ? io_.sink().out_buffer().size()
                                 : static_cast<std::size_t>(thru_pos_ - in_start());
    for (int r = 0; r < ROWS; ++r) {
        // Scrolling counts rows of 16 bytes: a scroll of 2 starts the top row at byte 32.
        const std::size_t first = static_cast<std::size_t>(scroll_[vi] + r) * 16;
        char head[32];
        std::snprintf(head, sizeof head, "%05zu \xB3 ", first);
        put_text(1, 3 + r, head, a);
        for (int i = 0; i < 16; ++i) {
            const std::size_t at = first + i;
            std::string cell;
            if (at < size) {
                // Mended: the IN view reads the 2000-byte ring only.
                const std::uint8_t b = out ? io_.sink().out_buffer()[at] : io_.ring().at(in_start() + at);
                cell = byte_cell(b, m);
                if (b == 0xF0) screen_.put_cell_at('|', a, 8 + i * 4, 3 + r);
                put_text(9 + i * 4, 3 + r, cell, a);
                // Bars mark where a sysex starts and ends. In hex the closing bar takes the place
                // of the cell's trailing space, so it has to be drawn after the cell.
                if (b == 0xF7) screen_.put_cell_at('|', a, 9 + i * 4 + (m == DisplayMode::hex ? 2 : 3), 3 + r);
            } else {
                put_text(9 + i * 4, 3 + r, m == DisplayMode::hex ? "--" : "---", a);
            }
        }
    }
    if (message_.empty()) message_ = out ? "OUT buffer" : "IN buffer";
}

// Returns false for a key it has no use for, leaving it to the caller. Each view has its own
// scroll position, picked by the view's number.
bool Editor::view_key(KeyCode k) {
    const int vi = static_cast<int>(view_);
    int& s = scroll_[vi];
    int last = 0;
    if (view_ == View::globals) {
        for (const Element& e : d_.elements) last += listed(e.kind) ? 1 : 0;
        last = std::max(0, last - 1);
    } else if (view_ == View::out_buffer) {
        // End leaves about 20 rows of data in sight: 4000 bytes make 250 rows, so the top row
        // becomes 230.
        last = std::max(0, static_cast<int>(io_.sink().out_buffer().size() / 16) - 20);
    } else {
        last = 1980 / 16;
    }
    const int cap = view_ == View::globals ? 30000 : 2000;
    if (k == key::UP) s -= 1;
    else if (k == key::DOWN) s += 1;
    else if (k == key::PGUP || k == key::CTRL_UP) s -= 10;
    else if (k == key::PGDOWN || k == key::CTRL_DOWN) s += 10;
    else if (k == key::HOME) s = 0;
    else if (k == key::END) s = last;
    else if (k == alt_letter('h')) {
        if (view_ == View::globals) globals_hex_ = !globals_hex_;
        else {
            DisplayMode& m = view_ == View::out_buffer ? out_mode_ : in_mode_;
            m = m == DisplayMode::decimal ? DisplayMode::hex : m == DisplayMode::hex ? DisplayMode::chars : DisplayMode::decimal;
        }
    } else {
        return false;
    }
    // The limit is the cap, not last, so scrolling may run past the data; the buffer views then
    // show dashes.
    s = std::clamp(s, 0, cap);
    return true;
}

// The IN view starts at in_base_ or at the oldest byte the ring still holds, whichever is later.
// The comparison comes first because the positions are unsigned and would wrap below zero.
std::uint64_t Editor::in_start() const {
    const std::uint64_t oldest = thru_pos_ > transfer::RING_BYTES ? thru_pos_ - transfer::RING_BYTES : 0;
    return std::max(in_base_, oldest);
}

// Passes channel messages on with their channel replaced by channel_ and swallows the rest. A
// status byte is only remembered and goes out with its first data byte: with channel_ 0, 93 3C 40
// is sent as 90 3C, then 40. A following 3E 40 under the same status again gets 90 in front.
void Editor::thru_byte(std::uint8_t b) {
    const std::int64_t now = io_.clock().now();
    in_lit_until_ = now + 8;
    if (b >= 0xF8) return;  // real-time bytes leave the running status alone
    if (b == 0xF0) {
        in_sysex_ = true;
        running_ = 0;  // mended: a sysex cancels the running status
        return;
    }
    if (b == 0xF7) {
        in_sysex_ = false;
        return;
    }
    if (b >= 0xF1) {
        running_ = 0;  // system common cancels it
        in_sysex_ = false;
        return;
    }
    if (b >= 0x80) {
        in_sysex_ = false;
        running_ = b;
        data_count_ = 0;
        return;
    }
    if (in_sysex_ || running_ == 0) return;  // mended: data without a status is dropped
    // Program change and channel pressure carry one data byte, the other channel messages two.
    // With one, data_count_ stays 0 and each data byte is sent with its status.
    const int needed = ((running_ & 0xF0) == 0xC0 || (running_ & 0xF0) == 0xD0) ? 1 : 2;
    std::uint8_t out[2];
    std::size_t n = 0;
    if (data_count_ == 0) out[n++] = static_cast<std::uint8_t>((running_ & 0xF0) + channel_);
    out[n++] = b;
    data_count_ = (data_count_ + 1) % needed;
    if (hooks_.thru) hooks_.thru(out, n);
}

void Editor::idle() {
    const std::uint64_t w = io_.ring().written();
    // When more than a ring's worth has arrived since the last call, the overwritten bytes are
    // skipped and reading resumes at the oldest one kept.
    if (w - thru_pos_ > transfer::RING_BYTES) thru_pos_ = w - transfer::RING_BYTES;
    while (thru_pos_ < w) thru_byte(io_.ring().at(thru_pos_++));
    // Any change in the message count lights the OUT sign for 8 clock ticks, as each arriving byte
    // does for IN.
    if (io_.sink().messages() != messages_seen_) {
        out_lit_until_ = io_.clock().now() + 8;
        messages_seen_ = io_.sink().messages();
    }
}

}  // namespace patchedit::editor
