/*
 * Turns plain lists of events into song files for the end-to-end tests, and reads a track of a
 * saved song back into the same form. Both directions use the sequencer's own Song and its save
 * and load code, so the files are what kol itself handles. In both, the pool and the slots have to
 * be set up before the song is filled.
 */
#include "test_songs.h"

#include <cstring>
#include <memory>

#include "seq/files/song_loader.h"
#include "seq/song/song.h"
#include "shared/config/config_image.h"

namespace kolm_e2e {

using namespace seq::song;

// Track t goes into slot t. The first step that fails returns false, before anything is saved.
bool write_song(const std::string& path, int tempo, const std::vector<TestTrack>& tracks) {
    auto song = std::make_unique<Song>();
    if (!song->pool.pool_create(DEFAULT_FREE_BYTES) || !song->init_slots()) return false;
    song->state.current_tempo = tempo;
    song->state.initial_tempo = tempo;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const int slot = static_cast<int>(t);
        const TestTrack& tr = tracks[t];
        if (!song->create_track(tr.beats, slot)) return false;
        set_shown_channel(song->slots[slot], tr.shown_channel);
        std::strncpy(song->slots[slot].name, tr.name.c_str(), NAME_SIZE - 1);
        song->slots[slot].initial_patch = static_cast<std::uint8_t>(tr.patch);
        // A negative loops leaves the slot's loop settings as create_track made them.
        if (tr.loops >= 0) {
            song->slots[slot].loops = static_cast<std::uint8_t>(tr.loops);
            song->slots[slot].looping_beat = static_cast<std::uint16_t>(tr.looping_beat);
        }
        for (const TestEvent& e : tr.events)
            if (!song->insert_event(e.beat, e.tick, e.status, e.data1, e.data2, slot, nullptr, true)) return false;
        // Done once per track, after its last event, over beats 0 to beats - 1.
        song->recompute_summaries(0, tr.beats - 1, slot, SUMMARY_ALL);
    }
    return seq::files::save_song(path, SAVE_NATIVE, *song, shared::config::config_load(), false);
}

std::vector<TestEvent> read_track(const std::string& path, int slot) {
    std::vector<TestEvent> out;
    auto song = std::make_unique<Song>();
    if (!song->pool.pool_create(DEFAULT_FREE_BYTES) || !song->init_slots()) return out;
    shared::config::ConfigBlock config = shared::config::config_load();
    if (!seq::files::load_song("", path, false, *song, config).ok()) return out;
    const TrackHeader& track = song->slots[static_cast<std::size_t>(slot)];
    int beat = 0;
    for (int i = 0; track.events && i < track.cells; ++i) {
        const EventCell& c = track.events[i];
        // A cell holds only its tick within the beat, so the last beat mark passed supplies the
        // beat for the events after it.
        if (c.is_beat_mark()) beat = c.beat_number();
        if (c.is_event()) out.push_back({beat, c.tick, c.status, c.data1, c.data2});
    }
    return out;
}

TestTrack one_note_per_beat(const std::string& name, int channel, int key, int beats) {
    TestTrack t;
    t.name = name;
    t.shown_channel = channel;
    t.beats = beats;
    // Shown channels count from 1 and the status byte has four bits for the channel: 10 gives 9,
    // and 17 wraps to 0.
    const int ch = (channel - 1) & 0x0F;
    for (int b = 0; b < beats; ++b) {
        t.events.push_back({b, 0, 0x90 | ch, key, 100});
        t.events.push_back({b, 96, 0x80 | ch, key, 64});
    }
    return t;
}

}  // namespace kolm_e2e
