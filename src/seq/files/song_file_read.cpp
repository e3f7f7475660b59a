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
#include "seq/files/song_cells_read.h"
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

    ByteReader in_;
    Song& song_;
    ConfigBlock& config_;
    bool append_;
    int version_ = 0;
    int last_slot_ = -1;
    std::vector<EventCell> scratch_;  // reused from track to track
    const char* why_ = "";            // why read_track failed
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
    h.looping_beat = std::min<std::uint16_t>(looping_beat, LAST_BEAT);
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
    if (slot < 0) {
        why_ = append_ ? "more tracks than the song holds" : "track record for a slot that is no track or taken";
        return Step::error;
    }
    // The cells are read straight into the free blocks at the bottom of
    // the pool, which then become the track's run: nothing is copied.
    PoolBuffer area = song_.pool.bottom_take(MAX_RUN_BLOCKS);
    if (area.count == 0) {
        why_ = "song memory full";
        return Step::error;
    }
    int limit = std::min(area.count * BLOCK_CELLS - 3, MAX_CELLS);

    TrackHeader& h = song_.slots[slot];
    h.init();
    LoadingArea cells{area.address, limit};
    bool ok = read_settings(h);
    why_ = "damaged track settings";
    if (ok) {
        song_.share_initial_settings(slot, false);
        ok = read_name(h);
        why_ = "damaged track name";
        if (ok) {
            ok = read_track_cells(in_, version_, cells, scratch_);
            why_ = "damaged track cells";
        }
    }
    song_.pool.bottom_give(area.count);
    if (ok) {
        ok = adopt_loading_area(song_, slot, cells.count, cells.beats);
        why_ = "song memory full";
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
        r.error_offset = in_.position();
        r.error_reason = "damaged file head";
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

    auto fail = [&](const char* why) {
        r.status = LoadStatus::loading_error;
        r.error_offset = in_.position();
        r.error_reason = why;
        for (int s = 0; s < TRACK_COUNT; ++s)
            if (song_.slots[s].holds_data()) song_.recompute_summaries(0, LAST_BEAT, s, SUMMARY_ALL);
        return r;
    };

    std::string notes, sysex;
    if (version_ >= 2 && !read_text(notes)) return fail("damaged notes text");
    if (version_ >= 3 && !read_text(sysex)) return fail("damaged sysex list");
    if ((version_ >= 2 || append_) && !store_texts(notes, sysex)) return fail("song memory full");

    if (version_ >= 5) {
        std::vector<int> beats;
        if (!read_jokers(beats)) return fail("damaged joker list");
        if (!append_) {
            std::sort(beats.begin(), beats.end());
            song_.state.jokers.clear();
            for (int b : beats) song_.state.jokers.add(b);  // ascending, at most 26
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
        if (step == Step::error) return fail(why_);
        ++r.tracks;
    }
    for (int s = 0; s < TRACK_COUNT; ++s)
        if (song_.slots[s].holds_data()) song_.recompute_summaries(0, LAST_BEAT, s, SUMMARY_ALL);
    return r;
}

}  // namespace

LoadResult read_song_file(std::span<const std::uint8_t> data, Song& song, ConfigBlock& config, bool append) {
    return SongFileReader(data, song, config, append).run();
}

}  // namespace seq::files
