/*
 * Copies the file name, keyboard string and macros between fixed-size fields and strings or
 * vectors; a setter either rewrites its whole field or leaves it untouched, so no part of an older
 * value survives.
 */
#include "shared/config/config_block.h"

#include <algorithm>

namespace shared::config {

std::string ConfigBlock::FILENAME() const {
    const auto* first = bytes_.data() + offset::FILENAME;
    // The search stops before the field's last byte, so a name without a zero gives 80 characters
    // and never reads on into save_format.
    const auto* last = first + (FILENAME_SIZE - 1);
    const auto* end = std::find(first, last, std::uint8_t{0});
    return std::string(first, end);
}

bool ConfigBlock::set_FILENAME(std::string_view name) {
    const std::size_t n = std::min(name.size(), FILENAME_SIZE - 1);
    auto* field = bytes_.data() + offset::FILENAME;
    // Clearing first also supplies the closing zero, since n is at most 80.
    std::fill(field, field + FILENAME_SIZE, std::uint8_t{0});
    std::copy_n(name.begin(), n, field);
    return n == name.size();
}

std::string ConfigBlock::KEYBOARD() const {
    const auto* first = bytes_.data() + offset::KEYBOARD;
    return std::string(first, first + KEYBOARD_SIZE);
}

bool ConfigBlock::set_KEYBOARD(std::string_view keys) {
    if (keys.size() != KEYBOARD_SIZE) return false;
    std::copy(keys.begin(), keys.end(), bytes_.data() + offset::KEYBOARD);
    return true;
}

std::vector<std::int16_t> ConfigBlock::MACRO(int n) const {
    std::vector<std::int16_t> keys;
    for (int i = 0; i < MACRO_WORDS; ++i) {
        const std::int16_t code = macro_word(n, i);
        if (code == MACRO_END) break;
        keys.push_back(code);
    }
    return keys;
}

bool ConfigBlock::set_MACRO(int n, std::span<const std::int16_t> keys) {
    // One word stays free for the -1; keys {5, 6} are stored as 5, 6, -1 and 45 zeros.
    if (keys.size() > MACRO_WORDS - 1) return false;
    for (int i = 0; i < MACRO_WORDS; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const std::int16_t code = k < keys.size() ? keys[k] : (k == keys.size() ? MACRO_END : 0);
        set_macro_word(n, i, code);
    }
    return true;
}

}  // namespace shared::config
