// koldump: prints a song file or MIDI file as text or JSON, or converts it.
//
// The file goes through the same loader and writer the sequencer uses, so
// what koldump shows is what kol would hold in memory.
#include <cctype>
#include <cerrno>
#include <csignal>
#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "seq/files/song_loader.h"
#include "seq/files/text_slot.h"
#include "seq/song/song.h"
#include "shared/config/config_defaults.h"
#include "shared/screen/cp437.h"

namespace {

using namespace seq::song;
using seq::files::LoadResult;

const char* USAGE =
    "usage: koldump [--json] FILE\n"
    "       koldump --save OUT [--format0] FILE\n"
    "\n"
    "Loads FILE (a song file or a Standard MIDI File) as kol does and prints it.\n"
    "  --json        one JSON object: format, version, tempo, beats_per_measure,\n"
    "                unzoom, save_format, jokers, macros, notes, sysex, and the\n"
    "                tracks with every saved setting and their cell lists\n"
    "  --save OUT    write the song to OUT: a MIDI file of format 1 when OUT ends\n"
    "                in .mid, otherwise a song file\n"
    "  --format0     with --save to a .mid file: MIDI file format 0\n"
    "  -h, --help    this text\n"
    "A file that cannot be loaded prints the loader's message on standard error\n"
    "and ends with exit status 1; bad arguments end with 2.\n";

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        std::size_t lf = text.find('\n');
        out.push_back(text.substr(0, lf));
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return out;
}

// JSON string: control characters escaped, bytes above 127 taken as Latin-1
// so that any byte a file holds gives valid, stable output.
void json_string(std::string& out, std::string_view s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

void json_number(std::string& out, const char* key, long value, bool comma = true) {
    out += '"';
    out += key;
    out += "\":";
    out += std::to_string(value);
    if (comma) out += ',';
}

// Cells are most of the output of a large file: numbers are formatted by
// hand rather than through printf.
void append_number(std::string& out, long v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// printf into the output text, for the few lines that are not cells.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n > 0) out.append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
}

std::string track_name(const TrackHeader& h) { return std::string(h.name, strnlen(h.name, NAME_SIZE - 1)); }

// Text from a file as UTF-8 for the text output, so grep never calls it
// binary: a song file's bytes are code page 437 (what kol shows), a MIDI
// file's Latin-1 (as the JSON output takes them), with the control codes
// shown as their control pictures (U+2400 ...).
void append_text(std::string& out, std::string_view s, bool cp437) {
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (cp437) {
            shared::screen::append_utf8(out, shared::screen::cp437_to_unicode(c));
        } else if (c < 0x20 || c == 0x7F) {
            shared::screen::append_utf8(out, c == 0x7F ? U'\u2421' : static_cast<char32_t>(0x2400 + c));
        } else {
            shared::screen::append_utf8(out, c);
        }
    }
}

std::string to_json(const Song& song, const shared::config::ConfigBlock& config, const LoadResult& r) {
    std::string o = "{";
    o += "\"format\":";
    o += r.type == SAVE_NATIVE ? "\"kolm\"," : "\"midi\",";
    if (r.type == SAVE_NATIVE) json_number(o, "version", r.version);
    json_number(o, "tempo", song.state.current_tempo.load());
    json_number(o, "beats_per_measure", song.state.beats_per_measure);
    json_number(o, "unzoom", song.state.unzoom);
    json_number(o, "save_format", r.type);
    o += "\"jokers\":[";
    for (int i = 0; i < song.state.jokers.size(); ++i) {
        if (i) o += ',';
        o += std::to_string(song.state.jokers[i]);
    }
    o += "],\"macros\":[";
    for (int k = 0; k < shared::config::MACRO_COUNT; ++k) {
        o += k ? ",[" : "[";
        std::vector<std::int16_t> keys = config.MACRO(k);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i) o += ',';
            o += std::to_string(keys[i]);
        }
        o += "]";
    }
    o += "],\"notes\":";
    json_string(o, seq::files::slot_text(song, SLOT_NOTES));
    o += ",\"sysex\":[";
    bool first = true;
    for (std::string_view line : lines_of(seq::files::slot_text(song, SLOT_SYSEX_LIST))) {
        if (!first) o += ',';
        first = false;
        json_string(o, line);
    }
    o += "],\"tracks\":[";
    first = true;
    for (int s = 0; s < TRACK_COUNT; ++s) {
        const TrackHeader& h = song.slots[s];
        if (!h.holds_data()) continue;
        o += first ? "{" : ",{";
        first = false;
        json_number(o, "slot", s);
        json_number(o, "port", h.port);
        json_number(o, "track_flags", h.track_flags);
        json_number(o, "beats", h.beats);
        json_number(o, "delay", h.delay);
        json_number(o, "velocity_transpose", h.velocity_transpose);
        json_number(o, "key_transpose", h.key_transpose);
        json_number(o, "loops", h.loops);
        json_number(o, "filters", h.filters);
        json_number(o, "initial_bank", h.initial_bank);
        json_number(o, "initial_patch", h.initial_patch);
        json_number(o, "initial_volume", h.initial_volume);
        json_number(o, "initial_balance", h.initial_balance);
        json_number(o, "looping_beat", h.looping_beat);
        o += "\"name\":";
        json_string(o, track_name(h));
        o += ',';
        json_number(o, "cells", h.cells);
        json_number(o, "unit_flags", h.unit_flags);
        json_number(o, "increment_divisor", h.increment_divisor);
        o += "\"cell_list\":[";
        for (int i = 0; i < h.cells && h.events; ++i) {
            const EventCell& c = h.events[i];
            o += i ? ",[" : "[";
            for (std::uint8_t b : {c.tick, c.status, c.data1, c.data2}) {
                append_number(o, b);
                o += ',';
            }
            o.back() = ']';
        }
        o += "]}";
    }
    o += "]}\n";
    return o;
}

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

std::string to_text(const Song& song, const shared::config::ConfigBlock& config, const LoadResult& r,
                    const std::string& path) {
    std::string o;
    std::size_t cells = 0;
    for (int s = 0; s < TRACK_COUNT; ++s) cells += song.slots[s].cells;
    o.reserve(4096 + 48 * cells);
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

bool ends_with_mid(const std::string& path) {
    for (const char* ext : {".mid", ".midi"}) {
        std::size_t n = std::strlen(ext);
        if (path.size() < n) continue;
        bool same = true;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) same = false;
        if (same) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond the file-size limit fails (EFBIG) and is said.
    std::signal(SIGXFSZ, SIG_IGN);
    bool json = false, format0 = false;
    std::string save, file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--format0") {
            format0 = true;
        } else if (a == "--save") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "koldump: --save needs the name of the file to write\n%s", USAGE);
                return 2;
            }
            save = argv[++i];
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "koldump: unknown option %s\n%s", a.c_str(), USAGE);
            return 2;
        } else if (file.empty()) {
            file = a;
        } else {
            std::fprintf(stderr, "koldump: one FILE at a time (%s, then %s)\n%s", file.c_str(), a.c_str(), USAGE);
            return 2;
        }
    }
    if (file.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }

    // A pool as large as kol's takes longer to set up than most files take
    // to read, so a small file is first read into a pool sized after it. A
    // load that succeeds there reads the same in any larger pool (room only
    // ever decides between success and a loading error); one that fails is
    // read again in the full pool, so the result is always kol's.
    const char* music = std::getenv("MUSICDIR");
    std::unique_ptr<Song> song;
    shared::config::ConfigBlock config;
    LoadResult r;
    std::error_code size_error;
    std::uintmax_t size = std::filesystem::file_size(file, size_error);
    std::uint64_t small = POOL_RESERVED_BYTES + (64 + (size_error ? 0 : size / 64)) * POOL_BYTES_PER_BLOCK;
    for (std::uint64_t pool : {std::min<std::uint64_t>(small, DEFAULT_FREE_BYTES), std::uint64_t(DEFAULT_FREE_BYTES)}) {
        song = std::make_unique<Song>();
        if (!song->pool.pool_create(pool) || !song->init_slots()) {
            std::fputs("koldump: Not enough memory left...\n", stderr);
            return 1;
        }
        config = shared::config::shipped_config();
        r = seq::files::load_song(music ? music : "", file, false, *song, config);
        if (r.status != seq::files::LoadStatus::loading_error || pool == DEFAULT_FREE_BYTES) break;
    }
    if (!r.ok()) {
        std::fprintf(stderr, "koldump: %s: %s\n", file.c_str(), seq::files::load_failure_text(r).c_str());
        return 1;
    }
    if (!save.empty()) {
        std::uint8_t type = ends_with_mid(save) ? (format0 ? SAVE_SMF0 : SAVE_SMF1) : SAVE_NATIVE;
        if (!seq::files::save_song(save, type, *song, config, false)) {
            std::fprintf(stderr, "koldump: %s\n", seq::files::saving_error_text(save, errno).c_str());
            return 1;
        }
        return 0;
    }
    std::string out = json ? to_json(*song, config, r) : to_text(*song, config, r, r.path);
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::fputs("koldump: cannot write the output\n", stderr);
        return 1;
    }
    return 0;
}
