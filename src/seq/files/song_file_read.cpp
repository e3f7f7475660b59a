// Native song file reader: a short driver over one function per section.
//
// The file is outside input: every count and value is checked before it is
// used. Where the layout leaves damage open the reader keeps what is whole
// and drops what is not: a joker list is sorted, cleared of beats outside
// 0..9999 and cut at 26; a macro keeps its first 47 keys; stray START and
// VOID cells are dropped; a track that ends before its END_MARK, a cell of
// an unknown kind or a data byte with its top bit set is a loading error.
#include "seq/files/song_file_read.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "seq/files/byte_reader.h"
#include "seq/files/note_table.h"
#include "seq/files/song_file.h"
#include "seq/files/text_slot.h"
#include "seq/files/track_install.h"

namespace seq::files {
namespace {

using namespace seq::song;
using shared::config::ConfigBlock;
using shared::config::MACRO_COUNT;
using shared::config::MACRO_WORDS;

struct Head {
    int version = 0;
    int tempo = -1;              // -1: absent
    int beats_per_measure = -1;  // -1: absent
    int unzoom = 4;
};

// Data bytes of a channel message: 0..127. Tempo cells carry 6..239.
bool is_data(std::uint8_t b) { return b < 0x80; }
bool has_two_data_bytes(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: return true;
    default: return false;
    }
}
std::uint8_t clamp_tempo(int t) { return static_cast<std::uint8_t>(std::clamp(t, TEMPO_MIN, TEMPO_MAX)); }

class SongFileReader {
public:
    SongFileReader(std::span<const std::uint8_t> data, Song& song, ConfigBlock& config, bool append)
        : in_(data), song_(song), config_(config), append_(append) {}

    LoadResult run();

private:
    enum class Step { ok, end, error };

    bool read_head(Head& head);
    bool read_word(std::int16_t& w);  // -1 at the end of the file
    bool read_text(std::string& text);
    bool read_jokers(std::vector<int>& beats);
    bool skip_string();
    void read_macros(std::array<std::vector<std::int16_t>, MACRO_COUNT>& macros);
    bool store_texts(const std::string& notes, const std::string& sysex);
    Step read_track(int& slot_out);
    bool read_settings(TrackHeader& h);
    bool read_name(TrackHeader& h);
    bool read_cells(std::vector<EventCell>& cells, int limit);
    bool read_raw_cell(bool& done);
    bool read_packed_cells();
    bool take(EventCell c);
    bool take_event(EventCell c);
    bool pair_notes(std::vector<EventCell>& cells, int limit);

    ByteReader in_;
    Song& song_;
    ConfigBlock& config_;
    bool append_;
    int version_ = 0;
    int last_slot_ = -1;
    // Per track: the cells as the file gives them, before notes are paired.
    // Sized once for the largest track; taken_count_ are in use.
    std::vector<EventCell> taken_;
    std::size_t taken_count_ = 0;
    bool seen_beat_ = false;
};

bool SongFileReader::read_word(std::int16_t& w) {
    if (!in_.le16s(w)) w = -1;
    return true;
}

bool SongFileReader::read_head(Head& head) {
    std::int16_t w;
    if (!in_.skip(4) || !in_.le16s(w) || w < 0 || w > SONG_VERSION) return false;
    head.version = w;
    // A head word that reads as -1, also at the end of the file, is an error.
    auto word = [&](int& out, int lo, int hi) {
        if (!in_.le16s(w) || w == -1) return false;
        out = std::clamp<int>(w, lo, hi);
        return true;
    };
    if (head.version >= 1 && !word(head.tempo, TEMPO_MIN, TEMPO_MAX)) return false;
    if (head.version >= 2 &&
        !word(head.beats_per_measure, MIN_BEATS_PER_MEASURE, MAX_BEATS_PER_MEASURE))
        return false;
    if (head.version >= 8 && !word(head.unzoom, MIN_BEATS_PER_MEASURE, MAX_BEATS_PER_MEASURE))
        return false;
    return true;
}

bool SongFileReader::read_text(std::string& text) {
    std::int16_t length;
    if (!in_.le16s(length) || length < 0 || length > TEXT_SLOT_MAX_BYTES) return false;
    std::span<const std::uint8_t> bytes;
    if (!in_.bytes(static_cast<std::size_t>(length), bytes)) return false;
    // The text ends at its NUL; one missing at the end is supplied.
    auto nul = std::find(bytes.begin(), bytes.end(), 0);
    text.assign(bytes.begin(), nul);
    return true;
}

bool SongFileReader::skip_string() {
    std::uint8_t b;
    do {
        if (!in_.u8(b)) return false;
    } while (b != 0);
    return true;
}

bool SongFileReader::read_jokers(std::vector<int>& beats) {
    for (;;) {
        std::int16_t w;
        if (!in_.le16s(w)) return true;  // cut short: the list ends here
        if (version_ >= 6 && !skip_string()) return false;
        if (w == -1) return true;
        if (w >= 0 && w < MAX_BEATS) beats.push_back(w);
    }
}

void SongFileReader::read_macros(std::array<std::vector<std::int16_t>, MACRO_COUNT>& macros) {
    for (auto& keys : macros) {
        for (;;) {
            std::int16_t w;
            read_word(w);
            if (w == -1) break;
            if (static_cast<int>(keys.size()) < MACRO_WORDS - 1) keys.push_back(w);
        }
    }
}

// Keeps the first MAX_SYSEX_ITEMS lines of a sysex list.
std::string cut_items(std::string list) {
    std::size_t pos = 0;
    for (int i = 0; i < MAX_SYSEX_ITEMS; ++i) {
        pos = list.find('\n', pos);
        if (pos == std::string::npos) return list;
        ++pos;
    }
    list.resize(pos);
    return list;
}

bool SongFileReader::store_texts(const std::string& notes, const std::string& sysex) {
    std::string n = notes, s = sysex;
    if (append_) {
        std::string old_notes(slot_text(song_, SLOT_NOTES));
        if (!old_notes.empty() && !notes.empty()) old_notes += '\n';
        n = old_notes + notes;
        std::string old_list(slot_text(song_, SLOT_SYSEX_LIST));
        if (!old_list.empty() && old_list.back() != '\n' && !sysex.empty()) old_list += '\n';
        s = old_list + sysex;
    }
    return set_slot_text(song_, SLOT_NOTES, n) && set_slot_text(song_, SLOT_SYSEX_LIST, cut_items(s));
}

bool SongFileReader::read_settings(TrackHeader& h) {
    std::uint8_t port = 0, flags, vt, kt, loops, filters, patch, volume, balance;
    std::int16_t delay, bank = NO_BANK;
    std::uint16_t looping_beat, beats = 0;
    if (version_ >= 11 && !in_.u8(port)) return false;
    if (!in_.u8(flags) || !in_.le16s(delay) || !in_.u8(vt) || !in_.u8(kt) || !in_.u8(loops) ||
        !in_.u8(filters))
        return false;
    if (version_ >= 12 && !in_.le16s(bank)) return false;
    if (!in_.u8(patch) || !in_.u8(volume) || !in_.u8(balance) || !in_.le16(looping_beat)) return false;
    if (version_ >= 1 && !in_.le16(beats)) return false;  // informative only

    // Values outside their ranges are brought into them: a patch of 200
    // would otherwise go out as a status byte.
    h.port = port == PORT_FM ? PORT_FM : PORT_MIDI;
    // A stored track always holds data; without the bit it would be lost
    // at the next save.
    h.track_flags = static_cast<std::uint8_t>(flags | TF_DATA);
    h.delay = static_cast<std::int16_t>(std::clamp<int>(delay, -191, 191));
    h.velocity_transpose = static_cast<std::int8_t>(vt);
    h.key_transpose = static_cast<std::int8_t>(kt);
    int count = std::min<int>(loops & LOOPS_COUNT, LOOPS_ENDLESS);
    h.loops = static_cast<std::uint8_t>((loops & LOOPS_OFF) | count);
    h.filters = filters;
    h.initial_bank = bank >= -1 && bank <= 16383 ? bank : NO_BANK;
    h.initial_patch = std::min<std::uint8_t>(patch, NO_VALUE);
    h.initial_volume = std::min<std::uint8_t>(volume, NO_VALUE);
    h.initial_balance = std::min<std::uint8_t>(balance, NO_VALUE);
    h.looping_beat = std::min<std::uint16_t>(looping_beat, MAX_BEATS - 1);
    return true;
}

bool SongFileReader::read_name(TrackHeader& h) {
    std::fill(std::begin(h.name), std::end(h.name), '\0');
    if (version_ >= 9) {
        // Up to 75 characters and a NUL; never more than 76 bytes. A 76th
        // byte that is not the NUL is read and dropped.
        for (int i = 0; i < NAME_SIZE; ++i) {
            std::uint8_t b;
            if (!in_.u8(b)) return false;
            if (b == 0) break;
            if (i < NAME_SIZE - 1) h.name[i] = static_cast<char>(b);
        }
    } else {
        std::span<const std::uint8_t> field;
        if (!in_.bytes(OLD_NAME_FIELD, field)) return false;
        for (int i = 0; i < OLD_NAME_FIELD - 1 && field[i] != 0; ++i) h.name[i] = static_cast<char>(field[i]);
    }
    if (version_ >= 7) {
        std::uint8_t unit, divisor;
        if (!in_.u8(unit) || !in_.u8(divisor)) return false;
        h.unit_flags = unit & (UNIT_BY_DIVISIONS | UNIT_TRIPLETS);
        h.increment_divisor = divisor;
    } else {
        h.unit_flags = 0;
        h.increment_divisor = 4;
    }
    h.beats = 0;
    h.play_index = NOT_PLAYING;
    h.loop_start = nullptr;
    h.silence_request = 0;
    return true;
}

// Takes one cell as the file gives it. The bound only keeps a hostile
// count from taking memory; the loading area is checked on storing.
bool SongFileReader::take(EventCell c) {
    if (taken_count_ == 0 && !c.is_start_mark()) taken_[taken_count_++] = make_start_mark();
    if (taken_count_ >= taken_.size()) return false;
    taken_[taken_count_++] = c;
    return true;
}

// Takes an event, supplying a first beat marker that a damaged list lacks.
bool SongFileReader::take_event(EventCell c) {
    if (!seen_beat_) {
        if (!take(make_beat_mark(0))) return false;
        seen_beat_ = true;
    }
    return take(c);
}

// Stores the cells taken, sorted within each beat, into the loading area:
// from version 4 on, a note-on of a key already sounding is preceded by a
// note-off, a note-off of a key not sounding is dropped, and the notes
// still sounding end at tick 191 of the last beat. After every cell stored
// the count plus the reserve of 2 must stay below the area.
bool SongFileReader::pair_notes(std::vector<EventCell>& cells, int limit) {
    std::span<EventCell> taken(taken_.data(), taken_count_);
    sort_beats(taken);
    cells.resize(static_cast<std::size_t>(limit) + 1);
    EventCell* out = cells.data();
    EventCell* const out_end = out + limit;
    NoteTable notes;
    const bool pairing = version_ >= 4;
    bool ok = true;
    for (const EventCell& c : taken) {
        if (pairing && c.is_note()) {
            int ch = c.channel(), key = c.data1;
            if (c.is_note_on() && c.data2 > 0) {
                if (notes.sounding(ch, key)) {
                    if (out == out_end) { ok = false; break; }
                    *out++ = make_event(c.tick, NOTE_OFF | ch, key, c.data2);
                }
                notes.start(ch, key);
            } else if (c.is_note_off() && !notes.sounding(ch, key)) {
                continue;  // nothing to end: dropped
            } else {
                notes.stop(ch, key);
            }
        }
        if (out == out_end) { ok = false; break; }
        *out++ = c;
    }
    notes.for_each_sounding([&](int ch, int key) {
        if (out == out_end) ok = false;
        else *out++ = make_event(TICKS_PER_BEAT - 1, NOTE_OFF | ch, key, 127);
    });
    // The END_MARK is the reserve the area keeps; it always fits.
    *out++ = make_end_mark();
    cells.resize(static_cast<std::size_t>(out - cells.data()));
    return ok;
}

// Checks and completes the data bytes of an event cell.
bool complete_event(EventCell& c) {
    if ((c.status & 0xF0) == TEMPO_CHANGE) {
        c.data1 = clamp_tempo(c.data1);
        c.data2 = NO_DATA;
        return true;
    }
    if (!is_data(c.data1)) return false;
    if (has_two_data_bytes(c.status)) return is_data(c.data2);
    c.data2 = NO_DATA;
    return true;
}

bool SongFileReader::read_raw_cell(bool& done) {
    std::span<const std::uint8_t> b;
    if (!in_.bytes(4, b)) return false;
    EventCell c{b[0], b[1], b[2], b[3]};
    switch (c.kind()) {
    case BEAT_MARK: seen_beat_ = true; return take(make_beat_mark(0));
    case END_MARK: done = true; return true;
    case START_MARK: return taken_count_ == 0 ? take(c) : true;  // a stray START is dropped
    case VOID_MARK: return true;
    default:
        if (!c.is_event() || !(c.status & 0x80) || !complete_event(c)) return false;
        return take_event(c);
    }
}

// The compact encoding, decoded in one loop with its cursor and output in
// locals: cell stores are byte stores, which the compiler must assume may
// change any member, so members in the loop would be reloaded every cell.
bool SongFileReader::read_packed_cells() {
    std::span<const std::uint8_t> rest = in_.rest();
    const std::uint8_t* p = rest.data();
    const std::uint8_t* const end = p + rest.size();
    EventCell* out = taken_.data() + taken_count_;
    EventCell* const out_end = taken_.data() + taken_.size();
    std::uint8_t running = 0;
    bool seen_beat = false;
    const bool status_less_tempo = version_ >= 6;
    bool ok = false;
    auto put = [&](EventCell c) {
        if (out == out_end) return false;
        *out++ = c;
        return true;
    };
    for (;;) {
        if (p == end) break;
        std::uint8_t b = *p++;
        if (b >= BEAT_MARK) {
            if (b == BEAT_MARK || b == CELL_RUN) {
                unsigned n = 1;
                if (b == CELL_RUN) {
                    if (end - p < 2) break;
                    n = p[0] | (p[1] << 8);
                    p += 2;
                }
                if (n > 0) seen_beat = true;
                if (static_cast<std::size_t>(out_end - out) < n) break;
                for (unsigned i = 0; i < n; ++i) *out++ = make_beat_mark(0);
                continue;
            }
            if (b == END_MARK) {
                ok = true;
                break;
            }
            if (b == START_MARK) {
                if (out == taken_.data() && !put(make_start_mark())) break;
                continue;  // a stray START is dropped
            }
            if (b == VOID_MARK) continue;
            break;  // 197..255: no such cell
        }
        if (p == end) break;
        EventCell c{b, 0, 0, 0};
        std::uint8_t s = *p++;
        if (s & 0x80) {
            if (p == end) break;
            c.status = s;
            c.data1 = *p++;
        } else if (running || status_less_tempo) {
            c.status = running ? running : TEMPO_CHANGE;  // an event before any status is a tempo
            c.data1 = s;
        } else {
            break;
        }
        running = c.status;
        if (has_two_data_bytes(c.status)) {
            if (p == end) break;
            c.data2 = *p++;
        }
        if (!complete_event(c)) break;
        if (!seen_beat) {
            if (!put(make_beat_mark(0))) break;
            seen_beat = true;
        }
        if (!put(c)) break;
    }
    in_.advance(static_cast<std::size_t>(p - rest.data()));
    taken_count_ = static_cast<std::size_t>(out - taken_.data());
    return ok;
}

bool SongFileReader::read_cells(std::vector<EventCell>& cells, int limit) {
    seen_beat_ = false;
    // The bound only keeps a hostile count from taking memory; the loading
    // area is checked when the cells are stored.
    std::size_t bound = 2 * static_cast<std::size_t>(MAX_CELLS) + 16;
    if (taken_.size() != bound) taken_.resize(bound);
    taken_[0] = make_start_mark();
    taken_count_ = 1;
    if (version_ <= 3) {
        for (bool done = false; !done;)
            if (!read_raw_cell(done)) return false;
    } else if (!read_packed_cells()) {
        return false;
    }
    return pair_notes(cells, limit);
}

SongFileReader::Step SongFileReader::read_track(int& slot_out) {
    std::uint8_t stored_slot;
    if (!in_.u8(stored_slot)) return Step::end;
    int slot;
    if (append_) {
        slot = next_free_track_slot(song_, last_slot_ + 1);
    } else {
        slot = stored_slot;
        // A second record for a slot would overwrite the first one's run.
        if (!is_track_slot(slot) || song_.slots[slot].holds_data() || song_.pool.has_run(slot)) slot = -1;
    }
    if (slot < 0) return Step::error;
    int limit = loading_area_limit(song_);
    if (limit <= 0) return Step::error;

    TrackHeader& h = song_.slots[slot];
    h.init();
    std::vector<EventCell> cells;
    bool ok = read_settings(h);
    if (ok) {
        song_.share_initial_settings(slot, false);
        ok = read_name(h) && read_cells(cells, limit);
    }
    if (ok) {
        cut_at_beat_limit(cells);
        ok = install_track(song_, slot, cells);
    }
    if (!ok) {
        h.init();  // a partial track is not kept
        return Step::error;
    }
    last_slot_ = slot;
    slot_out = slot;
    return Step::ok;
}

LoadResult SongFileReader::run() {
    LoadResult r;
    r.type = SAVE_NATIVE;
    Head head;
    // The whole head is checked before the song is touched.
    if (!read_head(head)) {
        r.status = LoadStatus::loading_error;
        return r;
    }
    version_ = r.version = head.version;
    if (!append_) {
        empty_song(song_);
        if (head.tempo >= 0) song_.state.current_tempo = head.tempo;
        if (head.beats_per_measure >= 0) song_.state.beats_per_measure = head.beats_per_measure;
        song_.state.unzoom = head.unzoom;
        r.show_jokers = true;
    }

    auto fail = [&] {
        r.status = LoadStatus::loading_error;
        for (int s = 0; s < TRACK_COUNT; ++s)
            if (song_.slots[s].holds_data()) song_.recompute_summaries(0, MAX_BEATS - 1, s, SUMMARY_ALL);
        return r;
    };

    std::string notes, sysex;
    if (version_ >= 2 && !read_text(notes)) return fail();
    if (version_ >= 3 && !read_text(sysex)) return fail();
    if ((version_ >= 2 || append_) && !store_texts(notes, sysex)) return fail();

    if (version_ >= 5) {
        std::vector<int> beats;
        if (!read_jokers(beats)) return fail();
        if (!append_) {
            std::sort(beats.begin(), beats.end());
            song_.state.jokers.clear();
            for (int b : beats) song_.state.jokers.add(b);  // ascending, unique, at most 26
        }
    }
    if (version_ >= 11) {
        std::array<std::vector<std::int16_t>, MACRO_COUNT> macros;
        read_macros(macros);
        if (!append_) {
            // Macros the user has defined are kept.
            for (int k = 0; k < MACRO_COUNT; ++k)
                if (!macros[k].empty() && config_.MACRO(k).empty()) config_.set_MACRO(k, macros[k]);
        }
    }

    for (;;) {
        int slot = -1;
        Step step = read_track(slot);
        if (step == Step::end) break;
        if (step == Step::error) return fail();
        ++r.tracks;
    }
    for (int s = 0; s < TRACK_COUNT; ++s)
        if (song_.slots[s].holds_data()) song_.recompute_summaries(0, MAX_BEATS - 1, s, SUMMARY_ALL);
    return r;
}

}  // namespace

LoadResult read_song_file(std::span<const std::uint8_t> data, Song& song, ConfigBlock& config, bool append) {
    return SongFileReader(data, song, config, append).run();
}

}  // namespace seq::files
