// TrackHeader: the settings record of one slot, and the slot table layout.
//
// Slots 0..39 are tracks; 40..44 reuse the record for the song's sysex list,
// its notes text, a scratch listing, the clipboard and the clipboard's saved
// header. Each slot owns at most one run of the BlockPool; `events` is the
// run's first cell and is kept current by the pool whenever the run moves.
#pragma once

#include <cstdint>

#include "seq/song/cell.h"

namespace seq::song {

inline constexpr int TRACK_COUNT = 40;
inline constexpr int SLOT_SYSEX_LIST = 40;
inline constexpr int SLOT_NOTES = 41;
inline constexpr int SLOT_LISTING = 42;
inline constexpr int SLOT_CLIPBOARD = 43;
inline constexpr int SLOT_CLIPBOARD_HEADER = 44;
inline constexpr int SLOT_COUNT = 45;

// Text slots (40..42) hold plain bytes, LF-separated, with a final NUL.
inline constexpr int TEXT_SLOT_MAX_BLOCKS = 62;
inline constexpr int TEXT_SLOT_MAX_BYTES = TEXT_SLOT_MAX_BLOCKS * 512;

inline constexpr bool is_track_slot(int slot) { return slot >= 0 && slot < TRACK_COUNT; }
inline constexpr bool is_slot(int slot) { return slot >= 0 && slot < SLOT_COUNT; }

// track_flags
//   7 6 5 4 3 2 1 0
//   | | | | +-+-+-+-- channel - 1 (0..15)
//   | | | +---------- track holds data (slot in use)
//   | | +------------ muted
//   | +-------------- archived: not played, not recorded, no initial controllers
//   +---------------- no fixed channel ("any": events keep their own channels)
inline constexpr std::uint8_t TF_CHANNEL = 0x0F;
inline constexpr std::uint8_t TF_DATA = 0x10;
inline constexpr std::uint8_t TF_MUTED = 0x20;
inline constexpr std::uint8_t TF_ARCHIVED = 0x40;
inline constexpr std::uint8_t TF_ANY_CHANNEL = 0x80;

// loops: bits 0-6 repetitions 0..99 or 100 = endless; bit 7 = looping off.
inline constexpr std::uint8_t LOOPS_OFF = 0x80;
inline constexpr std::uint8_t LOOPS_COUNT = 0x7F;
inline constexpr std::uint8_t LOOPS_ENDLESS = 100;
inline constexpr std::uint8_t LOOPS_NEW_TRACK = 0xE4;  // off, endless

// filters: bit 7 on; bits 0-6 kinds NOT played, in beat_summary bit order.
inline constexpr std::uint8_t FILTERS_ON = 0x80;

// port
inline constexpr std::uint8_t PORT_MIDI = 0;
inline constexpr std::uint8_t PORT_FM = 1;

// unit_flags (Note and Event view increment)
inline constexpr std::uint8_t UNIT_BY_DIVISIONS = 0x01;
inline constexpr std::uint8_t UNIT_TRIPLETS = 0x02;

// play_index values
inline constexpr std::uint8_t NOT_PLAYING = 0xFF;      // slot: not in the PlayList; entry: terminator
inline constexpr std::uint8_t TRACK_FINISHED = 0xFE;   // entry: the track has played out

inline constexpr int NAME_SIZE = 76;  // NUL-terminated, at most 75 characters

// Absent initial values.
inline constexpr std::int16_t NO_BANK = -1;
inline constexpr std::uint8_t NO_VALUE = 128;

struct TrackHeader {
    std::uint8_t play_index = NOT_PLAYING;
    std::uint8_t port = PORT_MIDI;
    std::uint8_t track_flags = TF_ANY_CHANNEL;
    EventCell* events = nullptr;
    std::uint16_t beats = 0;
    std::int16_t delay = 0;  // ticks, -191..191
    std::int8_t velocity_transpose = 0;
    std::int8_t key_transpose = 0;
    std::uint8_t silence_request = 0;
    std::uint8_t loops = LOOPS_NEW_TRACK;
    std::uint8_t filters = 0;
    std::int16_t initial_bank = NO_BANK;
    std::uint8_t initial_patch = 0;
    std::uint8_t initial_volume = NO_VALUE;
    std::uint8_t initial_balance = NO_VALUE;
    std::uint16_t looping_beat = 0;
    EventCell* loop_start = nullptr;
    char name[NAME_SIZE] = {};
    std::uint16_t cells = 0;
    std::uint8_t unit_flags = 0;
    std::uint8_t increment_divisor = 4;

    // Makes the record fresh ("init").
    void init() { *this = TrackHeader{}; }

    bool holds_data() const { return track_flags & TF_DATA; }
    bool is_muted() const { return track_flags & TF_MUTED; }
    bool is_archived() const { return track_flags & TF_ARCHIVED; }
    bool has_fixed_channel() const { return !(track_flags & TF_ANY_CHANNEL); }
    // Channel nibble 0..15 (meaningful when the channel is fixed).
    int channel() const { return track_flags & TF_CHANNEL; }

    bool looping_on() const { return !(loops & LOOPS_OFF); }
    int loop_count() const { return loops & LOOPS_COUNT; }
    bool filters_on() const { return filters & FILTERS_ON; }
};

// The header fields a pass plays a track by: copied as one from a slot to its
// PlayList entry (through the engine's entry update) and between slots.
struct PlaybackSettings {
    std::uint8_t port = PORT_MIDI;
    std::uint8_t track_flags = TF_ANY_CHANNEL;
    std::int16_t delay = 0;
    std::int8_t velocity_transpose = 0;
    std::int8_t key_transpose = 0;
    std::uint8_t filters = 0;
};

inline PlaybackSettings playback_settings(const TrackHeader& h) {
    return {h.port, h.track_flags, h.delay, h.velocity_transpose, h.key_transpose, h.filters};
}

inline void set_playback_settings(TrackHeader& h, const PlaybackSettings& p) {
    h.port = p.port;
    h.track_flags = p.track_flags;
    h.delay = p.delay;
    h.velocity_transpose = p.velocity_transpose;
    h.key_transpose = p.key_transpose;
    h.filters = p.filters;
}

// Channel as shown to the user: 1..16 MIDI, 17..32 FM, 0 = no fixed channel.
inline int shown_channel(const TrackHeader& h) {
    if (!h.has_fixed_channel()) return 0;
    return h.channel() + 1 + (h.port == PORT_FM ? 16 : 0);
}

// Sets port and channel from a shown channel (0 = none, sets port 0;
// 1..16 MIDI; 17..32 FM). Data, mute and archive bits are kept. Out of range -> false.
inline bool set_shown_channel(TrackHeader& h, int shown) {
    if (shown < 0 || shown > 32) return false;
    if (shown == 0) {  // the channel nibble stays for when a channel is fixed again
        h.port = PORT_MIDI;
        h.track_flags |= TF_ANY_CHANNEL;
    } else {
        std::uint8_t keep = h.track_flags & (TF_DATA | TF_MUTED | TF_ARCHIVED);
        h.port = shown > 16 ? PORT_FM : PORT_MIDI;
        h.track_flags = static_cast<std::uint8_t>(keep | ((shown - 1) & 0x0F));
    }
    return true;
}

}  // namespace seq::song
