/*
 * Records and plays keyboard macros as a filter on the keys being read, which may be stored,
 * replaced by a macro word, swallowed or passed on. Recording, playing and one nested playing are
 * separate states, each off at -1 and each with its own word index. The key that follows Ctrl+K or
 * Alt+K is taken straight from the key source, and the macro words themselves live in the
 * configuration block.
 */
#include "seq/ui/macro_layer.h"

#include <filesystem>
#include <string>

#include "platform/files/whole_file.h"
#include "seq/ui/message.h"
#include "seq/ui/status_line.h"

namespace seq::ui {

using namespace shared::screen;
using shared::config::MACRO_COUNT;
using shared::config::MACRO_END;
using shared::config::MACRO_WORDS;

namespace {

// K is the 11th letter, hence control code 11.
constexpr KeyCode CTRL_K = 11;
constexpr KeyCode ALT_K = 293;

// Entries of the info and error tables, counted from 1: 84 is "Macros file saved", 24 is "Saving
// error".
constexpr int INFO_MACROS_SAVED = 84;
constexpr int ERROR_SAVING = 24;

}  // namespace

void MacroLayer::attach() {
    // Both callbacks hold this object's address, so the layer must outlive their use by the
    // keyboard.
    keyboard_.set_macro_layer([this](KeyCode raw) { return filter(raw); }, [this] { return pending(); });
}

int MacroLayer::macro_of(KeyCode key) {
    if (key == key::MACRO0) return 0;
    if (key >= key::MACRO1 && key < key::MACRO1 + 9) return key - key::MACRO1 + 1;
    return -1;
}

KeyCode MacroLayer::next_word(int m, int& index) {
    if (index >= MACRO_WORDS) return NO_KEY;  // a macro ends at its 48th word
    const std::int16_t w = config_.macro_word(m, index++);
    return w == MACRO_END ? NO_KEY : w;
}

KeyCode MacroLayer::filter(KeyCode raw) {
    KeyCode key = raw;
    // Recording commands are looked for only while no macro plays; a Ctrl+K word inside a macro
    // comes out as a plain key.
    if (playing_ < 0) {
        if (key == CTRL_K || key == ALT_K) {
            if (recording_ >= 0) {
                // The index is at most 47 here, because store gives the recording up once it
                // reaches 48.
                config_.set_macro_word(recording_, record_index_, MACRO_END);
                recording_ = -1;
            } else {
                command(key == ALT_K);
            }
            return NO_KEY;
        }
        if (const int m = macro_of(key); m >= 0) {
            playing_ = m;
            macro_index_ = 0;
            if (recording_ >= 0) {
                // The macro key itself is stored, as one word. The words it plays are not, since
                // the recording branch below is skipped while a macro plays.
                store(key);
                if (silent_) {  // recorded as a call, not played
                    playing_ = -1;
                    return NO_KEY;
                }
            }
        }
    }
    // A macro key met in a playing macro is replaced at once by the first word of the nested one.
    // If macro 1 holds Alt+2, x and macro 2 holds a, the calls return a, NO_KEY, x, NO_KEY: each
    // ending macro costs one empty call.
    if (nested_ < 0) {
        if (playing_ >= 0) {
            key = next_word(playing_, macro_index_);
            if (key == NO_KEY) {
                playing_ = -1;
                return NO_KEY;
            }
            if (const int m = macro_of(key); m >= 0) {
                nested_ = m;
                nested_index_ = 0;
            }
        } else if (recording_ >= 0 && key >= 0) {
            store(key);
            if (silent_) return NO_KEY;
        }
    }
    if (nested_ >= 0) {
        key = next_word(nested_, nested_index_);
        if (key == NO_KEY) nested_ = -1;
    }
    return key;
}

// The 47th key leaves the index at 47, the word kept for the closing -1; a 48th key takes that
// word and empties the macro.
void MacroLayer::store(KeyCode key) {
    config_.set_macro_word(recording_, record_index_++, static_cast<std::int16_t>(key));
    if (record_index_ >= MACRO_WORDS) {
        // No room left for the closing -1: the macro is given up.
        config_.set_macro_word(recording_, 0, MACRO_END);
        recording_ = -1;
    }
}

KeyCode MacroLayer::ask_command_key() {
    // The question mark shows while the key is awaited; the display keeps
    // running meanwhile, and its macro field shows the mark too.
    asking_ = true;
    show_macro_state();
    KeySource& src = keyboard_.source();
    KeyCode k = NO_MORE_KEYS;
    for (;;) {
        if (src.key_ready()) {
            k = src.take_key();
            break;
        }
        if (src.ended()) break;
        keyboard_.yield_once();
        // The yield may have let a key arrive, so the source is tested again before pausing.
        if (!src.key_ready()) keyboard_.pause_for_key();
    }
    asking_ = false;
    show_macro_state();
    return k;
}

void MacroLayer::command(bool silent_key) {
    const KeyCode k = ask_command_key();
    if (k == 'c' || k == 'C') {
        clear_macros();
    } else if (k == 's' || k == 'S') {
        if (!idle_()) return;
        if (save_macros())
            messages_.show_info(INFO_MACROS_SAVED);
        else
            messages_.show_error(ERROR_SAVING);
    } else if (k >= '0' && k <= '9') {
        recording_ = k - '0';
        // The old words stay until they are overwritten, and the closing -1 cuts off the rest.
        // Ending at once puts -1 in word 0, which empties the macro.
        record_index_ = 0;
        silent_ = silent_key;
    }
}

void MacroLayer::clear_macros() {
    for (int n = 0; n < MACRO_COUNT; ++n) config_.set_macro_word(n, 0, MACRO_END);
    if (recording_ >= 0) recording_ = -1;
}

bool MacroLayer::save_macros(const std::string& dir) {
    std::string text;
    for (int n = 0; n < MACRO_COUNT; ++n) {
        text += "MACRO" + std::to_string(n) + ' ';
        // Up to the first -1; a macro that lost its -1 is written as its 47
        // keys and one, as the configurator refuses a line without it.
        for (int i = 0; i < MACRO_WORDS - 1; ++i) {
            const std::int16_t w = config_.macro_word(n, i);
            if (w == MACRO_END) break;
            text += std::to_string(w) + ' ';
        }
        text += "-1 \n";
    }
    const std::filesystem::path path = dir.empty() ? std::filesystem::path("macros.cfg")
                                                   : std::filesystem::path(dir) / "macros.cfg";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return platform::files::write_file_atomic(path.string(), {bytes, text.size()}) == 0;
}

void MacroLayer::show_macro_state() {
    if (asking_)
        status_.show_macro_question();
    else
        status_.show_macro_state(recording_, playing_);
}

}  // namespace seq::ui
