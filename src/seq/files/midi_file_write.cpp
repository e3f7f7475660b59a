// Standard MIDI File writer.
//
// Each track becomes a list of timed messages: its name (format 1), its
// initial bank, patch, volume and balance at time 0 when it has a fixed
// channel, then its cells in order, on the track's channel when it has one;
// tempo cells become tempo meta events. Cells are written as they are
// stored: transpositions, delay and loops belong to playback. A track on the
// FM port says so with our sequencer-specific meta event (format 1). A note-on
// cell of velocity 0 goes out with velocity 1 so that no reader takes it for
// a note-off. Every chunk ends with an end-of-track event at the end of the
// track's last beat.
#include "seq/files/midi_file_write.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "seq/files/byte_writer.h"
#include "seq/files/midi_file.h"

namespace seq::files {
namespace {

using namespace seq::song;

struct Message {
    std::uint64_t time = 0;  // song ticks
    std::uint8_t bytes[8] = {};
    std::uint8_t size = 0;
    std::string_view text;  // a track-name meta event when set
};

Message channel_message(std::uint64_t time, int status, int data1, int data2) {
    Message m;
    m.time = time;
    m.bytes[0] = static_cast<std::uint8_t>(status);
    m.bytes[1] = static_cast<std::uint8_t>(data1 & 0x7F);
    m.bytes[2] = static_cast<std::uint8_t>(data2 & 0x7F);
    bool one = (status & 0xF0) == PROGRAM_CHANGE || (status & 0xF0) == CHANNEL_AFTERTOUCH;
    m.size = one ? 2 : 3;
    return m;
}

Message tempo_message(std::uint64_t time, int bpm) {
    std::uint32_t us = 60000000u / static_cast<std::uint32_t>(std::clamp(bpm, TEMPO_MIN, TEMPO_MAX));
    Message m;
    m.time = time;
    std::uint8_t b[] = {META, META_TEMPO, 3, std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)};
    std::memcpy(m.bytes, b, sizeof b);
    m.size = sizeof b;
    return m;
}

Message signature_message(int beats_per_measure) {
    Message m;
    // n/4, 24 clocks per metronome click, 8 thirty-seconds per quarter.
    std::uint8_t b[] = {META, META_TIME_SIGNATURE, 4, std::uint8_t(beats_per_measure), 2, 24, 8};
    std::memcpy(m.bytes, b, sizeof b);
    m.size = sizeof b;
    return m;
}

Message fm_port_message() {
    Message m;
    m.bytes[0] = META;
    m.bytes[1] = META_SEQUENCER_SPECIFIC;
    m.bytes[2] = sizeof FM_PORT_META;
    std::memcpy(m.bytes + 3, FM_PORT_META, sizeof FM_PORT_META);
    m.size = 3 + sizeof FM_PORT_META;
    return m;
}

// The track's messages in time order; end receives the time of its end. A
// track of its own chunk (format 1) also says that it plays on the FM port.
std::vector<Message> track_messages(const TrackHeader& h, bool own_chunk, std::uint64_t& end) {
    std::vector<Message> out;
    std::size_t name_length = strnlen(h.name, NAME_SIZE - 1);
    if (own_chunk && name_length > 0) {
        Message m;
        m.text = std::string_view(h.name, name_length);
        out.push_back(m);
    }
    if (own_chunk && h.port == PORT_FM) out.push_back(fm_port_message());
    int ch = h.has_fixed_channel() ? h.channel() : -1;
    if (ch >= 0) {
        if (h.initial_bank >= 0) {
            out.push_back(channel_message(0, CONTROL_CHANGE | ch, 0, h.initial_bank >> 7));
            out.push_back(channel_message(0, CONTROL_CHANGE | ch, 32, h.initial_bank & 0x7F));
        }
        if (h.initial_patch < NO_VALUE) out.push_back(channel_message(0, PROGRAM_CHANGE | ch, h.initial_patch, 0));
        if (h.initial_volume < NO_VALUE) out.push_back(channel_message(0, CONTROL_CHANGE | ch, 7, h.initial_volume));
        if (h.initial_balance < NO_VALUE)
            out.push_back(channel_message(0, CONTROL_CHANGE | ch, 10, h.initial_balance));
    }
    int beat = -1;
    for (int i = 0; i < h.cells; ++i) {
        const EventCell& c = h.events[i];
        if (c.is_end_mark()) break;
        if (c.is_beat_mark()) ++beat;
        if (!c.is_event()) continue;
        std::uint64_t time = static_cast<std::uint64_t>(std::max(beat, 0)) * TICKS_PER_BEAT + c.tick;
        std::uint8_t status = static_cast<std::uint8_t>(c.status | 0x80);
        if ((status & 0xF0) == TEMPO_CHANGE) {
            out.push_back(tempo_message(time, c.data1));
            continue;
        }
        if (ch >= 0) status = static_cast<std::uint8_t>((status & 0xF0) | ch);
        int data2 = c.data2;
        if ((status & 0xF0) == NOTE_ON && (data2 & 0x7F) == 0) data2 = 1;
        out.push_back(channel_message(time, status, c.data1, data2));
    }
    std::uint64_t last = out.empty() ? 0 : out.back().time;
    end = std::max<std::uint64_t>(last, static_cast<std::uint64_t>(std::max(beat + 1, 0)) * TICKS_PER_BEAT);
    return out;
}

void write_chunk(ByteWriter& out, const std::vector<Message>& messages, std::uint64_t end) {
    out.text(std::string_view(MIDI_TRACK_ID, 4));
    std::size_t length_at = out.size();
    out.be32(0);
    std::uint64_t now = 0;
    for (const Message& m : messages) {
        out.vlq(static_cast<std::uint32_t>(m.time - now));
        now = m.time;
        if (!m.text.empty()) {
            out.u8(META);
            out.u8(META_TRACK_NAME);
            out.vlq(static_cast<std::uint32_t>(m.text.size()));
            out.text(m.text);
        } else {
            for (int i = 0; i < m.size; ++i) out.u8(m.bytes[i]);
        }
    }
    out.vlq(static_cast<std::uint32_t>(end - now));
    out.u8(META);
    out.u8(META_END_OF_TRACK);
    out.u8(0);
    out.patch_be32(length_at, static_cast<std::uint32_t>(out.size() - length_at - 4));
}

}  // namespace

std::vector<std::uint8_t> write_midi_file(const Song& song, int format) {
    std::vector<std::vector<Message>> tracks;
    std::vector<std::uint64_t> ends;
    for (int s = 0; s < TRACK_COUNT; ++s) {
        const TrackHeader& h = song.slots[s];
        if (!h.holds_data() || !h.events || h.cells == 0) continue;
        std::uint64_t end = 0;
        tracks.push_back(track_messages(h, format == 1, end));
        ends.push_back(end);
    }
    std::vector<Message> head = {tempo_message(0, song.state.current_tempo.load()),
                                 signature_message(std::clamp(song.state.beats_per_measure, 1, 48))};

    ByteWriter out;
    out.text(std::string_view(MIDI_HEADER_ID, 4));
    out.be32(6);
    out.be16(format == 0 ? 0 : 1);
    out.be16(format == 0 || tracks.empty() ? 1 : static_cast<unsigned>(tracks.size()));
    out.be16(WRITE_DIVISION);

    if (format == 0 || tracks.empty()) {
        std::vector<Message> merged = head;
        std::uint64_t end = 0;
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            merged.insert(merged.end(), tracks[t].begin(), tracks[t].end());
            end = std::max(end, ends[t]);
        }
        // Stable: equal times keep track order, then cell order.
        std::stable_sort(merged.begin(), merged.end(),
                         [](const Message& a, const Message& b) { return a.time < b.time; });
        write_chunk(out, merged, end);
    } else {
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            if (t == 0) {
                // Tempo and signature open the first chunk (after its name).
                auto at = tracks[0].begin() + (!tracks[0].empty() && !tracks[0][0].text.empty() ? 1 : 0);
                tracks[0].insert(at, head.begin(), head.end());
            }
            write_chunk(out, tracks[t], ends[t]);
        }
    }
    return std::move(out.bytes());
}

}  // namespace seq::files
