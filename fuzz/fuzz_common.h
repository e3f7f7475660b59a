#pragma once
// Shared by the song and MIDI file fuzz targets: songs kept across inputs
// (a pool is costly to make) and the checks every load must pass.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "seq/files/song_loader.h"
#include "seq/song/check.h"
#include "seq/song/song.h"
#include "shared/config/config_defaults.h"

namespace fuzz {

using namespace seq::song;

inline Song& fresh_song(std::unique_ptr<Song>& song, std::uint64_t free_bytes) {
    if (!song) {
        song = std::make_unique<Song>();
        if (!song->pool.pool_create(free_bytes)) std::abort();
    }
    song->pool.pool_reset();
    for (int s = 0; s < SLOT_COUNT; ++s) song->slots[s].init();
    if (!song->init_slots()) std::abort();
    song->state.jokers.clear();
    return *song;
}

// Whatever a load leaves must be sound: every track whole, no block
// without an owner.
inline void check_song(const Song& song) {
    for (int s = 0; s < TRACK_COUNT; ++s) {
        if (song.slots[s].holds_data()) {
            std::string fault = check_track(song, s);
            if (!fault.empty()) {
                std::fprintf(stderr, "slot %d: %s\n", s, fault.c_str());
                std::abort();
            }
        } else if (song.pool.has_run(s)) {
            std::fprintf(stderr, "slot %d owns blocks without data\n", s);
            std::abort();
        }
    }
    if (song.state.jokers.size() > 26) std::abort();
    if (song.state.beats_per_measure < 1 || song.state.beats_per_measure > 48) std::abort();
    if (song.state.unzoom < 1 || song.state.unzoom > 48) std::abort();
}

}  // namespace fuzz
