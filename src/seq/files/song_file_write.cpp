// Native song file writer.
//
// Choices the reader accepts either way: running status is used for channel
// messages; two or more BEAT_MARKs in a row are written as one run; VOID_MARK
// cells are dropped. A tempo cell always carries its status byte: tempi of
// 128..239 read under running status would be taken for a status byte.
#include "seq/files/song_file_write.h"

#include <cstring>
#include <string_view>

#include "seq/files/byte_writer.h"
#include "seq/files/song_file.h"
#include "seq/files/text_slot.h"

namespace seq::files {
namespace {

using namespace seq::song;

void write_text(ByteWriter& out, std::string_view text) {
    if (text.empty()) {
        out.le16(0);
        return;
    }
    out.le16(static_cast<unsigned>(text.size() + 1));
    out.text(text);
    out.u8(0);
}

void write_settings(ByteWriter& out, int slot, const TrackHeader& h) {
    out.u8(slot);
    out.u8(h.port);
    out.u8(h.track_flags);
    out.le16(static_cast<std::uint16_t>(h.delay));
    out.u8(static_cast<std::uint8_t>(h.velocity_transpose));
    out.u8(static_cast<std::uint8_t>(h.key_transpose));
    out.u8(h.loops);
    out.u8(h.filters);
    out.le16(static_cast<std::uint16_t>(h.initial_bank));
    out.u8(h.initial_patch);
    out.u8(h.initial_volume);
    out.u8(h.initial_balance);
    out.le16(h.looping_beat);
    out.le16(h.beats);
    out.text(std::string_view(h.name, strnlen(h.name, NAME_SIZE - 1)));
    out.u8(0);
    out.u8(h.unit_flags);
    out.u8(h.increment_divisor);
}

// One loop with its output pointer in a local (cells are at most four bytes).
void write_cells(ByteWriter& out, const EventCell* cells, int count) {
    std::uint8_t* const begin = out.grow(4 * static_cast<std::size_t>(count) + 1);
    std::uint8_t* p = begin;
    std::uint8_t running = 0;
    bool ended = false;
    for (int i = 0; i < count && !ended; ++i) {
        const EventCell c = cells[i];
        switch (c.kind()) {
        case BEAT_MARK: {
            int n = 1;
            while (i + n < count && cells[i + n].is_beat_mark()) ++n;
            if (n == 1) {
                *p++ = BEAT_MARK;
            } else {
                *p++ = CELL_RUN;
                *p++ = static_cast<std::uint8_t>(n & 0xFF);
                *p++ = static_cast<std::uint8_t>(n >> 8);
            }
            i += n - 1;
            break;
        }
        case END_MARK: *p++ = END_MARK; ended = true; break;
        case START_MARK: *p++ = START_MARK; break;
        case VOID_MARK: break;
        default: {
            if (!c.is_event()) break;
            // A settled track has the top bit set; keep the file readable anyway.
            std::uint8_t status = static_cast<std::uint8_t>(c.status | 0x80);
            bool tempo = (status & 0xF0) == TEMPO_CHANGE;
            *p++ = c.tick;
            if (tempo || status != running) *p++ = status;
            running = status;
            if (tempo) {
                *p++ = c.data1;
            } else {
                *p++ = c.data1 & 0x7F;
                if (data_bytes_of(status) == 2) *p++ = c.data2 & 0x7F;
            }
        }
        }
    }
    if (!ended) *p++ = END_MARK;  // a list always ends with its END_MARK in the file
    out.used(p);
}

}  // namespace

std::vector<std::uint8_t> write_song_file(const Song& song, const shared::config::ConfigBlock& config) {
    ByteWriter out;
    std::size_t estimate = 4096;
    for (int s = 0; s < TRACK_COUNT; ++s) estimate += 4u * song.slots[s].cells + 128;
    out.reserve(estimate);
    out.text(std::string_view(SONG_MAGIC, 4));
    out.le16(SONG_VERSION);
    out.le16(static_cast<unsigned>(song.state.current_tempo.load()));
    out.le16(static_cast<unsigned>(song.state.beats_per_measure));
    out.le16(static_cast<unsigned>(song.state.unzoom));

    write_text(out, slot_text(song, SLOT_NOTES));
    write_text(out, slot_text(song, SLOT_SYSEX_LIST));

    for (std::int16_t beat : song.state.jokers) {
        out.le16(static_cast<std::uint16_t>(beat));
        out.u8(0);
    }
    out.le16(0xFFFF);
    out.u8(0);

    for (int k = 0; k < shared::config::MACRO_COUNT; ++k) {
        std::vector<std::int16_t> keys = config.MACRO(k);
        // A macro without its -1 (all 48 words used) is written as 47 keys.
        if (keys.size() > static_cast<std::size_t>(shared::config::MACRO_WORDS - 1))
            keys.resize(shared::config::MACRO_WORDS - 1);
        for (std::int16_t key : keys) out.le16(static_cast<std::uint16_t>(key));
        out.le16(0xFFFF);
    }

    for (int s = 0; s < TRACK_COUNT; ++s) {
        const TrackHeader& h = song.slots[s];
        if (!h.holds_data() || !h.events || h.cells == 0) continue;
        write_settings(out, s, h);
        write_cells(out, h.events, h.cells);
    }
    return std::move(out.bytes());
}

}  // namespace seq::files
