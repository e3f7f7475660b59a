// Standard MIDI File reader: header, then one function per track chunk.
//
// Times are summed in 64 bits and converted to song ticks as
// file ticks * 192 / division; events from beat 10000 on are dropped. Every
// length is bounded by what the chunk and the file hold, so a broken file
// fails with a loading error instead of being read past its end. Chunks of
// unknown type are skipped, as the file standard asks of readers.
#include "seq/files/midi_file_read.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "seq/files/byte_reader.h"
#include "seq/files/midi_file.h"
#include "seq/files/note_table.h"
#include "seq/files/track_install.h"

namespace seq::files {
namespace {

using namespace seq::song;

struct Header {
    int format = 0;
    int tracks = 0;
    int division = 0;
};

// Room the reader keeps below the area's end: the END_MARK and a margin.
inline constexpr int AREA_RESERVE = 130;

// False with the reason in `why` when the header cannot be used.
bool read_header(ByteReader& in, Header& h, const char*& why) {
    std::uint32_t length;
    std::uint16_t format, tracks, division;
    why = "header cut short";
    if (!in.skip(4) || !in.be32(length) || length < 6 || !in.be16(format) || !in.be16(tracks) ||
        !in.be16(division))
        return false;
    if (!in.skip(std::min<std::size_t>(length - 6, in.remaining()))) return false;
    why = format >= 2 ? "format 2 or higher" : "no tracks";
    if (format >= 2 || tracks == 0 || tracks >= 0x8000) return false;
    h.format = format;
    h.tracks = tracks;
    // SMPTE time has no beat; it is read as 120 ticks per quarter.
    h.division = (division & 0x8000) ? SMPTE_DIVISION : division;
    why = "division 0";
    return h.division > 0;
}

inline bool read_vlq(ByteReader& in, std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b;
        if (!in.u8(b)) return false;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;  // longer than four bytes
}

bool is_chunk_id(std::span<const std::uint8_t> id) {
    return std::all_of(id.begin(), id.end(), [](std::uint8_t b) { return b >= 0x20 && b < 0x7F; });
}

// File-wide state of one load.
struct FileState {
    bool loading = true;
    int format = 0;
    int division = 0;
    bool tempo_met = false;
    int tempo = -1;
    int beats_per_measure = -1;
};

class TrackChunkReader {
public:
    enum class Result {
        ok,
        cut_short,       // the cells did not fit: the track keeps what was read
        trailing_bytes,  // whole up to its end-of-track event, but bytes follow it
        error,           // the chunk does not parse: the track is not kept
    };

    TrackChunkReader(std::span<const std::uint8_t> chunk, FileState& file, TrackHeader& header, int limit)
        : in_(chunk), file_(file), header_(header), limit_(limit) {}

    // truncated: the chunk's stated length ran past the end of the file.
    // Reads into area, which holds limit cells and one more for the
    // END_MARK; count receives the cells stored.
    Result run(EventCell* area, int& count, bool truncated);
    // Why the chunk did not read whole, and where in the chunk reading stopped.
    const char* why() const { return why_; }
    std::size_t position() const { return in_.position(); }
    // The beat marks stored: one for every beat up to the last one reached.
    int beats() const { return current_beat_ + 1; }

private:
    bool fail(const char* why) {
        why_ = why;
        return false;
    }
    Result read(bool truncated);
    bool event();
    bool channel_event(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    bool meta_event();
    bool write(EventCell c);
    bool beats_up_to(int beat);
    void cut_short();
    void finish();

    ByteReader in_;
    FileState& file_;
    TrackHeader& header_;
    int limit_;
    EventCell* cells_ = nullptr;
    int count_ = 0;

    std::uint64_t time_ = 0;  // file ticks
    int beat_ = 0, tick_ = 0;
    bool beyond_limit_ = false;  // the event lies at beat 10000 or later
    std::uint8_t running_ = 0;
    NoteTable notes_;
    int channel_ = -1;  // -1 none yet, 0..15 single, 16 several
    int current_beat_ = -1;
    bool voided_ = false;  // some cells were marked void and must go
    int name_length_ = 0;
    bool full_ = false;
    bool ended_ = false;
    bool fm_port_ = false;  // our meta event put the track on the FM port
    std::vector<std::size_t> first_programs_;  // program changes at time 0
    const char* why_ = "";
};

bool TrackChunkReader::write(EventCell c) {
    if (count_ >= limit_) {
        full_ = true;
        return false;
    }
    cells_[count_++] = c;
    return true;
}

bool TrackChunkReader::beats_up_to(int beat) {
    while (current_beat_ < beat) {
        if (!write(make_beat_mark(current_beat_ + 1))) return false;
        ++current_beat_;
    }
    return true;
}

bool TrackChunkReader::channel_event(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (beyond_limit_) return true;
    if (!beats_up_to(beat_)) return false;
    int ch = status & 0x0F;
    channel_ = channel_ < 0 ? ch : (channel_ == ch ? ch : 16);
    std::uint8_t kind = status & 0xF0;
    bool note_off = kind == NOTE_OFF || (kind == NOTE_ON && data2 == 0);
    if (kind == NOTE_ON && !note_off) {
        // Quirk: the note-off closing a repeated note carries the new note's velocity.
        if (notes_.sounding(ch, data1) && !write(make_event(tick_, NOTE_OFF | ch, data1, data2))) return false;
        notes_.start(ch, data1);
        return write(make_event(tick_, status, data1, data2));
    }
    if (note_off) {
        if (!notes_.sounding(ch, data1)) return true;  // nothing sounds: dropped
        notes_.stop(ch, data1);
        return write(make_event(tick_, NOTE_OFF | ch, data1, kind == NOTE_OFF ? data2 : 0));
    }
    if (kind == PROGRAM_CHANGE && time_ == 0 && file_.format == 1)
        first_programs_.push_back(static_cast<std::size_t>(count_));
    return write(make_event(tick_, status, data1, data2));
}

bool TrackChunkReader::meta_event() {
    std::uint8_t type;
    std::uint32_t length;
    std::span<const std::uint8_t> data;
    // Meta data longer than the chunk cannot be held.
    if (!in_.u8(type) || !read_vlq(in_, length) || !in_.bytes(length, data))
        return fail("meta event longer than the chunk");
    if (type >= META_TEXT_FIRST && type <= META_TEXT_LAST) {
        for (std::uint8_t b : data) {
            if (name_length_ >= NAME_SIZE - 1) break;
            if (b != 0) header_.name[name_length_++] = static_cast<char>(b);
        }
    } else if (type == META_END_OF_TRACK) {
        ended_ = true;
    } else if (type == META_TEMPO) {
        // Shorter than its standard 3 bytes, or 0 microseconds: skipped.
        std::uint32_t us = data.size() >= 3 ? (data[0] << 16) | (data[1] << 8) | data[2] : 0;
        if (us == 0) return true;
        if (!beyond_limit_ && !beats_up_to(beat_)) return false;
        int bpm = static_cast<int>(std::clamp<std::uint32_t>(60000000u / us, TEMPO_MIN, TEMPO_MAX));
        if (!file_.tempo_met) {
            file_.tempo_met = true;
            if (file_.loading) file_.tempo = bpm;
        } else if (!beyond_limit_) {
            return write(make_event(tick_, TEMPO_CHANGE, bpm, NO_DATA));
        }
    } else if (type == META_SEQUENCER_SPECIFIC) {
        // Ours: the track plays on the FM port. Any other program's is skipped.
        if (std::equal(data.begin(), data.end(), std::begin(FM_PORT_META), std::end(FM_PORT_META))) fm_port_ = true;
    } else if (type == META_TIME_SIGNATURE) {
        // A numerator of 0 or above 48 is no signature the song can hold.
        if (!data.empty() && data[0] >= 1 && data[0] <= 48 && file_.beats_per_measure < 0 && file_.loading)
            file_.beats_per_measure = data[0];
    }
    return true;
}

bool TrackChunkReader::event() {
    std::uint32_t delta;
    if (!read_vlq(in_, delta)) return fail(in_.at_end() ? "chunk ends inside an event" : "quantity over four bytes");
    // Events at the same time (a chord) keep the place of the one before,
    // which for the first event is time 0's: beat 0, tick 0.
    if (delta != 0) {
        time_ += delta;
        std::uint64_t p = time_ * TICKS_PER_BEAT / static_cast<std::uint64_t>(file_.division);
        beyond_limit_ = p >= static_cast<std::uint64_t>(MAX_BEATS) * TICKS_PER_BEAT;
        if (!beyond_limit_) {
            beat_ = static_cast<int>(p / TICKS_PER_BEAT);
            tick_ = static_cast<int>(p % TICKS_PER_BEAT);
        }
    }

    std::uint8_t b;
    if (!in_.u8(b)) return fail("chunk ends inside an event");
    if (b == META) return meta_event();
    bool data_first = !(b & 0x80);
    if (!data_first) {
        running_ = b;  // sysex too, so a data byte right after one fails
    } else if (running_ < 0x80 || running_ >= 0xF0) {
        return fail("data byte without a status");
    }
    std::uint8_t status = running_;
    if (status == SYSEX || status == SYSEX_ESCAPE) {
        std::uint32_t length;
        if (!read_vlq(in_, length) || !in_.skip(length)) return fail("sysex longer than the chunk");
        return true;
    }
    // System common and real-time bytes have no place here.
    if (status > SYSEX) return fail("system common or real-time byte");

    // Quirk: a message of one data byte gets 0 as the cell's second byte,
    // not the 0xFF the song file and the editors store.
    std::uint8_t d[2] = {0, 0};
    int n = data_bytes_of(status);
    int i = 0;
    if (data_first) d[i++] = b;
    for (; i < n; ++i)
        if (!in_.u8(d[i])) return fail("chunk ends inside an event");
    if ((d[0] | d[1]) & 0x80) return fail("status byte inside a message");
    if (!channel_event(status, d[0], d[1])) return !full_;
    return true;
}

// The cells would not fit: notes still sounding lose their note-ons.
void TrackChunkReader::cut_short() {
    EventCell* cells = cells_;
    notes_.for_each_sounding([&](int ch, int key) {
        for (int i = count_; i-- > 0;) {
            EventCell& c = cells[i];
            if (c.is_note_on() && c.channel() == ch && c.data1 == key && c.data2 > 0) {
                c.tick = VOID_MARK;
                voided_ = true;
                break;
            }
        }
    });
    notes_.clear();
}

void TrackChunkReader::finish() {
    EventCell* cells = cells_;
    int sounding = notes_.count();
    if (!full_ && count_ + sounding > limit_) full_ = true;
    if (full_) {
        cut_short();
    } else {
        int beat_tick = LAST_TICK;
        notes_.for_each_sounding(
            [&](int ch, int key) { cells[count_++] = make_event(beat_tick, NOTE_OFF | ch, key, 127); });
    }
    cells[count_++] = make_end_mark();  // the area keeps room for it

    header_.port = fm_port_ ? PORT_FM : PORT_MIDI;
    if (channel_ >= 0 && channel_ < 16) {
        header_.track_flags = static_cast<std::uint8_t>((header_.track_flags & ~(TF_ANY_CHANNEL | TF_CHANNEL)) | channel_);
        header_.initial_volume = NO_VALUE;
        header_.initial_balance = NO_VALUE;
        // A program change at time 0 becomes the initial patch only when
        // the whole track is on that channel; otherwise it stays a cell.
        for (std::size_t i : first_programs_) {
            header_.initial_patch = cells[i].data1;
            cells[i].tick = VOID_MARK;
            voided_ = true;
        }
    }
}

TrackChunkReader::Result TrackChunkReader::run(EventCell* area, int& count, bool truncated) {
    cells_ = area;
    count_ = 0;
    Result r = read(truncated);
    // Cells marked void (note-ons cut off, programs taken as the patch) go.
    count = voided_ ? static_cast<int>(std::remove_if(area, area + count_, [](const EventCell& c) { return c.is_void(); }) - area)
                    : count_;
    return r;
}

TrackChunkReader::Result TrackChunkReader::read(bool truncated) {
    header_.initial_bank = NO_BANK;
    header_.initial_patch = NO_VALUE;
    cells_[count_++] = make_start_mark();
    while (!ended_ && !full_ && !in_.at_end())
        if (!event() && !full_) return Result::error;
    // The file ended inside the chunk before its end-of-track event.
    if (truncated && !ended_ && !full_) {
        fail("file ends inside a track chunk");
        return Result::error;
    }
    finish();
    if (full_) {
        fail("track too long for the song memory");
        return Result::cut_short;
    }
    // Bytes after the end-of-track event: no chunk begins there.
    if (in_.at_end()) return Result::ok;
    fail("bytes after the end of track");
    return Result::trailing_bytes;
}

class MidiFileReader {
public:
    MidiFileReader(std::span<const std::uint8_t> data, Song& song, bool append)
        : data_(data), in_(data), song_(song), append_(append) {}
    LoadResult run();

private:
    bool next_track_chunk(std::span<const std::uint8_t>& chunk, bool& truncated, const char*& why);

    std::span<const std::uint8_t> data_;
    ByteReader in_;
    Song& song_;
    bool append_;
};

// Finds the next "MTrk" chunk, skipping chunks of other types. A chunk whose
// stated length runs past the end of the file is cut there (truncated).
bool MidiFileReader::next_track_chunk(std::span<const std::uint8_t>& chunk, bool& truncated, const char*& why) {
    for (;;) {
        std::span<const std::uint8_t> id;
        std::uint32_t length;
        why = "track chunk missing";
        if (!in_.bytes(4, id) || !in_.be32(length)) return false;
        truncated = length > in_.remaining();
        std::size_t n = std::min<std::size_t>(length, in_.remaining());
        if (std::memcmp(id.data(), MIDI_TRACK_ID, 4) == 0) return in_.bytes(n, chunk);
        why = "not a chunk";
        if (!is_chunk_id(id)) return false;
        in_.skip(n);
    }
}

LoadResult MidiFileReader::run() {
    LoadResult r;
    Header header;
    const char* why = "";
    // Where reading stopped and why, for the first failure.
    auto fail_at = [&r](std::size_t offset, const char* reason) {
        if (!r.error_reason.empty()) return;
        r.error_offset = offset;
        r.error_reason = reason;
    };
    if (!read_header(in_, header, why)) {
        r.status = LoadStatus::loading_error;
        fail_at(in_.position(), why);
        return r;
    }
    r.type = header.format == 0 ? SAVE_SMF0 : SAVE_SMF1;

    FileState file;
    file.loading = !append_;
    file.format = header.format;
    file.division = header.division;
    if (!append_) {
        empty_song(song_);
        song_.state.jokers.clear();
    }

    bool failed = false, cut = false;
    int last_slot = -1;
    for (int t = 0; t < header.tracks && !failed; ++t) {
        int slot = next_free_track_slot(song_, last_slot + 1);
        std::span<const std::uint8_t> chunk;
        bool truncated = false;
        if (slot < 0) {
            fail_at(in_.position(), "more track chunks than tracks");
            failed = true;
            break;
        }
        if (!next_track_chunk(chunk, truncated, why)) {
            fail_at(in_.position(), why);
            failed = true;
            break;
        }
        // The chunk is read straight into the free blocks at the bottom of
        // the pool, which then become the track's run.
        const std::size_t chunk_start = static_cast<std::size_t>(chunk.data() - data_.data());
        PoolBuffer area = song_.pool.bottom_take(MAX_RUN_BLOCKS);
        if (area.count == 0) {
            fail_at(chunk_start, "song memory full");
            failed = true;
            break;
        }
        TrackHeader& h = song_.slots[slot];
        h.init();
        h.track_flags = TF_ANY_CHANNEL;
        song_.share_initial_settings(slot, false);
        // The area keeps AREA_RESERVE cells free; the END_MARK is one of them.
        TrackChunkReader reader(chunk, file, h, area.count * BLOCK_CELLS - AREA_RESERVE);
        int count = 0;
        using Result = TrackChunkReader::Result;
        Result result = reader.run(area.address, count, truncated);
        song_.pool.bottom_give(area.count);
        cut = cut || result == Result::cut_short;
        failed = result == Result::error || result == Result::trailing_bytes;
        if (result != Result::ok) fail_at(chunk_start + reader.position(), reader.why());
        int beats = reader.beats();
        if (result == Result::error || !adopt_loading_area(song_, slot, count, beats)) {
            fail_at(chunk_start, "song memory full");  // unless the chunk said otherwise
            h.init();  // the partial track is not kept
            failed = true;
            break;
        }
        h.unit_flags = 0;
        h.increment_divisor = 4;
        last_slot = slot;
        ++r.tracks;
    }

    if (file.loading) {
        if (file.tempo >= 0) song_.state.current_tempo = file.tempo;
        if (file.beats_per_measure >= 0) song_.state.beats_per_measure = file.beats_per_measure;
        song_.state.unzoom = song_.state.beats_per_measure;
    }
    for (int s = 0; s < TRACK_COUNT; ++s)
        if (song_.slots[s].holds_data()) song_.recompute_summaries(0, LAST_BEAT, s, SUMMARY_ALL);
    if (failed || cut) r.status = LoadStatus::loading_error;
    return r;
}

}  // namespace

LoadResult read_midi_file(std::span<const std::uint8_t> data, Song& song, bool append) {
    return MidiFileReader(data, song, append).run();
}

}  // namespace seq::files
