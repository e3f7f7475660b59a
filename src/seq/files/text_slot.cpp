/*
 * Keeps a slot's header and its run in step: writing sizes the run, copies the bytes and then sets
 * both counts, while reading bounds the stored length by the blocks the run really has.
 */
#include "seq/files/text_slot.h"

#include <algorithm>
#include <cstring>

namespace seq::files {

using namespace seq::song;

std::string_view slot_text(const Song& song, int slot) {
    const TrackHeader& h = song.slots[slot];
    if (!h.events || h.cells == 0) return {};
    const char* bytes = reinterpret_cast<const char*>(h.events);
    std::size_t max = static_cast<std::size_t>(song.pool.run_blocks(slot)) * BLOCK_BYTES;
    std::size_t len = std::min<std::size_t>(h.cells, max);
    // The stored length counts the NUL; stop at the first NUL in any case.
    std::size_t n = 0;
    while (n < len && bytes[n] != '\0') ++n;
    return {bytes, n};
}

int count_lines(std::string_view text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool set_slot_text(Song& song, int slot, std::string_view text) {
    // With no NUL in the text find gives npos, so min keeps the full size.
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    std::size_t bytes = text.size() + 1;
    if (bytes > static_cast<std::size_t>(TEXT_SLOT_MAX_BYTES)) return false;
    // Rounds up to whole blocks: BLOCK_BYTES bytes including the NUL take one block, one byte more
    // takes two.
    int blocks = static_cast<int>((bytes - 1) / BLOCK_BYTES + 1);
    if (!song.pool.has_run(slot)) {
        if (!song.pool.run_alloc(slot, blocks)) return false;
    } else if (song.pool.run_blocks(slot) != blocks && !song.pool.run_resize(slot, blocks)) {
        return false;
    }
    TrackHeader& h = song.slots[slot];
    char* out = reinterpret_cast<char*>(h.events);
    // The text may be the slot's own content (an append), hence memmove.
    std::memmove(out, text.data(), text.size());
    out[text.size()] = '\0';
    // A text of a, LF, b gives cells 4 and beats 1. Empty text keeps a one-block run holding just
    // the NUL.
    h.cells = text.empty() ? 0 : static_cast<std::uint16_t>(bytes);
    h.beats = static_cast<std::uint16_t>(count_lines(text));
    return true;
}

}  // namespace seq::files
