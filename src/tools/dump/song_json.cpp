#include "tools/dump/song_json.h"

#include "seq/files/text_slot.h"
#include "tools/dump/dump_text.h"

namespace tools::dump {

using namespace seq::song;
using seq::files::LoadResult;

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

}  // namespace tools::dump
