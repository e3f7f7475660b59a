/*
 * Changes the current track's settings from keys or from values received over MIDI. var_view_key
 * either moves the column cursor or opens the column's edit; edit_track_setting then runs a
 * SettingEditor once, which picks the handler by column. A handler takes its value from a step
 * key, a prompt, the '*' default or a learned value, stores it in the track header or hands it to
 * the services, and during a pass has the engine's entry brought up to date. Channel and looping
 * settings are refused during a pass. The column comes back as a result because the filter menu
 * can move it.
 */
#include "seq/ui/var_settings.h"

#include <algorithm>
#include <string>

#include "seq/ui/view_frame.h"
#include "seq/ui/view_var.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// What a digit (and a minus sign) does on a column.
enum class Digits { none, prompt, signed_prompt };

// step is what F7 and F8 subtract and add; digits tells whether a digit opens the prompt, and
// signed_prompt lets a minus sign open it too.
struct ColumnKeys {
    int step;
    Digits digits;
};

// Indexed by column 0..20 (0 and 4 are never selected).
constexpr ColumnKeys COLUMN_KEYS[21] = {
    {0, Digits::none},           {0, Digits::none},           {8, Digits::prompt},         {10, Digits::signed_prompt},
    {0, Digits::none},           {10, Digits::signed_prompt}, {10, Digits::signed_prompt}, {12, Digits::signed_prompt},
    {10, Digits::signed_prompt}, {6, Digits::signed_prompt},  {8, Digits::prompt},         {10, Digits::prompt},
    {0, Digits::none},           {0, Digits::none},           {0, Digits::none},           {0, Digits::none},
    {0, Digits::none},           {0, Digits::none},           {0, Digits::none},           {0, Digits::none},
    {10, Digits::signed_prompt},
};

// Columns 13..19 are the seven filter kinds, bit 0..6 in that order, so column - COL_FILTER_KINDS
// is the bit number.
constexpr int COL_NAME = 1, COL_CHANNEL = 2, COL_PATCH = 3, COL_STATUS = 4, COL_VOLUME = 5, COL_BALANCE = 6,
              COL_KEY = 7, COL_VELOCITY = 8, COL_DELAY = 9, COL_LOOPING_BEAT = 10, COL_LOOPS = 11,
              COL_FILTERS = 12, COL_FILTER_KINDS = 13, COL_BANK = 20;

// The filter kinds' letters in the filter menu, bit 0..6.
constexpr char FILTER_LETTERS[] = "nAcpabt";

bool is_digit(KeyCode k) { return k >= '0' && k <= '9'; }
// Any other result of the prompt leaves the setting as it was.
bool answered(int r) { return r == NUMBER_STORED || r == NUMBER_EMPTY; }

// The step a key gives (F5 -1, F6 +1, F7 -step, F8 +step), 0 for none.
int step_of(KeyCode key, int step) {
    switch (key) {
    case key::F5: return -1;
    case key::F6: return 1;
    case key::F7: return -step;
    case key::F8: return step;
    default: return 0;
    }
}

// Tells whether a key starts an edit on the column. The column indexes COLUMN_KEYS unchecked, so
// it must lie in 0..20; var_view_key clamps it first.
bool opens_column(int column, KeyCode key) {
    switch (key) {
    case key::ENTER:
    case '*':
    case 'r':
    case key::F5:
    case key::F6:
    case key::F7:
    case key::F8: return true;
    case '+': return column >= COL_FILTERS;
    case '-': return column >= COL_FILTERS || COLUMN_KEYS[column].digits == Digits::signed_prompt;
    default: return is_digit(key) && COLUMN_KEYS[column].digits != Digits::none;
    }
}

// The column a hot letter selects (f: the first filter column), or 0.
int column_of_letter(KeyCode key) {
    // Tested before the table, so f gives the filter switch whatever letters the table holds. The
    // 0 returned for no match is never a selectable column, which lets the caller use the result
    // as a condition.
    if (key == 'f') return COL_FILTERS;
    for (int col = 1; col <= VAR_COLUMN_LAST; ++col)
        if (VAR_COLUMNS[col].letter == key) return col;
    return 0;
}

// Lives for one edit. h_ refers to the header in the song itself, so a store takes effect at once;
// slot_ names the same track to the services. learned_ is -1 when a key started the edit, else the
// received value, and only initial() looks at it.
class SettingEditor {
public:
    SettingEditor(UiContext& c, int column, KeyCode key, int learned)
        : c_(c), h_(c.track()), slot_(c.current_track()), column_(column), key_(key), learned_(learned) {}

    int run() {
        if (column_ == COL_NAME && !h_.holds_data()) return column_;  // nothing to name
        c_.messages.clear_message();
        switch (column_) {
        case COL_NAME: name(); break;
        case COL_CHANNEL: channel(); break;
        case COL_PATCH: initial(InitialSetting::patch); break;
        case COL_VOLUME: initial(InitialSetting::volume); break;
        case COL_BALANCE: initial(InitialSetting::balance); break;
        case COL_BANK: initial(InitialSetting::bank); break;
        case COL_KEY: transpose_or_delay(h_.key_transpose, "Key transpose (-128..127)=", -128, 127); break;
        case COL_VELOCITY:
            transpose_or_delay(h_.velocity_transpose, "Velocity transpose (-128..127)=", -128, 127);
            break;
        case COL_DELAY: transpose_or_delay(h_.delay, "Delay (-191..191)=", -191, 191); break;
        case COL_LOOPING_BEAT: looping_beat(); break;
        case COL_LOOPS: loop_count(); break;
        case COL_FILTERS: filters_switch(); break;
        default:
            // Column 15, for example, is bit 2, the letter c in the filter menu.
            if (column_ > COL_FILTERS && column_ < COL_BANK) filter_kind(column_ - COL_FILTER_KINDS);
            break;
        }
        // Reached also when a handler gave up without a change, so a cancelled prompt is wiped
        // too. The redraw request is only ever raised, which keeps a pending REDRAW_ALL.
        c_.messages.clear_message();
        // Companions on the same instrument may have changed too: every row.
        c_.ui.redraw = std::max(c_.ui.redraw, REDRAW_PARTS);
        return column_;
    }

private:
    bool pass() const { return !c_.idle(); }

    // The step of F5..F8 (clamped), else the column's prompt on the message line
    // with the opening key as its first key; false when nothing is to change.
    // `emptied` tells an emptied prompt (Enter on no text) from a number.
    bool ask(const char* prompt, int& value, int min, int max, int step, bool* emptied = nullptr) {
        // A step ends here without a prompt and leaves emptied untouched, so callers set it to
        // false first. Example: volume 120 with F8 is 130, clamped to 127.
        if (const int d = step_of(key_, step)) {
            value = std::clamp(value + d, min, max);
            return true;
        }
        c_.screen.set_pos(TEXT_FIRST_COLUMN, MESSAGE_ROW);
        const int r = c_.prompts.edit_number(prompt, value, min, max, key_, 0);
        if (emptied) *emptied = r == NUMBER_EMPTY;
        return answered(r);
    }

    // The text is cut to NAME_SIZE - 1 and the whole field zeroed before the copy: that keeps a
    // closing zero and leaves no tail of a longer old name. A cancelled prompt changes nothing.
    void name() {
        std::string name = h_.name;
        c_.screen.set_pos(TEXT_FIRST_COLUMN, MESSAGE_ROW);
        if (!c_.prompts.edit_text("Track name", name, song::NAME_SIZE - 1)) return;
        name.resize(std::min<std::size_t>(name.size(), song::NAME_SIZE - 1));
        std::fill(std::begin(h_.name), std::end(h_.name), '\0');
        std::copy(name.begin(), name.end(), h_.name);
    }

    void channel() {
        if (pass()) return;
        UiServices& sv = c_.services;
        if (key_ == 'r') {
            // Must come before the channel changes: afterwards the slot would lead to the new
            // instrument, and the notes on the old one would keep sounding.
            sv.silence_track(slot_);
            // The other port, with a fixed channel again.
            const int ch = h_.channel() + 1;
            // Shown numbers are 1..16 for MIDI and 17..32 for FM. A MIDI track with channel() 2 is
            // shown as 3 and becomes 19; a second r brings it back to 3.
            song::set_shown_channel(h_, h_.port == song::PORT_FM ? ch : ch + 16);
            after_channel_change();
            return;
        }
        int n = song::shown_channel(h_);
        if (key_ == '*') {
            n = 1;
        } else {
            bool emptied = false;
            if (!ask("Midi channel (1..16:midi,17..32:fm,0:any midi)=", n, 0, 32, COLUMN_KEYS[COL_CHANNEL].step,
                     &emptied))
                return;
            // An emptied prompt means 0, any MIDI channel.
            if (emptied) n = 0;
        }
        sv.silence_track(slot_);
        song::set_shown_channel(h_, n);
        // With 0 there is no fixed instrument, so there are no settings to share or send.
        if (n > 0) after_channel_change();
    }

    // A fixed channel: the instrument's settings are those of the tracks that
    // share it; with none, the track's own are sent to it.
    void after_channel_change() {
        if (!c_.song.share_initial_settings(slot_, true)) c_.services.send_initial_settings(slot_);
    }

    // Sets an initial value, which needs a fixed channel; without one the key or learned value has
    // no effect. Inside this method -1 means none for every kind, and the stored form is restored
    // just before the value is handed on.
    void initial(InitialSetting kind) {
        if (!h_.has_fixed_channel()) return;
        const bool bank = kind == InitialSetting::bank;
        const int max = bank ? 16383 : 127;
        int value = current_initial(kind);
        bool send = true;
        // A learned value is stored but not sent out again, and it skips both the '*' default and
        // the prompt.
        if (learned_ >= 0) {
            value = learned_;
            send = false;
        } else if (key_ == '*') {
            value = kind == InitialSetting::patch ? 0 : kind == InitialSetting::volume ? 100
                    : kind == InitialSetting::balance ? 63 : -1;
        } else {
            // Indexed by the enum's value, so the texts must stay in the order patch, volume,
            // balance, bank.
            static constexpr const char* PROMPTS[] = {
                "Initial patch number (0..127,-1:no)=", "Initial volume (0..127,-1:no)=",
                "Initial balance (0..127,-1:no)=", "Initial bank number (0..16383,-1:no)="};
            bool emptied = false;
            if (!ask(PROMPTS[static_cast<int>(kind)], value, -1, max, COLUMN_KEYS[column_].step, &emptied)) return;
            if (emptied) value = -1;
        }
        // A new sound: what the old one left sounding goes first (not for a
        // program the keyboard sent itself, whose notes the player holds).
        if (send && !pass() && (kind == InitialSetting::patch || bank)) c_.services.silence_track(slot_);
        // None is 128 for the byte-sized values, -1 for the bank.
        if (value < 0 && !bank) value = song::NO_VALUE;
        // The header is not written here: the service sets the value for this slot and for the
        // tracks sharing its port and channel, which keeps them alike.
        c_.services.apply_initial_setting(kind, value, slot_, send);
    }

    // Turns the stored none (128 or above, for the bank any negative number) into -1, so that
    // steps join up with the range: from none, F6 gives 0 and F8 on the patch column gives 9.
    int current_initial(InitialSetting kind) const {
        int v = 0;
        switch (kind) {
        case InitialSetting::patch: v = h_.initial_patch; break;
        case InitialSetting::volume: v = h_.initial_volume; break;
        case InitialSetting::balance: v = h_.initial_balance; break;
        case InitialSetting::bank: return h_.initial_bank < 0 ? -1 : h_.initial_bank;
        }
        return v >= song::NO_VALUE ? -1 : v;
    }

    template <class T>
    void transpose_or_delay(T& field, const char* prompt, int min, int max) {
        // During a pass the key transpose is refused for a track without a fixed channel; velocity
        // and delay may still change.
        if (column_ == COL_KEY && pass() && !h_.has_fixed_channel()) return;
        int value = field;
        if (key_ == '*')
            value = 0;
        else if (!ask(prompt, value, min, max, COLUMN_KEYS[column_].step))
            return;
        // The cast would cut a value that does not fit, so each caller's min and max must lie
        // within the field's type.
        field = static_cast<T>(value);
        // An FM channel plays the key plus the transpose: the notes it holds
        // are let go, or their note-offs would miss them.
        if (column_ == COL_KEY && h_.port == song::PORT_FM) c_.services.silence_track(slot_);
        // The entry takes its settings from the slot, so the field has to be stored before this
        // call.
        if (pass()) c_.services.update_entry(slot_, false);
    }

    void looping_beat() {
        if (pass()) return;
        // A stored beat beyond the last possible one counts as 0 when the prompt opens or a step
        // is taken.
        int value = h_.looping_beat > song::MAX_BEATS - 1 ? 0 : h_.looping_beat;
        if (key_ == '*')
            value = 0;
        else if (!ask("Looping beat (0..9999)=", value, 0, song::MAX_BEATS - 1, COLUMN_KEYS[column_].step))
            return;
        h_.looping_beat = static_cast<std::uint16_t>(value);
        // The length depends on the looping settings, so it is worked out after the store.
        c_.song.song_length();
    }

    void loop_count() {
        if (pass()) return;
        // Looping that is off starts from 0, even though the header still keeps a count. Example:
        // with 4 loops, '*' only sets the off bit, and F6 then gives 1, not 5.
        int value = h_.looping_on() ? h_.loop_count() : 0;
        if (key_ == '*')
            value = 0;
        else if (!ask("Number of loop (0..99,100:inf)=", value, 0, song::LOOPS_ENDLESS, COLUMN_KEYS[column_].step))
            return;
        if (value > 0)
            h_.loops = static_cast<std::uint8_t>(value);  // looping on
        else
            h_.loops |= song::LOOPS_OFF;  // off; the count is kept
        c_.song.song_length();
    }

    // '*' clears the switch and every kind, while '-' clears only the switch and keeps the chosen
    // kinds for the next time it is turned on. The other keys that open this column, f among them,
    // lead to the menu.
    void filters_switch() {
        std::uint8_t f = h_.filters;
        switch (key_) {
        case key::ENTER: f ^= song::FILTERS_ON; break;
        case '*': f = 0; break;
        case '+': f |= song::FILTERS_ON; break;
        case '-': f &= static_cast<std::uint8_t>(~song::FILTERS_ON); break;
        default: f = filter_menu(f); break;
        }
        set_filters(f);
    }

    std::uint8_t filter_menu(std::uint8_t f) {
        const bool on = f & song::FILTERS_ON;
        c_.menus.show_menu(on ? "Filters: $f(off) $note poly$Aft $ctrlchg $prgchg mono$aft $bender $tempo"
                              : "Filters: $f(on)",
                           MESSAGE_LINE);
        const KeyCode k = c_.keyboard.wait_key();
        if (k == 'f') return static_cast<std::uint8_t>(f ^ song::FILTERS_ON);
        // While the filters are off only f acts, as the shorter menu shows; any other key returns
        // the flags unchanged.
        if (!on || k <= 0 || k > 127) return f;
        for (int bit = 0; bit < 7; ++bit)
            if (FILTER_LETTERS[bit] == k) {
                // The cursor follows the chosen kind: p is bit 3, so the column becomes 16 and the
                // flags change by 0x08. Case matters, since A is bit 1 and a is bit 4.
                column_ = COL_FILTER_KINDS + bit;
                return static_cast<std::uint8_t>(f ^ (1 << bit));
            }
        return f;
    }

    // Changes one kind and leaves the main switch alone, so kinds can be chosen while the filters
    // are off. Step keys and r open the column but do nothing here.
    void filter_kind(int bit) {
        std::uint8_t f = h_.filters;
        const auto mask = static_cast<std::uint8_t>(1 << bit);
        switch (key_) {
        case key::ENTER: f ^= mask; break;
        case '*':
        case '-': f &= static_cast<std::uint8_t>(~mask); break;
        case '+': f |= mask; break;
        default: return;
        }
        set_filters(f);
    }

    void set_filters(std::uint8_t f) {
        // Must be taken before the store, or no change would ever be seen. Notes are released only
        // when this edit starts filtering them: with notes already filtered, toggling tempo
        // changes just 0x40 and leaves sounding notes alone.
        const std::uint8_t changed = f ^ h_.filters;
        h_.filters = f;
        if (!pass()) return;
        // Notes filtered out now: what the track left sounding is released,
        // and the wait for the engine ends with the pass as well.
        const bool notes_now_off = (changed & (song::FILTERS_ON | 0x01)) && (f & song::FILTERS_ON) && (f & 0x01);
        c_.services.update_entry(slot_, notes_now_off);
    }

    UiContext& c_;
    song::TrackHeader& h_;
    int slot_;
    int column_;
    KeyCode key_;
    int learned_;
};

}  // namespace

// Moves one column, with direction -1 or 1, stepping over the status column and wrapping at the
// ends: 3 goes right to 5, 20 goes right to 1, and 1 goes left to 20.
int next_var_column(int column, int direction) {
    column += direction;
    if (column == COL_STATUS) column += direction;
    if (column < VAR_COLUMN_NAME) column = VAR_COLUMN_LAST;
    if (column > VAR_COLUMN_LAST) column = VAR_COLUMN_NAME;
    return column;
}

// Callers that track the cursor must take over the returned column, which differs from the one
// passed in when the filter menu picked a kind.
int edit_track_setting(UiContext& c, int column, KeyCode key, int learned) {
    return SettingEditor(c, column, key, learned).run();
}

void var_view_key(UiContext& c, KeyCode key) {
    UiState& ui = c.ui;
    int& column = ui.var_column;
    column = std::clamp(column, VAR_COLUMN_NAME, VAR_COLUMN_LAST);
    const int before = column;
    bool open = false;
    switch (key) {
    case key::HOME: column = VAR_COLUMN_NAME; break;
    case key::END: column = VAR_COLUMN_LAST; break;
    case key::LEFT: column = next_var_column(column, -1); break;
    case key::RIGHT: column = next_var_column(column, 1); break;
    default:
        // A column letter wins over the keys that open a column. Only n and f also start the edit;
        // the other letters just select, and a further key such as Enter opens the column.
        if (const int col = column_of_letter(key)) {
            column = col;
            open = key == 'n' || key == 'f';
        } else {
            open = opens_column(column, key);
        }
        break;
    }
    // Columns without a letter leave the menu's highlight where it was.
    if (column != before)
        if (const char l = VAR_COLUMNS[column].letter) c.menus.select_hot(l, COMMAND_MENU_LINE);
    if (open) column = edit_track_setting(c, column, key, -1);
}

void take_learned_settings(UiContext& c) {
    // Taking the values clears them, so each is applied once, and on a track without a fixed
    // channel they are dropped. The tests use >= 0 because 0 is a real value. NO_KEY keeps the
    // editor from reading a key, and the view's column cursor stays put.
    const LearnedValues v = c.services.take_learned_values();
    if (v.program >= 0) edit_track_setting(c, COL_PATCH, NO_KEY, v.program);
    if (v.volume >= 0) edit_track_setting(c, COL_VOLUME, NO_KEY, v.volume);
    if (v.balance >= 0) edit_track_setting(c, COL_BALANCE, NO_KEY, v.balance);
}

}  // namespace seq::ui
