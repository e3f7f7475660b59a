/*
 * Converts a constant in three steps: strip the sign, let the last character choose the base, then
 * add up the digits under a range check.
 */
#include "patchedit/lang/numbers.h"

namespace patchedit::lang {

std::optional<long> parse_number(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 16;
    if (!text.empty()) {
        // The suffix wins over a hexadecimal digit: "1b" is binary 1, while "1bh" is 27.
        switch (text.back()) {
        case 'd': base = 10; text.remove_suffix(1); break;
        case 'b': base = 2; text.remove_suffix(1); break;
        case 'h': base = 16; text.remove_suffix(1); break;
        default: break;
        }
    }
    if (text.empty()) return std::nullopt;
    long v = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        if (digit >= base) return std::nullopt;
        v = v * base + digit;
        // Checked at each digit, so v stays small enough never to overflow, however long the text.
        if (v > 65535 + 1) return std::nullopt;  // out of range whatever the sign
    }
    if (negative) v = -v;
    if (v < -32768 || v > 65535) return std::nullopt;
    return v;
}

}  // namespace patchedit::lang
