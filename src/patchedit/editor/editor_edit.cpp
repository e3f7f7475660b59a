// The keys of the main screen: editing values and texts, firing SEND,
// RECEIVE, SAVE and LOAD fields, the mode switches and the editor commands.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "patchedit/editor/editor.h"
#include "patchedit/transfer/patch_io.h"

namespace patchedit::editor {

using namespace patchedit::lang;
namespace key = shared::screen::key;
using shared::screen::alt_letter;

namespace {
constexpr KeyCode CTRL_F = 6, CTRL_R = 18, CTRL_S = 19, CTRL_V = 22;
constexpr KeyCode F2 = key::F1 + 1, F3 = key::F1 + 2, F4 = key::F1 + 3, F9 = key::F1 + 8;
KeyCode alt_f(int n) { return key::ALT_F1 + n - 1; }
bool is_numeric(Kind k) { return k == Kind::num || k == Kind::choice || kind_is_table(k); }
}  // namespace

// Draws the question, then takes a single key as the answer: only the key passed as again, or the
// end of input, means yes. A missing next_key hook counts as the end of input. A key that means no
// is used up and not run as a command.
bool Editor::confirm(const char* question, KeyCode again) {
    message_ = question;
    draw();
    const KeyCode k = hooks_.next_key ? hooks_.next_key() : shared::screen::NO_MORE_KEYS;
    message_.clear();
    return k == again || k == shared::screen::NO_MORE_KEYS;
}

bool Editor::handle_key(KeyCode k) {
    // Results and errors live for one key: whatever this key reports stays on the message line
    // until the next one arrives.
    calc_.first_error().clear();
    message_.clear();
    if (k == shared::screen::NO_MORE_KEYS) return false;
    if (k == alt_letter('x')) return !confirm("Do you really want to exit now ?", alt_letter('x'));
    if (view_ != View::main && view_key(k)) return true;
    main_key(k);
    return true;
}

// Both change_value() and numeric_entry() end here. The value must be stored before propagate()
// runs, as the dependents are computed from it. An unchanged value returns early, so it causes no
// propagation and no history entry: with a maximum of 127, another step up from 127 does nothing.
void Editor::store_value(Value v) {
    const Index ei = field_element();
    if (ei == NONE) return;
    Element& e = d_.elements[ei];
    v = std::clamp(v, e.min, e.max);
    if (kind_is_table(e.kind)) {
        if (e.words[e.value] == v) return;
        e.words[e.value] = v;
    } else {
        if (e.value == v) return;
        e.value = v;
    }
    propagate(ei, PROPAGATE_EDITED);  // bit 0 whatever the mode
    push_history();
}

void Editor::change_value(int delta, bool to_default) {
    const Index ei = field_element();
    if (ei == NONE) return;
    const Element& e = d_.elements[ei];
    if (!is_numeric(e.kind)) return;
    const int now = kind_is_table(e.kind) ? e.words[e.value] : e.value;
    // Adds in long and clamps before narrowing to Value, so a large step cannot wrap: 125 plus 10
    // with a maximum of 127 gives 127. A reset to the default ignores delta.
    const long v = to_default ? e.def : static_cast<long>(now) + delta;
    store_value(static_cast<Value>(std::clamp<long>(v, e.min, e.max)));
}

// Works on the element that indexes the table, not on the table: ref names it, and propagation
// starts there.
void Editor::change_index(int delta) {
    const Index ei = field_element();
    if (ei == NONE || !kind_is_table(d_.elements[ei].kind)) return;
    const Index ix = d_.elements[ei].ref;
    Element& index = d_.elements[ix];
    // A delta of 2 or -2 is a code for one step of the index's own size, not an amount: index 3
    // with step 4 goes to 7. Only num and choice indexes are held to their range here.
    long v = static_cast<long>(index.value) + (delta == 2 ? index.step : delta == -2 ? -index.step : delta);
    if (index.kind == Kind::num || index.kind == Kind::choice) v = std::clamp<long>(v, index.min, index.max);
    index.value = static_cast<Value>(v);
    // With automatic mode off the flags are 0 here, unlike in store_value(), which passes
    // PROPAGATE_EDITED in both modes.
    propagate(ix, mode_flags());
}

// The text keeps its length whatever the key: an insertion drops the last character and a deletion
// adds a blank at the end. The cursor is kept in the element's value, and typing or the arrow keys
// wrap it round.
void Editor::text_key(KeyCode k) {
    const Index ei = field_element();
    if (ei == NONE) return;
    Element& e = d_.elements[ei];
    std::string& t = e.text;
    const int len = static_cast<int>(t.size());
    int cur = std::clamp<int>(e.value, 0, len - 1);
    const std::string before = t;
    if (k >= 32 && k <= 126) {
        // Only a string field restricts its characters to min..max; SAVE and LOAD texts take any
        // printable key.
        if (e.kind == Kind::string && (k < e.min || k > e.max)) return;
        // Typing X at position 1 of ABCD gives AXBC, with the cursor then on 2.
        t.insert(t.begin() + cur, static_cast<char>(k));
        t.resize(len);
        cur = (cur + 1) % len;
    } else if (k == key::INS) {
        t.insert(t.begin() + cur, ' ');
        t.resize(len);
    } else if (k == key::DEL) {
        t.erase(t.begin() + cur);
        t += ' ';
    } else if (k == key::BACKSP) {
        if (cur > 0) {
            --cur;
            t.erase(t.begin() + cur);
            t += ' ';
        }
    } else if (k == shared::screen::key::CTRL_Y || k == key::CTRL_BACKSP) {
        t.assign(len, ' ');
        cur = 0;
    } else if (k == alt_letter('d')) {
        t = e.default_text.substr(0, len);
        t.resize(len, ' ');
        cur = 0;
    } else if (k == key::LEFT) {
        // Adding len keeps the remainder from going negative: from 0 in a text of 8, the cursor
        // goes to 7.
        cur = (cur + len - 1) % len;
    } else if (k == key::RIGHT) {
        cur = (cur + 1) % len;
    } else {
        return;
    }
    e.value = static_cast<Value>(cur);
    // Cursor moves and keys that leave the text as it was stop here. SAVE and LOAD texts are
    // stored without propagation, which waits until the field is fired.
    if (t != before && e.kind == Kind::string) {
        propagate(ei, PROPAGATE_EDITED);
        push_history();
    }
}

// Runs its own key loop on a copy held as text. The element changes only through store_value()
// after Enter, so Esc or the end of input leaves it untouched.
void Editor::numeric_entry(KeyCode first) {
    const Index ei = field_element();
    if (ei == NONE) return;
    const Element& e = d_.elements[ei];
    const bool negative_ok = e.min < 0;
    std::string text;
    if (first == key::ENTER) text = std::to_string(kind_is_table(e.kind) ? e.words[e.value] : e.value);
    else text = std::string(1, static_cast<char>(first));
    std::size_t cur = text.size();
    // Opened with Enter, the line holds the old value and the first digit typed replaces it;
    // opened with a digit, typing goes on after it.
    bool replace = first == key::ENTER;
    for (;;) {
        message_.clear();
        draw();
        put_text(1, 48, e.label, config_.A_ASK());
        put_text(1 + static_cast<int>(e.label.size()), 48, text + " ", config_.A_GEN(), 8);
        screen_.set_cursor(1 + static_cast<int>(e.label.size() + cur), 48);
        const KeyCode k = hooks_.next_key ? hooks_.next_key() : shared::screen::NO_MORE_KEYS;
        if (k == key::ESC || k == shared::screen::NO_MORE_KEYS) return;
        if (k == key::ENTER) break;
        auto adjust = [&](int by) {
            long v = std::strtol(text.c_str(), nullptr, 10) + by;
            v = std::clamp<long>(v, e.min, e.max);
            text = std::to_string(v);
            cur = text.size();
        };
        if ((k >= '0' && k <= '9') || (k == '-' && negative_ok)) {
            if (replace) {
                text.clear();
                cur = 0;
                replace = false;
            }
            if (k == '-' && cur != 0) continue;
            // Six characters are enough for -32768; further digits are ignored.
            if (text.size() < 6) text.insert(cur++, 1, static_cast<char>(k));
        } else if (k == key::F5) adjust(-1);
        else if (k == key::F6) adjust(1);
        else if (k == key::F7) adjust(-10);
        else if (k == key::F8) adjust(10);
        else if (k == key::LEFT && cur > 0) --cur;
        else if (k == key::RIGHT && cur < text.size()) ++cur;
        else if (k == key::HOME) cur = 0;
        else if (k == key::END) cur = text.size();
        else if (k == key::DEL && cur < text.size()) text.erase(cur, 1);
        else if (k == key::BACKSP && cur > 0) text.erase(--cur, 1);
        else if (k == key::CTRL_DEL) text.erase(cur);
        else if (k == key::CTRL_Y || k == key::CTRL_BACKSP) {
            text.clear();
            cur = 0;
        }
        // After another key, such as an arrow, the shown value is being edited, so digits are
        // inserted instead of replacing it.
        if (k != key::ENTER) replace = false;
    }
    // Mended: converted in 32 bits, then clamped (never wrapped in 16).
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Refuses what is not wholly a number: a digit typed in front of a minus can give 1-5, where
    // the conversion stops at the minus.
    if (text.empty() || text == "-" || (end && *end)) return;
    store_value(static_cast<Value>(std::clamp<long>(v, e.min, e.max)));
}

void Editor::activate_field() {
    const Index ei = field_element();
    if (ei == NONE) return;
    const Element& e = d_.elements[ei];
    int flags = PROPAGATE_COMMAND | mode_flags();
    bool propagate_it = true;
    switch (e.kind) {
    case Kind::send:
        // The message named by ref goes out and is propagated before the SEND field itself, which
        // follows at the end of the method.
        io_.send_message(e.ref);
        propagate(e.ref, PROPAGATE_COMMAND);
        message_ = "message sent...";
        break;
    case Kind::receive: {
        if (e.max < e.min) {
            message_ = "start > end !";
            return;
        }
        message_ = "request sent, waiting for answer...";
        message_work_ = true;
        // The request waits for an answer, a timeout or Esc, so the waiting text must be drawn
        // beforehand. The work flag is needed only for this one drawing, where it picks the
        // colour.
        draw();
        message_work_ = false;
        const int r = io_.request_answer(ei, [this] { return hooks_.poll_key && hooks_.poll_key() == key::ESC; });
        if (r == transfer::TRANSFER_NO_MEMORY) {
            message_ = "Memory problem!";
            return;
        }
        // A failed transfer returns before the propagation below, so dependents are not recomputed
        // for data that never came.
        if (r != transfer::TRANSFER_DONE) {
            message_ = "reception timeout...";
            return;
        }
        message_ = "message received...";
        break;
    }
    case Kind::save: {
        std::string error;
        if (io_.save_file(ei, error)) {
            message_ = "file saved...";
        } else {
            message_ = "unable to save file: " + error;
            propagate_it = false;
        }
        break;
    }
    case Kind::load: {
        const int r = io_.load_file(ei);
        message_ = r == transfer::TRANSFER_DONE ? "message loaded..."
                   : r == transfer::TRANSFER_START_AFTER_END ? "start > end !"
                   : r == transfer::TRANSFER_SHORT ? "file too short..."
                   : r == transfer::TRANSFER_NO_MEMORY ? "Memory problem!"
                                                       : "unable to open file...";
        if (r != transfer::TRANSFER_DONE) return;
        break;
    }
    default:
        break;
    }
    if (propagate_it) propagate(ei, flags);
}

void Editor::append_to_buffer() {
    Index ei = field_element();
    if (view_ == View::globals) {
        // Finds the element at the globals view's scroll position, which counts only elements of
        // these kinds: position 0 is the first of them, 3 the fourth.
        int row = 0;
        ei = NONE;
        for (std::size_t i = 0; i < d_.elements.size(); ++i) {
            const Kind k = d_.elements[i].kind;
            if (k == Kind::global || k == Kind::special || k == Kind::buffer || kind_is_message(k)) {
                if (row++ == scroll_[2]) {
                    ei = static_cast<Index>(i);
                    break;
                }
            }
        }
    }
    if (ei == NONE) return;
    const Element& e = d_.elements[ei];
    auto& sink = io_.sink();
    // The high byte goes first: 291 (0x0123) gives 01 23, and -2 gives FF FE.
    auto word = [&](Value v) {
        sink.append_to_buffer(static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF));
        sink.append_to_buffer(static_cast<std::uint8_t>(v & 0xFF));
    };
    if (e.kind == Kind::string) {
        for (char c : e.text) sink.append_to_buffer(static_cast<std::uint8_t>(c));
    } else if (kind_is_words(e.kind)) {
        for (Value w : e.words) word(w);
    } else if (kind_is_message(e.kind) || e.kind == Kind::send || e.kind == Kind::save) {
        // The message's bytes into the OUT buffer only: MIDI and files stay untouched.
        std::vector<std::uint8_t> bytes;
        const bool on = sink.buffer_on;
        sink.buffer_on = false;
        sink.set_file(&bytes);
        io_.send_message(kind_is_message(e.kind) ? ei : e.ref);
        // The vector is local, so the sink must let go of it before this block ends; the user's B
        // switch then goes back to what it was.
        sink.set_file(nullptr);
        sink.buffer_on = on;
        for (std::uint8_t b : bytes) sink.append_to_buffer(b);
    } else if (e.kind != Kind::special) {
        word(e.value);
    }
    message_ = "writting " + e.name + " in OUT buffer";
}

void Editor::reset_all() {
    for (Element& e : d_.elements) {
        switch (e.kind) {
        case Kind::num: case Kind::choice: e.value = e.def; break;
        case Kind::string: case Kind::save: case Kind::load:
            // The default text may be shorter or longer than the field; cutting and padding bring
            // it to display_len.
            e.text = e.default_text.substr(0, e.text.size());
            e.text.resize(static_cast<std::size_t>(e.display_len), ' ');
            e.value = 0;
            break;
        case Kind::table_n: case Kind::table_c: std::fill(e.words.begin(), e.words.end(), e.def); break;
        case Kind::buffer: std::fill(e.words.begin(), e.words.end(), 0); break;
        default: break;
        }
    }
    // This needs a second pass, because a table's selection depends on its index element, which
    // may stand later in the list and must have been reset first.
    for (Element& e : d_.elements)
        if (kind_is_table(e.kind)) e.value = table_selection(d_, e);
    prop_.initial_computation();
}

// The branches are tried in order, and the order carries meaning: a text field claims aD before
// the general aD further down, and a digit typed there goes into the text, while on a number it
// opens numeric_entry().
bool Editor::main_key(KeyCode k) {
    const Index ei = field_element();
    // A separator stands in for no field, so the text and numeric tests fail and the branches
    // behind them can index elements with ei.
    const Kind kind = ei == NONE ? Kind::separator : d_.elements[ei].kind;
    const bool text = kind_is_bytes(kind);
    const Index p = page_index();
    if (k == key::PGUP || k == key::PGDOWN) {
        if (p != NONE) enter_page(d_.editor.current + (k == key::PGUP ? -1 : 1));
    } else if (k == key::CTRL_LEFT || k == key::CTRL_RIGHT || k == key::CTRL_UP || k == key::CTRL_DOWN) {
        nearest_box(k);
    } else if (k == alt_letter('n') || k == alt_letter('p')) {
        if (p != NONE) enter_box(d_.pages[p].current + (k == alt_letter('n') ? 1 : -1));
    } else if (k == key::UP || k == key::DOWN) {
        const Index fb = field_box();
        if (fb != NONE) set_field(d_.boxes[fb].current + (k == key::UP ? -1 : 1), k == key::UP ? -1 : 1);
    } else if (k == key::TAB || k == key::BACKTAB) {
        history_step(k == key::TAB ? 1 : -1);
    } else if (k == key::F5 || k == key::F6) {
        change_value(k == key::F5 ? -1 : 1, false);
    } else if ((k == key::F7 || k == key::F8) && ei != NONE) {
        change_value(k == key::F7 ? -d_.elements[ei].step : d_.elements[ei].step, false);
    } else if (k == alt_f(5) || k == alt_f(6) || k == alt_f(7) || k == alt_f(8)) {
        change_index(k == alt_f(5) ? -1 : k == alt_f(6) ? 1 : k == alt_f(7) ? -2 : 2);
    } else if (text && (k == key::ENTER) && kind == Kind::string) {
        activate_field();
    } else if (text && ((k >= 32 && k <= 126) || k == key::INS || k == key::DEL || k == key::BACKSP ||
                        k == key::CTRL_Y || k == key::CTRL_BACKSP || k == alt_letter('d') || k == key::LEFT ||
                        k == key::RIGHT)) {
        text_key(k);
    } else if (is_numeric(kind) && ((k >= '0' && k <= '9') || k == key::ENTER ||
                                    (k == '-' && d_.elements[ei].min < 0))) {
        numeric_entry(k);
    } else if (k == key::ENTER && (kind == Kind::send || kind == Kind::receive)) {
        // Enter fires SEND and RECEIVE fields directly; SAVE and LOAD fields are fired with F4.
        activate_field();
    } else if (k == alt_letter('d')) {
        change_value(0, true);
    } else if (k == alt_letter('z')) {
        if (confirm("Do you really want to reset all variables ?", alt_letter('z'))) reset_all();
    } else if (k == key::F1) {
        draw_help();
        if (hooks_.next_key) hooks_.next_key();
    } else if (k == F2 || k == F3) {
        bool ok = false;
        const std::string name = text_prompt(k == F2 ? "write file" : "read file", ok);
        if (!ok) return true;
        if (k == F2) {
            message_ = transfer::settings_write(d_, name) == 0 ? "variables saved" : "problem while saving...";
        } else if (transfer::settings_read(d_, name)) {
            // Loading replaces stored values without going through propagate(), so the dependent
            // ones are computed afresh here.
            prop_.initial_computation();
            message_ = "variables loaded";
        } else {
            message_ = "problem while loading...";
        }
    } else if (k == F4) {
        activate_field();
        if (ei != NONE && kind != Kind::send && kind != Kind::receive && kind != Kind::save && kind != Kind::load)
            message_.clear();
    } else if (k == alt_letter('m')) {
        io_.sink().midi_on = !io_.sink().midi_on;
    } else if (k == alt_letter('b')) {
        io_.sink().buffer_on = !io_.sink().buffer_on;
    } else if (k == alt_letter('a')) {
        automatic_ = !automatic_;
    } else if (k == alt_letter('c')) {
        bool ok = false;
        const std::string ch = text_prompt("Midi thru channel:", ok);
        const long v = std::strtol(ch.c_str(), nullptr, 10);
        // Text without a number converts to 0 and fails the range test, so the channel stays as it
        // was.
        if (ok && v >= 1 && v <= 16) {
            channel_ = static_cast<int>(v - 1);
            set_special(SPECIAL_CHANNEL, channel_);
        }
    } else if (k == alt_f(1) || k == alt_f(2)) {
        // Adding 15 steps back by one without a negative remainder: 0 goes to 15, shown as channel
        // 16.
        channel_ = (channel_ + (k == alt_f(1) ? 15 : 1)) % 16;
        set_special(SPECIAL_CHANNEL, channel_);
    } else if (k == F9 || k == key::F10 || k == key::F11) {
        const View v = k == F9 ? View::globals : k == key::F10 ? View::out_buffer : View::in_buffer;
        view_ = view_ == v ? View::main : v;
    } else if (k == key::ESC) {
        view_ = View::main;
    } else if (k == CTRL_S) {
        message_ = "sending OUT buffer...";
        draw();
        io_.sink().send_raw(io_.sink().out_buffer());
        message_ = "OUT buffer sent.";
    } else if (k == CTRL_R) {
        message_ = "sending IN buffer...";
        draw();
        std::vector<std::uint8_t> in;
        for (std::uint64_t i = in_start(); i < thru_pos_; ++i) in.push_back(io_.ring().at(i));
        io_.sink().send_raw(in);
        message_ = "IN buffer sent.";
    } else if (k == CTRL_V) {
        append_to_buffer();
    } else if (k == CTRL_F) {
        io_.sink().clear_buffer();
        // The ring itself is not emptied: moving the start up to the bytes examined so far is what
        // makes the IN buffer empty.
        in_base_ = thru_pos_;
        message_ = "buffers cleared.";
    } else if (k == key::ALT_LEFT || k == key::ALT_RIGHT || k == key::ALT_UP || k == key::ALT_DOWN) {
        move_box(k);
    } else if (k == alt_letter('w')) {
        resizing_ = !resizing_;
    } else if (k == alt_letter('l')) {
        bool ok = false;
        const std::string name = text_prompt("load editor", ok);
        if (ok && hooks_.load_editor) {
            message_ = hooks_.load_editor(name);
            // start() runs whatever the hook reported and may change the message, so the hook's
            // text is kept and put back.
            const std::string said = message_;
            start();
            message_ = said;
        }
    } else if (k == alt_letter('s')) {
        message_ = hooks_.save_compiled && hooks_.save_compiled() ? "compilo saved..." : "problem while saving compilo...";
    } else if (k == alt_letter('h')) {
        // only the list views have display modes
    }
    return true;
}

}  // namespace patchedit::editor
