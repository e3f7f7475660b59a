// MIDI files we write read back into the same song, and an independent
// parser (midicsv) sees the same notes at the same times.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>

#include "platform/files/whole_file.h"
#include "seq/files/midi_file_write.h"
#include "song_fixture.h"
#include "support/temp_dir.h"

namespace files_test {
namespace {

namespace fs = std::filesystem;

class MidiWrite : public SongFiles {
protected:
    // Tracks whose initial settings are all "none", so that what reads back
    // is exactly the cells written.
    void make_plain_song() {
        song->state.current_tempo = 93;
        song->state.beats_per_measure = 3;
        // Besides notes, the track holds a tempo change, a controller, pitch bend, key pressure
        // and channel pressure, so each kind of message makes the round trip. 0xFF stands in for
        // the data byte a message does not have.
        add_track(0, 4, {{0, 0, 0x92, 60, 100}, {0, 96, 0x82, 60, 0}, {1, 0, 0x92, 62, 90}, {1, 5, 0xF0, 200, 0xFF},
                         {2, 0, 0x82, 62, 40}, {2, 10, 0xB2, 64, 127}, {2, 11, 0xE2, 3, 64},
                         {3, 0, 0xA2, 62, 7}, {3, 1, 0xD2, 9, 0xFF}});
        TrackHeader& a = song->slots[0];
        // The low bits fix the track to channel 2, the channel its cells already carry, so the
        // events read back compare equal without any change.
        a.track_flags = TF_DATA | 2;
        a.initial_patch = NO_VALUE;
        std::strcpy(a.name, "lead");
        // Slot 3 leaves a gap after slot 0 and mixes channels 9 and 0. Its last note starts and
        // ends on the final two ticks of the last beat.
        add_track(3, 2, {{0, 0, 0x99, 36, 100}, {0, 1, 0x89, 36, 0}, {1, 190, 0x90, 40, 1}, {1, 191, 0x80, 40, 0}});
        song->slots[3].initial_patch = NO_VALUE;  // no fixed channel: events keep theirs
    }
    // The counter gives each call a new name inside the test's own directory, so files of one test
    // do not overwrite each other.
    std::string temp_path(const char* ext) { return (tmp / ("file" + std::to_string(++files) + ext)).string(); }
    kolm_test::TempDir tmp{"kolm-mid"};
    int files = 0;
};

TEST_F(MidiWrite, FormatOneReadsBackIntoTheSameTracks) {
    make_plain_song();
    std::vector<std::uint8_t> image = seq::files::write_midi_file(*song, 1);
    // Taken now, because make_song() below replaces the song they are compared with.
    std::vector<Ev> lead = events_of(*song, 0), drums = events_of(*song, 3);
    std::vector<EventCell> lead_cells = cells_of(*song, 0);

    make_song(DEFAULT_FREE_BYTES);
    LoadResult r = load(image);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.type, SAVE_SMF1);
    EXPECT_EQ(r.tracks, 2);
    // The reader cuts 60000000 / microseconds down to a whole number: 645161 gives 93 again, while
    // 645162 would give 92. The writer must therefore not round up.
    EXPECT_EQ(song->state.current_tempo.load(), 93);
    EXPECT_EQ(song->state.beats_per_measure, 3);
    // One data byte messages read back with 0 as their second byte.
    lead.back().d2 = 0;
    EXPECT_EQ(events_of(*song, 0), lead);
    // Loading fills free slots in file order, so what was slot 3 comes back as slot 1.
    EXPECT_EQ(events_of(*song, 1), drums);
    // Counts the structure cells too, so an extra or missing beat would show even where the events
    // agree.
    EXPECT_EQ(cells_of(*song, 0).size(), lead_cells.size());
    EXPECT_EQ(name_of(song->slots[0]), "lead");
    EXPECT_EQ(shown_channel(song->slots[0]), 3);
    EXPECT_FALSE(song->slots[1].has_fixed_channel());
}

TEST_F(MidiWrite, FormatZeroMergesTheTracksInTimeOrder) {
    make_plain_song();
    std::vector<std::uint8_t> image = seq::files::write_midi_file(*song, 0);
    make_song(DEFAULT_FREE_BYTES);
    ASSERT_TRUE(load(image).ok());
    EXPECT_EQ(tracks_holding_data(), 1);
    std::vector<Ev> ev = events_of(*song, 0);
    // Nine events of the lead and four of the drums.
    ASSERT_EQ(ev.size(), 13u);
    // Beat and tick are joined into one running time, 192 ticks to a beat. Equal times are
    // allowed, since both tracks have a note at 0.
    for (std::size_t i = 1; i < ev.size(); ++i)
        EXPECT_LE(ev[i - 1].beat * 192 + ev[i - 1].tick, ev[i].beat * 192 + ev[i].tick);
    EXPECT_EQ(ev[0], (Ev{0, 0, 0x92, 60, 100}));  // track 0 first at equal times
    EXPECT_EQ(ev[1], (Ev{0, 0, 0x99, 36, 100}));
}

TEST_F(MidiWrite, InitialSettingsAndVelocityZeroNoteOns) {
    // The cells say channel 0, but the track is fixed to channel 4 below, and the fixed channel is
    // the one written: 0x90 comes back as 0x94.
    add_track(0, 1, {{0, 10, 0x90, 60, 0}, {0, 20, 0x80, 60, 0}});
    TrackHeader& h = song->slots[0];
    h.track_flags = TF_DATA | 4;
    // Written as two controllers of seven bits each: 130 = 1 * 128 + 2, so controller 0 gets 1 and
    // controller 32 gets 2.
    h.initial_bank = 130;
    h.initial_patch = 9;
    h.initial_volume = 100;
    h.initial_balance = 20;
    std::vector<std::uint8_t> image = seq::files::write_midi_file(*song, 1);
    make_song(DEFAULT_FREE_BYTES);
    ASSERT_TRUE(load(image).ok());
    // The reader takes just the program change at time 0 back into the header; bank, volume and
    // balance come back as cells.
    EXPECT_EQ(song->slots[0].initial_patch, 9);
    // The note-on of velocity 0 is written with velocity 1, because in a MIDI file velocity 0
    // means a note-off and the note would be lost.
    EXPECT_EQ(events_of(*song, 0), (std::vector<Ev>{{0, 0, 0xB4, 0, 1}, {0, 0, 0xB4, 32, 2}, {0, 0, 0xB4, 7, 100},
                                                     {0, 0, 0xB4, 10, 20}, {0, 10, 0x94, 60, 1},
                                                     {0, 20, 0x84, 60, 0}}));
}

TEST_F(MidiWrite, EmptySongIsOneChunkWithTempoAndSignature) {
    song->state.current_tempo = 60;
    for (int format : {0, 1}) {
        // Even without tracks a chunk has to be written: the reader refuses a file that announces
        // none.
        std::vector<std::uint8_t> image = seq::files::write_midi_file(*song, format);
        make_song(DEFAULT_FREE_BYTES);
        // Differs from the tempo written, so the 60 checked below can come from nowhere but the
        // file.
        song->state.current_tempo = 100;
        ASSERT_TRUE(load(image).ok());
        EXPECT_EQ(song->state.current_tempo.load(), 60);
        // The check above does not end the test when it fails, so the next format is given its
        // starting tempo again.
        song->state.current_tempo = 60;
    }
}

// midicsv's view of a file: "track, time, Note_on_c, channel, key, velocity".
std::multimap<long, std::string> midicsv_notes(const std::string& path, int& errors) {
    std::multimap<long, std::string> out;
    // Error output is joined to the normal output, so that messages can be counted in the same
    // loop as the events.
    std::string cmd = "midicsv '" + path + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    // Stays -1 if the program could not be started, which the caller tells apart from a run with
    // no errors.
    errors = -1;
    if (!p) return out;
    errors = 0;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s = line;
        // The first letter is left out so that both "Error" and "error" match.
        if (s.find("rror") != std::string::npos || s.find("arning") != std::string::npos) ++errors;
        std::istringstream in(s);
        std::string track, time, kind;
        std::getline(in, track, ',');
        std::getline(in, time, ',');
        std::getline(in, kind, ',');
        // Fields are split at the commas alone, so the space after each comma stays part of the
        // kind. The wanted strings are built with the same space.
        if (kind == " Note_on_c" || kind == " Note_off_c") {
            std::string rest;
            std::getline(in, rest);
            out.emplace(std::stol(time), kind + "," + rest);
        }
    }
    // An exit status other than 0 counts as an error even when nothing was printed about it.
    if (::pclose(p) != 0) ++errors;
    return out;
}

TEST_F(MidiWrite, MidicsvSeesTheSameNotesAtTheSameTimes) {
    // midicsv is an outside program, so a machine without it skips the test instead of failing it.
    if (std::system("command -v midicsv >/dev/null 2>&1") != 0) GTEST_SKIP() << "midicsv is not installed";
    make_plain_song();
    std::multimap<long, std::string> want;
    for (int slot : {0, 3}) {
        const TrackHeader& h = song->slots[slot];
        for (const Ev& e : events_of(*song, slot)) {
            int kind = e.status & 0xF0;
            if (kind != 0x80 && kind != 0x90) continue;
            // Repeats the writer's rule: a fixed channel overrides the one in the status byte.
            int ch = h.has_fixed_channel() ? h.channel() : e.status & 15;
            // The writer turns velocity 0 into 1, so that is what midicsv must report.
            int vel = kind == 0x90 && e.d2 == 0 ? 1 : e.d2;
            want.emplace(e.beat * 192L + e.tick, std::string(kind == 0x90 ? " Note_on_c" : " Note_off_c") + ", " +
                                                     std::to_string(ch) + ", " + std::to_string(e.d1) + ", " +
                                                     std::to_string(vel));
        }
    }
    // One list serves both formats, because the track number is left out of it and merging changes
    // neither times nor notes.
    for (int format : {0, 1}) {
        std::string path = temp_path(".mid");
        ASSERT_TRUE(seq::files::save_song(path, format == 0 ? SAVE_SMF0 : SAVE_SMF1, *song, config, false));
        int errors = 0;
        std::multimap<long, std::string> got = midicsv_notes(path, errors);
        EXPECT_EQ(errors, 0) << "format " << format;
        // Compare as sorted lists per time (the order within one time may differ by track).
        auto as_sorted = [](const std::multimap<long, std::string>& m) {
            std::vector<std::pair<long, std::string>> v(m.begin(), m.end());
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(as_sorted(got), as_sorted(want)) << "format " << format;
    }
}

}  // namespace
}  // namespace files_test
