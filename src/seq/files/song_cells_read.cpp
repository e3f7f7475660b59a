// Track cells of the native song file.
//
// The common case is read in one pass: the packed stream is decoded and each
// cell goes straight into the loading area, paired as it comes. Pairing
// assumes the events of a beat come in tick order; a stream that breaks it
// is read again into a scratch buffer, sorted and then paired, so that a
// damaged file does not leave a note-on without its note-off. Hot loops keep
// their state in locals: cell stores are byte stores, which the compiler
// must assume may change any member.
#include "seq/files/song_cells_read.h"

#include <algorithm>

#include "seq/files/note_table.h"
#include "seq/files/song_file.h"
#include "seq/files/track_install.h"

namespace seq::files {
namespace {

using namespace seq::song;

// Checks and completes the data bytes of an event: data bytes of channel
// messages are 0..127, tempo cells carry 6..239, a message with one data
// byte gets NO_DATA as its second. False for a data byte out of range. The
// bytes are passed one by one, not as a cell: a cell assembled from byte
// stores and then read whole stalls the decoding loops.
bool complete_data(std::uint8_t status, std::uint8_t& data1, std::uint8_t& data2) {
    if ((status & 0xF0) == TEMPO_CHANGE) {
        data1 = static_cast<std::uint8_t>(std::clamp<int>(data1, TEMPO_MIN, TEMPO_MAX));
        data2 = NO_DATA;
        return true;
    }
    if (data1 & 0x80) return false;
    if (data_bytes_of(status) == 2) return !(data2 & 0x80);
    data2 = NO_DATA;
    return true;
}

// Stores cells into the loading area: a note-on of a key already sounding
// is preceded by a note-off with the new note's velocity, a note-off of a
// key not sounding is dropped (both from version 4 on); beat markers are
// numbered; the list ends at the 10000th marker.
class Pairer {
public:
    Pairer(LoadingArea& area, bool pairing)
        : area_(area), out_(area.cells), end_(area.cells + area.limit), pairing_(pairing) {}

    bool put(EventCell c) {
        if (c.is_beat_mark() && beat_ == MAX_BEATS) cut_ = true;
        if (cut_) {
            // Cells past the limit still count against the area, as if
            // stored and then cut: a track too long for it is an error.
            if (end_ - out_ <= dropped_) return false;
            ++dropped_;
            return true;
        }
        if (c.is_beat_mark()) {
            c.set_beat_number(beat_++);
        } else if (pairing_ && c.is_note()) {
            int ch = c.channel(), key = c.data1;
            if (c.is_note_on() && c.data2 > 0) {
                if (notes_.sounding(ch, key)) {
                    if (out_ == end_) return false;
                    *out_++ = make_event(c.tick, NOTE_OFF | ch, key, c.data2);
                }
                notes_.start(ch, key);
            } else if (c.is_note_off() && !notes_.sounding(ch, key)) {
                return true;  // nothing to end: dropped
            } else {
                notes_.stop(ch, key);
            }
        }
        if (out_ == end_) return false;
        *out_++ = c;
        return true;
    }

    // The notes still sounding end at tick 191 of the last beat; then the
    // END_MARK, which the area's reserve always has room for.
    bool finish() {
        bool ok = true;
        notes_.for_each_sounding([&](int ch, int key) {
            if (out_ == end_) ok = false;
            else *out_++ = make_event(LAST_TICK, NOTE_OFF | ch, key, 127);
        });
        *out_++ = make_end_mark();
        area_.count = static_cast<int>(out_ - area_.cells);
        area_.beats = beat_;
        return ok;
    }

private:
    LoadingArea& area_;
    EventCell* out_;
    EventCell* const end_;
    NoteTable notes_;
    const bool pairing_;
    int beat_ = 0;
    bool cut_ = false;
    std::ptrdiff_t dropped_ = 0;
};

// Collects cells as the file gives them, for sorting before pairing. The
// bound keeps a hostile count from taking memory; the area is checked when
// the cells are stored.
class Taker {
public:
    explicit Taker(std::vector<EventCell>& buffer) : buffer_(buffer) {
        buffer_.resize(2 * static_cast<std::size_t>(MAX_CELLS) + 16);
    }
    bool put(EventCell c) {
        if (count_ == buffer_.size()) return false;
        buffer_[count_++] = c;
        return true;
    }
    std::span<EventCell> cells() { return {buffer_.data(), count_}; }

private:
    std::vector<EventCell>& buffer_;
    std::size_t count_ = 0;
};

enum class Decoded { ok, error, unsorted };

// The packed encoding, up to and including the END_MARK.
template <typename Sink>
Decoded decode_packed(ByteReader& in, bool status_less_tempo, Sink& sink, bool stop_when_unsorted) {
    std::span<const std::uint8_t> rest = in.rest();
    const std::uint8_t* p = rest.data();
    const std::uint8_t* const end = p + rest.size();
    std::uint8_t running = 0, last_tick = 0;
    bool seen_beat = false;
    Decoded result = Decoded::error;
    while (p != end) {
        std::uint8_t b = *p++;
        if (b >= BEAT_MARK) {
            if (b == BEAT_MARK || b == CELL_RUN) {
                unsigned n = 1;
                if (b == CELL_RUN) {
                    if (end - p < 2) break;
                    n = p[0] | (p[1] << 8);
                    p += 2;
                }
                // A run of no markers starts no beat: the tick order goes on.
                if (n > 0) {
                    seen_beat = true;
                    last_tick = 0;
                }
                unsigned i = 0;
                while (i < n && sink.put(make_beat_mark(0))) ++i;
                if (i < n) break;
                continue;
            }
            if (b == END_MARK) {
                result = Decoded::ok;
                break;
            }
            if (b == START_MARK || b == VOID_MARK) continue;  // stray: dropped
            break;  // 197..255: no such cell
        }
        if (p == end) break;
        std::uint8_t status, data1, data2 = 0;
        std::uint8_t s = *p++;
        if (s & 0x80) {
            if (p == end) break;
            status = s;
            data1 = *p++;
        } else if (running || status_less_tempo) {
            // From version 6 an event before any status byte is a tempo.
            status = running ? running : TEMPO_CHANGE;
            data1 = s;
        } else {
            break;
        }
        running = status;
        if (data_bytes_of(status) == 2) {
            if (p == end) break;
            data2 = *p++;
        }
        if (!complete_data(status, data1, data2)) break;
        const EventCell c = make_event(b, status, data1, data2);
        if (c.tick < last_tick && stop_when_unsorted) {
            result = Decoded::unsorted;
            break;
        }
        last_tick = c.tick;
        if (!seen_beat) {  // a damaged list lacks its first beat marker
            if (!sink.put(make_beat_mark(0))) break;
            seen_beat = true;
        }
        if (!sink.put(c)) break;
    }
    in.advance(static_cast<std::size_t>(p - rest.data()));
    return result;
}

// The raw encoding of versions 0..3: four bytes per cell as in memory.
bool decode_raw(ByteReader& in, Taker& sink) {
    bool seen_beat = false;
    for (;;) {
        std::span<const std::uint8_t> b;
        if (!in.bytes(4, b)) return false;
        const std::uint8_t tick = b[0], status = b[1];
        std::uint8_t data1 = b[2], data2 = b[3];
        switch (tick) {
        case BEAT_MARK:
            seen_beat = true;
            if (!sink.put(make_beat_mark(0))) return false;
            break;
        case END_MARK: return true;
        case START_MARK:
        case VOID_MARK: break;  // stray: dropped
        default:
            if (tick >= BEAT_MARK || !(status & 0x80) || !complete_data(status, data1, data2)) return false;
            if (!seen_beat && !sink.put(make_beat_mark(0))) return false;
            seen_beat = true;
            if (!sink.put(make_event(tick, status, data1, data2))) return false;
        }
    }
}

bool pair_taken(Taker& taken, LoadingArea& area, bool pairing) {
    sort_beats(taken.cells());
    Pairer pairer(area, pairing);
    if (!pairer.put(make_start_mark())) return false;
    for (const EventCell& c : taken.cells())
        if (!pairer.put(c)) return false;
    return pairer.finish();
}

}  // namespace

bool read_track_cells(ByteReader& in, int version, LoadingArea& area, std::vector<EventCell>& scratch) {
    if (area.limit < 1) return false;
    if (version <= 3) {
        Taker taker(scratch);
        return decode_raw(in, taker) && pair_taken(taker, area, false);
    }
    std::size_t start = in.position();
    {
        Pairer pairer(area, true);
        pairer.put(make_start_mark());
        Decoded d = decode_packed(in, version >= 6, pairer, true);
        if (d == Decoded::ok) return pairer.finish();
        if (d == Decoded::error) return false;
    }
    in.seek(start);
    Taker taker(scratch);
    return decode_packed(in, version >= 6, taker, false) == Decoded::ok && pair_taken(taker, area, true);
}

}  // namespace seq::files
