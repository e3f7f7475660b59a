#include "tools/dump/song_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "seq/files/text_slot.h"
#include "tools/dump/dump_text.h"

namespace tools::dump {

using namespace seq::song;

namespace {

constexpr std::size_t PIECE_BYTES = 16384;  // a piece is handed on from this size

// The pieces of an event line, "  %5d:%03d  %02X %02X %02X  KIND\n", come
// from tables and are stored whole, a few fixed-size copies a line: the
// cells are nearly all of a large file's output.
struct LinePiece {
    char text[20];
    std::uint8_t size;
};

constexpr LinePiece piece(std::string_view s) {
    LinePiece p{};
    for (std::size_t i = 0; i < s.size(); ++i) p.text[i] = s[i];
    p.size = static_cast<std::uint8_t>(s.size());
    return p;
}

// By the status's high nibble: note off 8 ... bender 14; a tempo cell's
// status is none of them.
constexpr std::array<LinePiece, 16> KIND_ENDS = [] {
    std::array<LinePiece, 16> t{};
    t.fill(piece("  tempo\n"));
    t[8] = piece("  note off\n");
    t[9] = piece("  note on\n");
    t[10] = piece("  poly aftertouch\n");
    t[11] = piece("  control\n");
    t[12] = piece("  program\n");
    t[13] = piece("  aftertouch\n");
    t[14] = piece("  bender\n");
    return t;
}();

const LinePiece& kind_end(const EventCell& c) { return KIND_ENDS[c.status >> 4]; }

// "%03d " for a tick, then " %02X" for a byte: four bytes each, the last
// one the start of what follows.
constexpr auto TICK_TEXTS = [] {
    std::array<std::array<char, 4>, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10), static_cast<char>('0' + i % 10),
                ' '};
    return t;
}();
constexpr auto HEX_TEXTS = [] {
    constexpr char hex[] = "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = {' ', hex[i >> 4], hex[i & 15], ' '};
    return t;
}();

// "  %5d:" for a beat number: always 8 bytes, a beat having at most 5
// digits (-1 stands before the first beat mark).
constexpr std::size_t PREFIX_BYTES = 8;
std::array<char, PREFIX_BYTES> beat_prefix(int beat) {
    std::array<char, PREFIX_BYTES> out = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ':'};
    unsigned v = static_cast<unsigned>(beat < 0 ? -beat : beat);
    std::size_t i = PREFIX_BYTES - 1;
    do {
        out[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 && i > 2);
    if (beat < 0) out[--i] = '-';
    return out;
}

// Writes one event line at p, which has at least LINE_ROOM bytes of room.
constexpr std::size_t LINE_ROOM = 64;
char* event_line(char* p, const std::array<char, PREFIX_BYTES>& prefix, const EventCell& c) {
    std::memcpy(p, prefix.data(), PREFIX_BYTES);
    p += PREFIX_BYTES;
    std::memcpy(p, TICK_TEXTS[c.tick].data(), 4);
    p += 4;
    std::memcpy(p, HEX_TEXTS[c.status].data(), 4);
    std::memcpy(p + 3, HEX_TEXTS[c.data1].data(), 4);
    std::memcpy(p + 6, HEX_TEXTS[c.data2].data(), 4);
    p += 9;
    const LinePiece& end = kind_end(c);
    std::memcpy(p, end.text, sizeof end.text);
    return p + end.size;
}

}  // namespace

bool write_text(const Song& song, const shared::config::ConfigBlock& config, const seq::files::LoadResult& r,
                const std::string& path, const std::function<bool(std::string_view)>& out) {
    std::string o;
    // A piece is handed on once it reaches PIECE_BYTES: never more than two
    // pieces sit here, so the string is never moved.
    o.reserve(2 * PIECE_BYTES + 2 * LINE_ROOM);
    // Hands the text on once a piece is full (or at the end, `all`).
    auto pass_on = [&](bool all) {
        if (o.size() < (all ? 1 : PIECE_BYTES)) return true;
        bool taken = out(o);
        o.clear();
        return taken;
    };
    const bool cp437 = r.type == SAVE_NATIVE;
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
            append_text(o, line, cp437);
            o += '\n';
            if (!pass_on(false)) return false;
        }
    }
    for (int s = 0; s < TRACK_COUNT; ++s) {
        const TrackHeader& h = song.slots[s];
        if (!h.holds_data()) continue;
        appendf(o, "\ntrack %d \"", s);
        append_text(o, track_name(h), cp437);
        appendf(o, "\": channel %d%s%s%s, %d beats, %d cells\n", shown_channel(h), h.is_muted() ? ", muted" : "",
                h.is_archived() ? ", archived" : "", h.port == PORT_FM ? ", FM" : "", h.beats, h.cells);
        appendf(o, "  delay %d, transpose key %d velocity %d, loops %s%d from beat %d, filters 0x%02x\n", h.delay,
                h.key_transpose, h.velocity_transpose, h.looping_on() ? "" : "off ", h.loop_count(), h.looping_beat,
                h.filters);
        appendf(o, "  initial bank %d, patch %d, volume %d, balance %d\n", h.initial_bank, h.initial_patch,
                h.initial_volume, h.initial_balance);
        // Event lines are written straight into the piece's room, which is
        // handed on and made again whenever it runs short.
        char* p = nullptr;
        char* stop = nullptr;
        // Room for the cells left, up to a piece: only what is written is
        // cleared, and the string's pages are touched once.
        auto make_room = [&](int cells_left) {
            std::size_t at = o.size();
            std::size_t end = std::min(PIECE_BYTES, at + static_cast<std::size_t>(cells_left) * LINE_ROOM);
            o.resize(std::max(at, end) + LINE_ROOM);
            p = o.data() + at;
            stop = o.data() + o.size() - LINE_ROOM;
        };
        make_room(h.cells);
        std::array<char, PREFIX_BYTES> prefix = beat_prefix(-1);
        for (int i = 0; i < h.cells && h.events; ++i) {
            const EventCell& c = h.events[i];
            if (c.is_beat_mark()) {
                prefix = beat_prefix(c.beat_number());
                continue;
            }
            if (!c.is_event()) continue;
            p = event_line(p, prefix, c);
            if (p < stop) continue;
            o.resize(static_cast<std::size_t>(p - o.data()));
            if (!pass_on(false)) return false;
            make_room(h.cells - i);
        }
        o.resize(static_cast<std::size_t>(p - o.data()));
        if (!pass_on(false)) return false;
    }
    return pass_on(true);
}

std::string to_text(const Song& song, const shared::config::ConfigBlock& config, const seq::files::LoadResult& r,
                    const std::string& path) {
    std::string all;
    write_text(song, config, r, path, [&all](std::string_view piece) {
        all += piece;
        return true;
    });
    return all;
}

}  // namespace tools::dump
