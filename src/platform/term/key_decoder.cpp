/*
 * Turns raw terminal bytes into key codes and queues them for pop_key. feed appends to buffer_ and
 * runs parse, which calls parse_one at the front repeatedly; the leading bytes decide whether
 * byte_key, alt_byte_key, parse_high or parse_sequence takes over. Each attempt returns a Step,
 * and an incomplete one stops the loop with its bytes kept for the next feed. expire and flush
 * take the same path with final set, which forces a decision on what is left. feed itself does not
 * check the timeout, so late bytes join pending ones unless expire runs first.
 */
#include "platform/term/key_decoder.h"

#include <array>
#include <cctype>
#include <vector>

#include "shared/screen/cp437.h"

namespace platform::term {
namespace {

using namespace shared::screen;

constexpr char ESC = 0x1B;
constexpr std::size_t MAX_SEQUENCE = 64;  // longer is no key: swallowed

// Modifier bits as terminals encode them (parameter - 1).
constexpr int MOD_SHIFT = 1;
constexpr int MOD_ALT = 2;
constexpr int MOD_CTRL = 4;
constexpr int MOD_MASK = 0x0F;  // kitty adds caps and num lock above

// Result of one parse attempt at the front of the input. With complete false, more bytes are
// needed and length stays 0; a complete step must have a length of at least 1, or the loop in
// KeyDecoder::parse would never advance.
struct Step {
    bool complete = true;
    std::size_t length = 0;
    KeyCode key = NO_KEY;  // NO_KEY: swallowed
};

Step incomplete() { return {false, 0, NO_KEY}; }
Step done(std::size_t length, KeyCode key) { return {true, length, key}; }

// The grey keys: plain, with Ctrl, with Alt (Shift gives the plain code).
struct NavKey {
    KeyCode plain, ctrl, alt;
};
constexpr NavKey NAV_UP{key::UP, key::CTRL_UP, key::ALT_UP};
constexpr NavKey NAV_DOWN{key::DOWN, key::CTRL_DOWN, key::ALT_DOWN};
constexpr NavKey NAV_LEFT{key::LEFT, key::CTRL_LEFT, key::ALT_LEFT};
constexpr NavKey NAV_RIGHT{key::RIGHT, key::CTRL_RIGHT, key::ALT_RIGHT};
constexpr NavKey NAV_HOME{key::HOME, key::CTRL_HOME, key::ALT_HOME};
constexpr NavKey NAV_END{key::END, key::CTRL_END, key::ALT_END};
constexpr NavKey NAV_PGUP{key::PGUP, key::CTRL_PGUP, key::ALT_PGUP};
constexpr NavKey NAV_PGDOWN{key::PGDOWN, key::CTRL_PGDOWN, key::ALT_PGDOWN};
constexpr NavKey NAV_INS{key::INS, key::CTRL_INS, key::ALT_INS};
constexpr NavKey NAV_DEL{key::DEL, key::CTRL_DEL, key::ALT_DEL};

// Alt wins over Ctrl when both are held, because a key has one code per modifier and none for
// combinations: mods 6 (Alt and Ctrl) gives k.alt.
KeyCode nav(const NavKey& k, int mods) {
    if (mods & MOD_ALT) return k.alt;
    if (mods & MOD_CTRL) return k.ctrl;
    return k.plain;
}

// Only one modifier can reach function_key, so they are ranked Alt, Ctrl, Shift: mods 5 (Shift and
// Ctrl) on n = 5 gives the Ctrl form of F5.
KeyCode fkey(int n, int mods) {
    Modifier m = Modifier::none;
    if (mods & MOD_ALT)
        m = Modifier::alt;
    else if (mods & MOD_CTRL)
        m = Modifier::ctrl;
    else if (mods & MOD_SHIFT)
        m = Modifier::shift;
    return function_key(n, m);
}

// A character with modifiers, as the PC's BIOS reports it.
KeyCode char_key(char32_t cp, int mods) {
    const bool shift = mods & MOD_SHIFT, alt = mods & MOD_ALT, ctrl = mods & MOD_CTRL;
    // These codes come before the general ranges since their modified forms are special keys, not
    // characters. Here Ctrl outranks Alt for Enter and Backspace, whereas for letters below Alt
    // outranks Ctrl.
    switch (cp) {
    case 13: return ctrl ? key::CTRL_ENTER : alt ? extended_key(0x1C) : key::ENTER;
    case 10: return key::CTRL_ENTER;
    case 9: return shift ? key::BACKTAB : ctrl ? extended_key(0x94) : alt ? extended_key(0xA5) : key::TAB;
    case 27: return alt ? extended_key(0x01) : key::ESC;
    case 8:
    case 127: return ctrl ? key::CTRL_BACKSP : alt ? extended_key(0x0E) : key::BACKSP;
    case 32: return alt ? extended_key(0x39) : ' ';
    default: break;
    }
    if (cp >= 'a' && cp <= 'z') {
        if (alt) return alt_letter(static_cast<char>(cp));
        // Ctrl+letter is the control code 1 to 26, counted from the letter's place: 'c' gives 99 -
        // 97 + 1 = 3. The capital branch below gives the same codes.
        if (ctrl) return static_cast<KeyCode>(cp - 'a' + 1);
        return shift ? static_cast<KeyCode>(cp - 'a' + 'A') : static_cast<KeyCode>(cp);
    }
    if (cp >= 'A' && cp <= 'Z') {
        if (alt) return alt_letter(static_cast<char>(cp));
        if (ctrl) return static_cast<KeyCode>(cp - 'A' + 1);
        return static_cast<KeyCode>(cp);
    }
    if (cp > 32 && cp < 127) {
        if (alt) return alt_of_char(static_cast<char>(cp));
        // Outside the letters just these characters have a Ctrl code. Each pair shares one key on
        // a US keyboard, so the result is the same whether the terminal reports the shifted or the
        // unshifted character.
        if (ctrl) {
            switch (cp) {
            case '2': case '@': return extended_key(0x03);
            case '6': case '^': return 30;
            case '-': case '_': return 31;
            case '[': return 27;
            case '\\': return 28;
            case ']': return 29;
            default: return NO_KEY;
            }
        }
        return static_cast<KeyCode>(cp);
    }
    // The kitty protocol's keypad keys.
    static constexpr char32_t KP_0 = 57399, KP_EQUAL = 57415;
    if (cp >= KP_0 && cp <= KP_EQUAL) {
        // Indexed by distance from KP_0, so the order must follow the protocol's numbering and the
        // size must be 57415 - 57399 + 1 = 17. Going through char_key again lets modifiers apply:
        // 57414 is index 15, '\r', and with Ctrl becomes CTRL_ENTER.
        static constexpr std::array<char, 17> KP = {'0', '1', '2', '3', '4', '5', '6', '7', '8',
                                                    '9', '.', '/', '*', '-', '+', '\r', '='};
        return char_key(static_cast<unsigned char>(KP[cp - KP_0]), mods);
    }
    int c = unicode_to_cp437(cp);
    return c > 0 ? c : NO_KEY;
}

// A control byte or printable ASCII byte on its own.
KeyCode byte_key(unsigned char b, const DecoderOptions& o) {
    if (b == 0x7F) return key::BACKSP;
    if (b == 0x08) return o.backspace_is_del ? key::CTRL_BACKSP : key::BACKSP;
    if (b == 0x00) return extended_key(0x03);  // Ctrl+@, Ctrl+2
    return b;
}

// The Alt form of a byte following Esc (or carrying 8-bit meta).
KeyCode alt_byte_key(unsigned char b) {
    // Backspace, Enter and Tab must be tested before the range 1 to 26 below, which would
    // otherwise turn them into Alt+H, Alt+M and Alt+I.
    if (b == 0x7F || b == 0x08) return extended_key(0x0E);
    if (b == '\r') return extended_key(0x1C);
    if (b == '\t') return extended_key(0xA5);
    // A control byte after Esc loses its Ctrl and becomes the Alt letter: byte 1 gives Alt+A.
    if (b >= 1 && b <= 26) return alt_letter(static_cast<char>('a' + b - 1));
    if (b >= 32 && b < 127) return alt_of_char(static_cast<char>(b));
    return NO_KEY;
}

// main and sub always grow together, so one index serves both. A parameter left empty is stored as
// -1 in main, which get replaces with the caller's default, just as for a parameter that is not
// there.
struct Params {
    char prefix = 0;           // '?', '>', '<', '=' or 0
    std::vector<int> main;     // first field of each parameter
    std::vector<int> sub;      // second field (kitty event type), 0 when absent
    int get(std::size_t i, int dflt) const { return i < main.size() && main[i] >= 0 ? main[i] : dflt; }
};

// Parameters between the introducer and the final byte: "1;5", "97;3:1".
Params parse_params(std::string_view p) {
    Params out;
    if (!p.empty() && (p[0] == '?' || p[0] == '>' || p[0] == '<' || p[0] == '=')) {
        out.prefix = p[0];
        p.remove_prefix(1);
    }
    int field = 0, value = -1;
    // Stores the field just ended. The first field opens a new entry and the second overwrites
    // that entry's 0; further fields are ignored. "97;3:1" gives main {97, 3} and sub {0, 1}.
    auto push = [&] {
        if (field == 0) {
            out.main.push_back(value);
            out.sub.push_back(0);
        } else if (field == 1) {
            out.sub.back() = value;
        }
    };
    for (char c : p) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            // Capping at the highest Unicode code point keeps the next multiplication by 10 within
            // int, however many digits arrive.
            if (value > 0x10FFFF) value = 0x10FFFF;
        } else if (c == ':') {
            push();
            ++field;
            value = -1;
        } else if (c == ';') {
            push();
            field = 0;
            value = -1;
        }
    }
    // The last parameter has no separator after it, so it is stored here. Empty input stores
    // nothing, which leaves main empty instead of holding one -1.
    if (!p.empty()) push();
    return out;
}

// The modifiers of parameter i ("5" = Ctrl); key release events are dropped by the caller.
int mods_of(const Params& p, std::size_t i) { return (p.get(i, 1) - 1) & MOD_MASK; }
// Event type 3 in the second field marks a key release. Without this test, a terminal that reports
// releases would deliver each such key twice.
bool is_release(const Params& p, std::size_t i) { return i < p.sub.size() && p.sub[i] == 3; }

// "CSI n ~" and rxvt's "CSI n ^" / "CSI n $" / "CSI n @".
KeyCode tilde_key(int n, int mods) {
    switch (n) {
    case 1: case 7: return nav(NAV_HOME, mods);
    case 2: return nav(NAV_INS, mods);
    case 3: return nav(NAV_DEL, mods);
    case 4: case 8: return nav(NAV_END, mods);
    case 5: return nav(NAV_PGUP, mods);
    case 6: return nav(NAV_PGDOWN, mods);
    // The numbering has gaps at 16 and 22, hence the three offsets: 15 is F5, 17 - 11 is F6 and 23
    // - 12 is F11.
    case 11: case 12: case 13: case 14: case 15: return fkey(n - 10, mods);
    case 17: case 18: case 19: case 20: case 21: return fkey(n - 11, mods);
    case 23: case 24: return fkey(n - 12, mods);
    default: return NO_KEY;
    }
}

KeyCode letter_final_key(char final, int mods) {
    switch (final) {
    case 'A': return nav(NAV_UP, mods);
    case 'B': return nav(NAV_DOWN, mods);
    case 'C': return nav(NAV_RIGHT, mods);
    case 'D': return nav(NAV_LEFT, mods);
    case 'H': return nav(NAV_HOME, mods);
    case 'F': return nav(NAV_END, mods);
    case 'P': return fkey(1, mods);
    case 'Q': return fkey(2, mods);
    case 'R': return fkey(3, mods);
    case 'S': return fkey(4, mods);
    case 'Z': return key::BACKTAB;
    default: return NO_KEY;
    }
}

// Picks the key from the final byte and the parameters. extra_mods carries the Alt of a leading
// second Esc and is combined with the modifiers in the sequence itself.
KeyCode csi_key(const Params& p, char final, int extra_mods) {
    if (p.prefix) return NO_KEY;  // replies to queries, mouse reports
    switch (final) {
    case '~': {
        int n = p.get(0, 0);
        if (is_release(p, 1)) return NO_KEY;
        // In this form the character is the third parameter and the modifier the second:
        // "27;5;97~" is Ctrl with 'a', so the key code is 1.
        if (n == 27) return char_key(static_cast<char32_t>(p.get(2, 0)), mods_of(p, 1) | extra_mods);
        return tilde_key(n, mods_of(p, 1) | extra_mods);
    }
    case '^': return tilde_key(p.get(0, 0), MOD_CTRL | extra_mods);
    case '@': return tilde_key(p.get(0, 0), MOD_CTRL | extra_mods);
    case '$': return tilde_key(p.get(0, 0), MOD_SHIFT | extra_mods);
    case 'u':
        if (is_release(p, 1)) return NO_KEY;
        return char_key(static_cast<char32_t>(p.get(0, 0)), mods_of(p, 1) | extra_mods);
    case 'a': return nav(NAV_UP, extra_mods);
    case 'b': return nav(NAV_DOWN, extra_mods);
    case 'c': return nav(NAV_RIGHT, extra_mods);
    case 'd': return nav(NAV_LEFT, extra_mods);
    default:
        if (is_release(p, 1)) return NO_KEY;
        return letter_final_key(final, mods_of(p, 1) | extra_mods);
    }
}

KeyCode ss3_key(const Params& p, char final, int extra_mods) {
    // Old xterm puts the modifier straight after SS3 ("ESC O 5 A").
    int mods = (p.main.size() >= 2 ? mods_of(p, 1) : mods_of(p, 0)) | extra_mods;
    if (p.main.empty()) mods = extra_mods;
    switch (final) {
    case 'a': return nav(NAV_UP, MOD_CTRL | mods);  // rxvt
    case 'b': return nav(NAV_DOWN, MOD_CTRL | mods);
    case 'c': return nav(NAV_RIGHT, MOD_CTRL | mods);
    case 'd': return nav(NAV_LEFT, MOD_CTRL | mods);
    case 'M': return char_key('\r', mods);
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default:
        // The keypad digits run in order from 'p' for '0' to 'y' for '9', and ignore modifiers.
        if (final >= 'p' && final <= 'y') return '0' + (final - 'p');
        return letter_final_key(final, mods);
    }
}

// A control sequence starting at s[0] = ESC, s[1] = '[' or 'O'.
Step parse_sequence(std::string_view s, bool final, int extra_mods) {
    // The caller has checked that s[1] exists and is '[' or 'O'.
    const bool csi = s[1] == '[';
    std::size_t i = 2;
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (csi && s.size() > 2 && s[2] == '[') {
        // The second '[' lies in the range of final bytes, so the loop below would end the
        // sequence there and the letter after it would come out as typed text.
        if (s.size() < 4) return final ? done(s.size(), NO_KEY) : incomplete();
        char f = s[3];
        return done(4, f >= 'A' && f <= 'E' ? fkey(f - 'A' + 1, extra_mods) : NO_KEY);
    }
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // rxvt ends its Shift forms with '$', an intermediate byte elsewhere.
        if ((c >= 0x40 && c <= 0x7E) || (csi && c == '$')) {
            Params p = parse_params(s.substr(2, i - 2));
            return done(i + 1, csi ? csi_key(p, static_cast<char>(c), extra_mods)
                                   : ss3_key(p, static_cast<char>(c), extra_mods));
        }
        // The length stops short of the offending byte, so that byte is parsed afresh: in "ESC [ 1
        // ESC" three bytes are dropped and the second Esc can begin a new key.
        if (c < 0x20 || c > 0x3F || i >= MAX_SEQUENCE) return done(i, NO_KEY);  // broken: drop it
        ++i;
    }
    if (!final) return incomplete();
    // Timed out: "ESC [" or "ESC O" alone were Alt+[ and Alt+O; a cut sequence is dropped.
    if (s.size() == 2) return done(2, alt_byte_key(static_cast<unsigned char>(s[1])));
    return done(s.size(), NO_KEY);
}

// Length of the UTF-8 character a lead byte announces, or 0 if it cannot start one. 0xC0 and 0xC1
// would begin only overlong forms, and leads above 0xF4 lie beyond U+10FFFF.
int utf8_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// A byte 0x80..0xFF: a UTF-8 character or an 8-bit meta key.
Step parse_high(std::string_view s, bool final, const DecoderOptions& o) {
    unsigned char lead = static_cast<unsigned char>(s[0]);
    int n = utf8_length(lead);
    bool valid = n > 0;
    // Checks the continuation bytes received so far, so a bad one is noticed at once instead of
    // after a wait for the full length.
    for (int i = 1; valid && i < n && static_cast<std::size_t>(i) < s.size(); ++i)
        valid = (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    if (valid && s.size() < static_cast<std::size_t>(n) && !final) return incomplete();
    if (!valid || s.size() < static_cast<std::size_t>(n)) {
        // Only the lead byte is consumed; what follows is parsed on its own. 0xE1 before 'x' gives
        // 0x61 after masking, so Alt+A, and then 'x'.
        return done(1, o.eight_bit_meta ? alt_byte_key(lead & 0x7F) : NO_KEY);
    }
    // The mask strips the length bits: for n = 2 it is 0x1F, so 0xC3 0xA1 gives 3, then 3 * 64 +
    // 0x21 = 0xE1. With eight_bit_meta that is masked to 0x61 and becomes Alt+A.
    char32_t cp = lead & (0xFF >> (n + 1));
    for (int i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    if (o.eight_bit_meta && cp >= 0x80 && cp <= 0xFF) {
        KeyCode alt = alt_byte_key(static_cast<unsigned char>(cp & 0x7F));
        if (alt != NO_KEY) return done(static_cast<std::size_t>(n), alt);
    }
    return done(static_cast<std::size_t>(n), char_key(cp, 0));
}

Step parse_one(std::string_view s, bool final, const DecoderOptions& o) {
    unsigned char b = static_cast<unsigned char>(s[0]);
    if (b >= 0x80) return parse_high(s, final, o);
    if (b != ESC) return done(1, byte_key(b, o));
    // A lone Esc may be the start of a sequence or an Alt prefix, so it becomes the Esc key only
    // once final is set.
    if (s.size() == 1) return final ? done(1, key::ESC) : incomplete();
    unsigned char next = static_cast<unsigned char>(s[1]);
    if (next == '[' || next == 'O') return parse_sequence(s, final, 0);
    if (next == ESC) {
        // rxvt's Alt forms: ESC ESC [ A. Otherwise Esc pressed twice.
        if (s.size() == 2) return final ? done(1, key::ESC) : incomplete();
        if (s[2] == '[' || s[2] == 'O') {
            Step inner = parse_sequence(s.substr(1), final, MOD_ALT);
            if (!inner.complete) return inner;
            // The extra 1 counts the first Esc, which was cut off before the inner parse.
            return done(inner.length + 1, inner.key);
        }
        // Takes the first Esc alone; the second stays as the start of the next step, so "ESC ESC
        // x" gives Esc and then Alt+X.
        return done(1, key::ESC);
    }
    if (next >= 0x80) {
        Step inner = parse_high(s.substr(1), final, o);
        if (!inner.complete) return inner;
        return done(inner.length + 1, inner.key);
    }
    return done(2, alt_byte_key(next));
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
    if (bytes.empty()) return;
    if (buffer_.empty()) pending_since_ = now_ms;
    buffer_.append(bytes);
    parse(false);
    // The timeout restarts with each arrival that leaves something pending: Esc at 0 and '[' at 20
    // with the default 25 ms give a deadline of 45, not 25.
    if (!buffer_.empty()) pending_since_ = now_ms;
}

void KeyDecoder::expire(std::int64_t now_ms) {
    if (!buffer_.empty() && now_ms - pending_since_ >= options_.esc_timeout_ms) parse(true);
}

void KeyDecoder::flush() { parse(true); }

std::int64_t KeyDecoder::deadline() const {
    return buffer_.empty() ? -1 : pending_since_ + options_.esc_timeout_ms;
}

KeyCode KeyDecoder::pop_key() {
    if (keys_.empty()) return NO_KEY;
    KeyCode k = keys_.front();
    keys_.pop_front();
    return k;
}

// With final set no step is incomplete, so the buffer ends up empty. Otherwise the unfinished tail
// stays at its front.
void KeyDecoder::parse(bool final) {
    std::size_t at = 0;
    while (at < buffer_.size()) {
        Step step = parse_one(std::string_view(buffer_).substr(at), final, options_);
        if (!step.complete) break;
        if (step.key != NO_KEY) keys_.push_back(step.key);
        at += step.length;
    }
    // Erased once after the loop, because each step reads the buffer through a view.
    buffer_.erase(0, at);
}

std::deque<KeyCode> KeyDecoder::decode_all(std::string_view bytes, DecoderOptions options) {
    KeyDecoder d(options);
    d.feed(bytes, 0);
    d.flush();
    // A member is not moved implicitly on return; d is about to be destroyed, so its queue can be
    // taken over without copying.
    return std::move(d.keys_);
}

}  // namespace platform::term
