#include "tools/dump/song_text.h"

#include <algorithm>
#include <charconv>

#include "seq/files/text_slot.h"
#include "tools/dump/dump_text.h"

namespace tools::dump {

using namespace seq::song;

namespace {

const char* kind_of(const EventCell& c) {
    switch (c.status & 0xF0) {
    case NOTE_OFF: return "note off";
    case NOTE_ON: return "note on";
    case POLY_AFTERTOUCH: return "poly aftertouch";
    case CONTROL_CHANGE: return "control";
    case PROGRAM_CHANGE: return "program";
    case CHANNEL_AFTERTOUCH: return "aftertouch";
    case PITCH_BENDER: return "bender";
    default: return "tempo";
    }
}

}  // namespace

std::string to_text(const Song& song, const shared::config::ConfigBlock& config, const seq::files::LoadResult& r,
                    const std::string& path) {
    std::string o;
    std::size_t cells = 0;
    for (int s = 0; s < TRACK_COUNT; ++s) cells += song.slots[s].cells;
    o.reserve(4096 + 48 * cells);
    if (r.type == SAVE_NATIVE)
        appendf(o, "%s: kolm song file, version %d\n", path.c_str(), r.version);
    else
        appendf(o, "%s: midi file, format %d\n", path.c_str(), r.type == SAVE_SMF0 ? 0 : 1);
    appendf(o, "tempo %d, %d/4, unzoom %d\n", song.state.current_tempo.load(), song.state.beats_per_measure,
            song.state.unzoom);
    if (!song.state.jokers.empty()) {
        o += "jokers:";
        for (int i = 0; i < song.state.jokers.size(); ++i) appendf(o, " %c=%d", 'A' + i, song.state.jokers[i]);
        o += '\n';
    }
    for (int k = 0; k < shared::config::MACRO_COUNT; ++k) {
        std::vector<std::int16_t> keys = config.MACRO(k);
        if (keys.empty()) continue;
        appendf(o, "macro %d:", k);
        for (std::int16_t key : keys) appendf(o, " %d", key);
        o += '\n';
    }
    for (auto [slot, title] : {std::pair{SLOT_NOTES, "notes"}, std::pair{SLOT_SYSEX_LIST, "sysex"}}) {
        std::vector<std::string_view> lines = lines_of(seq::files::slot_text(song, slot));
        if (lines.empty()) continue;
        o += title;
        o += ":\n";
        for (std::string_view line : lines) {
            o += "  ";
            o += line;
            o += '\n';
        }
    }
    for (int s = 0; s < TRACK_COUNT; ++s) {
        const TrackHeader& h = song.slots[s];
        if (!h.holds_data()) continue;
        appendf(o, "\ntrack %d \"", s);
        o += track_name(h);
        appendf(o, "\": channel %d%s%s%s, %d beats, %d cells\n", shown_channel(h), h.is_muted() ? ", muted" : "",
                h.is_archived() ? ", archived" : "", h.port == PORT_FM ? ", FM" : "", h.beats, h.cells);
        appendf(o, "  delay %d, transpose key %d velocity %d, loops %s%d from beat %d, filters 0x%02x\n", h.delay,
                h.key_transpose, h.velocity_transpose, h.looping_on() ? "" : "off ", h.loop_count(), h.looping_beat,
                h.filters);
        appendf(o, "  initial bank %d, patch %d, volume %d, balance %d\n", h.initial_bank, h.initial_patch,
                h.initial_volume, h.initial_balance);
        // Event lines are written straight into room made for the track's
        // cells (a line is at most 48 bytes), then the string is cut back.
        std::size_t start = o.size();
        o.resize(start + 48 * static_cast<std::size_t>(h.cells));
        char* p = o.data() + start;
        int beat = -1;
        for (int i = 0; i < h.cells && h.events; ++i) {
            const EventCell& c = h.events[i];
            if (c.is_beat_mark()) {
                beat = c.beat_number();
                continue;
            }
            if (!c.is_event()) continue;
            // "  %5d:%03d  %02X %02X %02X  %s\n"
            static const char hex[] = "0123456789ABCDEF";
            char num[8];
            char* num_end = std::to_chars(num, num + sizeof num, beat).ptr;
            for (std::ptrdiff_t pad = 2 + std::max<std::ptrdiff_t>(0, 5 - (num_end - num)); pad > 0; --pad) *p++ = ' ';
            for (char* q = num; q != num_end; ++q) *p++ = *q;
            *p++ = ':';
            *p++ = static_cast<char>('0' + c.tick / 100);
            *p++ = static_cast<char>('0' + c.tick / 10 % 10);
            *p++ = static_cast<char>('0' + c.tick % 10);
            *p++ = ' ';
            for (std::uint8_t v : {c.status, c.data1, c.data2}) {
                *p++ = ' ';
                *p++ = hex[v >> 4];
                *p++ = hex[v & 15];
            }
            *p++ = ' ';
            *p++ = ' ';
            for (const char* k = kind_of(c); *k; ++k) *p++ = *k;
            *p++ = '\n';
        }
        o.resize(static_cast<std::size_t>(p - o.data()));
    }
    return o;
}

}  // namespace tools::dump
