// The Manip menus: the menu lines, the prompts of each command, its message.
#include "seq/ui/manip_menu.h"

#include <array>
#include <string>

#include "seq/edit/manip_length.h"
#include "seq/edit/manip_splice.h"
#include "seq/edit/manip_time.h"
#include "seq/edit/manip_values.h"
#include "seq/ui/dispatch_edit.h"
#include "seq/ui/message_tables.h"
#include "seq/ui/navigation.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// The letter after each "$" must have its case in run_command, whichever page shows it. In the
// closing "$..." the hot character is the full stop, which manip_menu takes as the key for the
// next page.
constexpr std::array<std::string_view, 3> MENUS = {
    "Manip(1/3): $setChannel $transpose chg$velocity com$pression chg$evtVal $...",
    "Manip(2/3): time$xpand $quantize time$glide $humanize legat$o chg$len unped$al $...",
    "Manip(3/3): contin$beat split$key split$channel evtRen$um $...",
};
constexpr int ERROR_NO_SELECTED_BLOCK = 2;
constexpr int WORK_WORKING = 1;

// "±[0..RND]  " after a formula: the plus-minus sign of the screen's font.
constexpr std::string_view RANDOM_TAIL = "\xF1[0..RND]  ";
// Header for both the velocity and the event value command. As the text reads, A=10, B=50 and C=0
// turn 80 into 10 + 40 = 50.
constexpr std::string_view VELOCITY_FORMULA = "v=A+(B/100*v)+(C/192*t)";
constexpr std::string_view LENGTH_FORMULA = "l=A+(B/100*l)";

// One value on the message line behind its header; false on Esc.
bool ask(UiContext& c, std::string_view header, std::string_view prompt, int& value, int min, int max) {
    // Successive prompts share this row, so it is cleared before each header is written.
    c.screen.clear_line(MESSAGE_ROW);
    c.screen.write_text(header);
    const int r = c.prompts.edit_number(prompt, value, min, max, NO_KEY, 0);
    // A field left empty counts as answered; any other result than these two cancels the command.
    return r == NUMBER_STORED || r == NUMBER_EMPTY;
}

// Each prompt starts from the value already in f and writes its answer there. After a cancel f may
// be half filled, so the callers drop it.
bool ask_formula(UiContext& c, std::string_view formula, edit::ValueFormula& f) {
    const std::string header = std::string(formula) + std::string(RANDOM_TAIL);
    return ask(c, header, "A(-127..127)=", f.a, -127, 127) && ask(c, header, "B(-12700..12700%)=", f.b, -12700, 12700) &&
           ask(c, header, "C(-19200..19200%)=", f.c, -19200, 19200) && ask(c, header, "RND(0..127)=", f.rnd, 0, 127);
}

// A menu on the message line; the key, capitals folded.
KeyCode ask_menu(UiContext& c, std::string_view menu) {
    c.menus.show_menu(menu, MESSAGE_LINE);
    KeyCode k = c.keyboard.wait_key();
    // When the input has ended no key will come any more; taking that as Esc makes the menu close.
    if (k == NO_MORE_KEYS) k = key::ESC;
    if (k >= 'A' && k <= 'Z') k += 'a' - 'A';
    c.messages.clear_message();
    return k;
}

// Called after the last prompt and just before the edit, so a cancelled command never shows this
// message. The message of finished then takes its place.
void working(UiContext& c) {
    c.messages.show_work(WORK_WORKING);
    c.screen.hide_cursor();
}

// The edited step runs after a failed edit too, as the result is not tested here.
void finished(UiContext& c, const edit::EditResult& r) {
    show_result(c, r);
    edited(c);
}

// Quantize and humanize also say how many notes kept their place.
void finished(UiContext& c, const edit::MoveResult& r) {
    // With nothing left in place, or after a failure, the plain message is enough. Otherwise a
    // count is added: 1 gives " - 1 note kept its place", 3 gives " - 3 notes kept their place".
    if (r.unmoved == 0 || !r.result.ok()) return finished(c, r.result);
    std::string text(message_text(MessageTable::info, int(r.result.info)));
    text += " - " + std::to_string(r.unmoved) + (r.unmoved == 1 ? " note kept its place" : " notes kept their place");
    // The text is composed, so it is no table entry and show_info cannot show it; the info colour
    // and the until-key mode are passed by hand.
    c.messages.show_message(text, MESSAGE_UNTIL_KEY, c.config.A_MSINFO());
    edited(c);
}

// Runs command `key` on the block; false for a key that is no command.
bool run_command(UiContext& c, KeyCode key, const edit::ManipBlock& b, edit::Random& random, int note_key) {
    song::Song& song = c.song;
    // Every case asks all its values before it calls the edit, so cancelling leaves the song
    // unchanged. The result true means that the key was a command, even a cancelled one. The
    // defaults are locals: each use starts from them again, not from the last answers.
    switch (key) {
    case 's': {
        int channel = 1;
        if (!ask(c, "", "Midi channel (1..16)=", channel, 1, 16)) return true;
        working(c);
        finished(c, edit::set_channel(song, b, channel));
        return true;
    }
    case 't': {
        // Twelve semitones down, one octave, is the value offered first.
        int d = -12;
        if (!ask(c, "", "Key transpose (-127..127)=", d, -127, 127)) return true;
        working(c);
        finished(c, edit::transpose(song, b, d));
        return true;
    }
    case 'v': {
        edit::ValueFormula f;
        if (!ask_formula(c, VELOCITY_FORMULA, f)) return true;
        working(c);
        finished(c, edit::change_velocity(song, b, f, random));
        return true;
    }
    case 'p': {
        int threshold = 0, ratio = 100;
        if (!ask(c, "Compression ", "threshold(-127..127)=", threshold, -127, 127) ||
            !ask(c, "Compression ", "ratio(1..12700%)=", ratio, 1, 12700))
            return true;
        working(c);
        finished(c, edit::compress(song, b, threshold, ratio));
        return true;
    }
    case 'e': {
        int number = 0;
        edit::ValueFormula f;
        // One number selects any kind of event: 0..127 are the controllers and 128..131 the other
        // kinds named in the prompt. The renumber command uses the same scale.
        if (!ask(c, "", "Event number (0..127:ctrl,128:aft,129:prg,130:bdr,131:tpo)=", number, 0, 131) ||
            !ask_formula(c, VELOCITY_FORMULA, f))
            return true;
        working(c);
        finished(c, edit::change_event_values(song, b, number, f, random));
        return true;
    }
    case 'x': {
        int rate = 100;
        if (!ask(c, "", "Time expand rate (1..10000%)=", rate, 1, 10000)) return true;
        working(c);
        finished(c, edit::time_expand(song, b, rate));
        return true;
    }
    case 'q': {
        int divisor = 4, rate = 0, swing = 50;
        if (!ask(c, "Quantization ", "beat divisor (1..192)=", divisor, 1, 192) ||
            !ask(c, "Quantization ", "rate (0..100%)=", rate, 0, 100) ||
            !ask(c, "Quantization ", "swing (0..100%)=", swing, 0, 100))
            return true;
        working(c);
        // The type of the result picks the overload of finished that can report unmoved notes;
        // humanize works the same way.
        finished(c, edit::quantize(song, b, divisor, rate, swing));
        return true;
    }
    case 'g': {
        int d = 0;
        if (!ask(c, "", "Number of ticks to glide (-191..191)=", d, -191, 191)) return true;
        working(c);
        finished(c, edit::time_glide(song, b, d));
        return true;
    }
    case 'h': {
        int max = 6;
        if (!ask(c, "", "Max number of ticks to glide (0..191)=", max, 0, 191)) return true;
        working(c);
        finished(c, edit::humanize(song, b, max, random));
        return true;
    }
    case 'o': {
        int gap = 1;
        if (!ask(c, "", "Gap between notes in ticks (1..191)=", gap, 1, 191)) return true;
        working(c);
        finished(c, edit::legato(song, b, gap));
        return true;
    }
    case 'l': {
        // These defaults give every note the length 48, as B=0 drops the old length from the
        // formula; A=0 with B=200 would turn 30 into 60. There is no C prompt because this formula
        // has no time term.
        int a = 48, bp = 0, rnd = 0;
        const std::string header = std::string(LENGTH_FORMULA) + std::string(RANDOM_TAIL);
        if (!ask(c, header, "A(-192*100..192*100)=", a, -19200, 19200) ||
            !ask(c, header, "B(-1000..1000%)=", bp, -1000, 1000) || !ask(c, header, "RND(0..192*100)=", rnd, 0, 19200))
            return true;
        working(c);
        finished(c, edit::change_lengths(song, b, a, bp, rnd, random));
        return true;
    }
    case 'a': {
        const KeyCode k = ask_menu(c, "delete pedal controllers $no $yes");
        // Only Esc cancels here. Any key other than y counts as no, and the command still runs.
        if (k == key::ESC) return true;
        working(c);
        finished(c, edit::unpedal(song, b, k == 'y'));
        return true;
    }
    case 'b':
        working(c);
        finished(c, edit::block_continuity(song, b));
        return true;
    case 'k': {
        int lo = note_key, hi = 127;
        if (!ask(c, "", "Lower limit key (0..127)=", lo, 0, 127) || !ask(c, "", "Upper limit key (0..127)=", hi, 0, 127))
            return true;
        // Equal limits are accepted and select a single key, such as 60 and 60. Crossed ones, such
        // as 60 and 59, end the command with no message and before any change.
        if (hi < lo) {
            c.messages.clear_message();
            return true;
        }
        const KeyCode k = ask_menu(c, "duplicate other events $no track$1 track$2 $both");
        edit::SplitOthers others;
        switch (k) {
        case 'n': others = edit::SplitOthers::none; break;
        case '1': others = edit::SplitOthers::first; break;
        case '2': others = edit::SplitOthers::second; break;
        case 'b': others = edit::SplitOthers::both; break;
        // Any other key cancels, so others has a value whenever split_by_key is reached.
        default: return true;
        }
        working(c);
        finished(c, edit::split_by_key(song, b, lo, hi, others));
        select_track(c, true);  // the first new track is the current one
        c.ui.redraw = REDRAW_ALL;
        return true;
    }
    case 'c':
        working(c);
        // Nothing is asked for this command: it runs as soon as its key is pressed.
        finished(c, edit::split_by_channel(song, b));
        c.ui.redraw = REDRAW_ALL;
        return true;
    case 'u': {
        int from = 0, to = 0;
        constexpr std::string_view header = "Evt number (0..127:ctrl,128:aft,129:prg,130:bdr,131:tpo) ";
        if (!ask(c, header, " n1=", from, 0, 131) || !ask(c, header, " n2=", to, 0, 131)) return true;
        working(c);
        finished(c, edit::renumber_events(song, b, from, to));
        return true;
    }
    default: return false;
    }
}

}  // namespace

void manip_menu(UiContext& c, edit::Random& random, int note_key) {
    if (!c.idle()) return;
    int page = 0;
    for (;;) {
        // The pages can be turned without a selection, since the block is looked up only after
        // another key is chosen. After page index 2 comes (2 + 1) % 3 = 0.
        const KeyCode k = menu_choice(c, 'b', MENUS[page]);
        if (k == key::ENTER || k == '.') {
            page = (page + 1) % int(MENUS.size());
            continue;
        }
        if (k == key::ESC) return;
        // This test comes before the key is examined, so without a block even a key that is no
        // command gets the error.
        const auto block = edit::manip_block(c.song);
        if (!block) {
            c.messages.show_error(ERROR_NO_SELECTED_BLOCK);
            return;
        }
        // The result is not needed: the menu closes after any key that gets this far, command or
        // not.
        run_command(c, k, *block, random, note_key);
        return;
    }
}

}  // namespace seq::ui
