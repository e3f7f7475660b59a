#pragma once
// Small songs for the end-to-end tests, written through the program's own
// save_song.

#include <string>
#include <vector>

namespace kolm_e2e {

struct TestEvent {
    int beat, tick, status, data1, data2;
};

struct TestTrack {
    std::string name;
    int shown_channel = 1;  // 0 any, 1..16 MIDI, 17..32 FM
    int beats = 2;
    std::vector<TestEvent> events;
    int patch = 0;          // initial program
    int loops = -1;         // looping on with 0..99 repetitions, 100 endless; -1 as created
    int looping_beat = 0;
};

// Writes a native song file; false when it could not be built or saved.
bool write_song(const std::string& path, int tempo, const std::vector<TestTrack>& tracks);

// The events of one track of a song file (empty when it cannot be read).
std::vector<TestEvent> read_track(const std::string& path, int slot);

// One note of a beat on a track: on at (beat, 0), off at (beat, 96).
TestTrack one_note_per_beat(const std::string& name, int channel, int key, int beats);

}  // namespace kolm_e2e
