/*
 * Picks wanted byte ranges out of a stream and unpacks them into words. prepare fixes the window
 * and reserves its area, step is then fed byte by byte until it returns true, and decode_capture
 * turns the collected area into words, one segment at a time.
 */
#include "patchedit/transfer/capture.h"

#include <algorithm>

namespace patchedit::transfer {

std::optional<Capture> Capture::prepare(int first_sysex, int count, int first_byte, int last_byte,
                                        std::uint64_t limit) {
    Capture c;
    c.k_ = std::max(count, 0);
    c.s_ = std::max(first_byte, 0);  // mended: a negative first byte counts as 0
    c.e_ = last_byte;
    // Counts up to 0 at the wanted message: for the first one it starts at -1 and the first F0
    // makes it 0. While negative, step stores nothing.
    c.counter_ = -static_cast<long>(first_sysex);
    if (c.e_ < c.s_) return std::nullopt;
    const std::uint64_t seg = static_cast<std::uint64_t>(c.e_ - c.s_ + 1);
    const std::uint64_t total = seg * static_cast<std::uint64_t>(std::max(c.k_, 1));
    if (total > limit) return std::nullopt;
    c.segment_ = static_cast<std::size_t>(seg);
    c.area_.reserve(static_cast<std::size_t>(total));
    return c;
}

bool Capture::step(std::uint8_t b) {
    if (complete_) return true;
    if (b >= 0xF8) return false;  // mended: real-time bytes never enter a capture
    if (b == 0xF0) {
        ++counter_;
        if (k_ > 0) index_ = 0;
    }
    if (counter_ < 0 || (k_ > 0 && counter_ >= k_)) return false;
    if (index_ >= s_) {
        // Completion shows only at the byte after the window, which is not stored.
        if (index_ > e_ && (k_ == 0 || counter_ == k_ - 1)) {
            complete_ = true;
            return true;
        }
        if (index_ <= e_) area_.push_back(b);
    }
    ++index_;
    return false;
}

// Needed when input stops right on the last wanted byte, as step then never sees the one after it.
bool Capture::whole_at_end() const {
    if (complete_) return true;
    if (index_ <= e_) return false;
    return k_ == 0 || counter_ == k_ - 1;
}

void decode_capture(const std::vector<std::uint8_t>& area, std::size_t segment, char letter,
                    std::vector<lang::Value>& words) {
    std::size_t out = 0;
    auto put = [&](int w) {
        if (out < words.size()) words[out++] = static_cast<lang::Value>(w);
    };
    if (segment == 0) return;
    for (std::size_t start = 0; start < area.size() && out < words.size(); start += segment) {
        const std::size_t end = std::min(area.size(), start + segment);
        // Restarted for each segment, so an incomplete group cannot shift the next message.
        int n = 0;
        std::uint8_t saved = 0;
        for (std::size_t i = start; i < end; ++i) {
            const std::uint8_t b = area[i];
            switch (letter) {
            case 'e':
                if (n == 0) saved = b;
                else put(b * 128 + saved);
                n = (n + 1) % 2;
                break;
            case 'k':
                if (n == 0) saved = b;
                else put(b + (((saved >> (n - 1)) & 1) ? 128 : 0));
                n = (n + 1) % 8;
                break;
            case 'r':
                // Each byte fills the top of the word its predecessor began: 05 then 01 give 0x80
                // + 0x05 = 0x85.
                if (n > 0) put(((b << (8 - n)) + (saved >> (n - 1))) & 0xFF);
                saved = b;
                n = (n + 1) % 8;
                break;
            default:
                put(b);
                break;
            }
        }
    }
}

}  // namespace patchedit::transfer
