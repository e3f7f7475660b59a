#pragma once
// Terminal input bytes to key codes.
//
// Accepts every form a key arrives in from the terminals we meet: xterm (CSI
// and SS3 with modifier parameters, modifyOtherKeys "CSI 27;m;k~"), the kitty
// keyboard protocol ("CSI k;m u"), rxvt ("CSI n^", "CSI n$", "ESC O a"), the
// Linux console ("ESC [ [ A"), tmux, application keypad, Esc-prefixed and
// 8-bit/UTF-8 meta for Alt. Unknown sequences are swallowed whole, never typed
// into the program as stray characters.
//
// An Esc that no byte follows within the Esc timeout is the Esc key; with a
// byte following in time it prefixes Alt. Time is passed in by the caller
// (milliseconds on any monotonic scale), so the decoder is a pure function of
// bytes and times and is tested on recorded byte strings.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "shared/screen/key_codes.h"

namespace platform::term {

using shared::screen::KeyCode;

struct DecoderOptions {
    // The terminal's Backspace sends DEL (0x7F), so 0x08 is Ctrl+Backspace.
    // When Backspace sends 0x08 itself, both bytes are Backspace.
    bool backspace_is_del = true;
    // Bytes 0x80..0xFF that are no UTF-8, and UTF-8 U+0080..U+00FF, are Alt+key.
    bool eight_bit_meta = true;
    int esc_timeout_ms = 25;
};

class KeyDecoder {
public:
    explicit KeyDecoder(DecoderOptions options = {}) : options_(options) {}

    // Bytes that arrived at now_ms.
    void feed(std::string_view bytes, std::int64_t now_ms);
    // Resolves a sequence left incomplete for longer than the Esc timeout.
    void expire(std::int64_t now_ms);
    // Resolves whatever is pending at once (end of input, tests).
    void flush();

    bool has_key() const { return !keys_.empty(); }
    KeyCode pop_key();
    // The time at which expire() would resolve pending bytes, or -1.
    std::int64_t deadline() const;
    bool pending() const { return !buffer_.empty(); }

    // Decodes a complete recording: every key in order, timeouts applied at the end.
    static std::deque<KeyCode> decode_all(std::string_view bytes, DecoderOptions options = {});

private:
    void parse(bool final);

    DecoderOptions options_;
    std::string buffer_;
    std::int64_t pending_since_ = 0;
    std::deque<KeyCode> keys_;
};

}  // namespace platform::term
