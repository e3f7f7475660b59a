// Recording through a real byte-stream MIDI device, end to end: notes played
// into the cable at chosen beats and eighths while kol records (overwriting,
// appending, punched, after a count-down, dropped in, into a buffer that
// fills up, or not kept), then the song kol writes at exit, read back. Each
// note must lie between the reference it was played at and the first
// reference after its echo (see midi_cable.h), however loaded the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kol_run.h"
#include "midi_cable.h"
#include "seq/files/song_loader.h"
#include "seq/song/song.h"
#include "shared/config/config_defaults.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

using namespace cable;

constexpr int TEMPO = 239;  // a beat in a quarter of a second
constexpr int SONG_BEATS = 28;
constexpr int OLD_KEY = 0x3C;  // the note in every beat of track 0
constexpr int ZAP_KEY = 36;    // made the keystart note by every script: it stops the pass
// The engine may serve a few late ticks in one step (a stalled timer thread
// catching up): the echo can then follow references up to that much after
// the stamp.
constexpr int CATCH_UP_TICKS = EIGHTH;

// One cell of a track, at its absolute tick.
struct Cell {
    int at, status, data1, data2;
    int beat() const { return at / TICKS; }
    int tick() const { return at % TICKS; }
};

std::vector<Cell> track_cells(const std::string& path, int slot) {
    auto song = std::make_unique<seq::song::Song>();
    std::vector<Cell> out;
    if (!song->pool.pool_create(seq::song::DEFAULT_FREE_BYTES) || !song->init_slots()) {
        ADD_FAILURE() << "no pool for " << path;
        return out;
    }
    shared::config::ConfigBlock config = shared::config::shipped_config();
    const seq::files::LoadResult r = seq::files::load_song("", path, false, *song, config);
    if (!r.ok()) {
        ADD_FAILURE() << "cannot load " << path;
        return out;
    }
    const seq::song::TrackHeader& h = song->slots[static_cast<std::size_t>(slot)];
    int beat = 0;
    for (int i = 0; i < h.cells && h.events; ++i) {
        const seq::song::EventCell& c = h.events[i];
        if (c.is_beat_mark()) beat = c.beat_number();
        if (c.is_event()) out.push_back({beat * TICKS + c.tick, c.status, c.data1, c.data2});
    }
    return out;
}

std::vector<Cell> cells_of(const std::vector<Cell>& track, int status, int key) {
    std::vector<Cell> out;
    for (const Cell& c : track)
        if (c.status == status && c.data1 == key) out.push_back(c);
    return out;
}

// The beats in which track 0's old note still begins.
std::set<int> old_note_beats(const std::vector<Cell>& track) {
    std::set<int> out;
    for (const Cell& c : cells_of(track, 0x90, OLD_KEY))
        if (c.tick() == 0) out.insert(c.beat());
    return out;
}

// The song's beats before `first` and after `last`.
std::set<int> beats_outside(int first, int last) {
    std::set<int> out;
    for (int b = 0; b < SONG_BEATS; ++b)
        if (b < first || b > last) out.insert(b);
    return out;
}

struct Session {
    RunResult run;
    std::vector<CueResult> cues;
    std::string report;
    std::vector<Cell> track;  // track 0 of the song saved at exit
};

// Sets NAME=VALUE in the child's environment, replacing an earlier value.
void set_env(RunSpec& spec, const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (auto& e : spec.env)
        if (e.rfind(name, 0) == 0) {
            e = entry;
            return;
        }
    spec.env.push_back(entry);
}

// kol with track 0 (a note in every beat) and the reference track, its
// keystart note set, the pseudo-terminal as its MIDI device; `keys` follow.
Session record(const Scratch& dir, const std::string& keys, std::vector<Cue> cues,
               const std::vector<std::string>& env = {},
               const TestTrack& track = one_note_per_beat("keys", 1, OLD_KEY, SONG_BEATS)) {
    Session s;
    EXPECT_TRUE(write_song((dir / "song.kol").string(), TEMPO, {track, reference_track(SONG_BEATS)}));
    Player player(std::move(cues));
    EXPECT_TRUE(player.ok());
    RunSpec spec = kol_spec(dir, "aA \"" + std::to_string(ZAP_KEY) + "\" ENTER " + keys + " @idle aX y\n", {"song"});
    set_env(spec, "KOLMMIDI=raw:" + player.device());
    set_env(spec, "KOLMSAVE=saved.kol");
    for (const auto& e : env) set_env(spec, e);
    spec.timeout_ms = 25000;
    s.run = run(spec);
    player.stop();
    s.cues = player.results();
    s.report = player.report();
    EXPECT_FALSE(s.run.timed_out) << s.run.out << s.report;
    EXPECT_EQ(s.run.status, 0) << s.run.out;
    s.track = track_cells((dir / "saved.kol").string(), 0);
    return s;
}

// The cue's first message is in the track once, between the reference that
// set it off and the first reference after its echo.
void expect_recorded(const Session& s, std::size_t cue, int status, int key, int velocity = -1) {
    SCOPED_TRACE("cue " + std::to_string(cue));
    const CueResult& r = s.cues.at(cue);
    ASSERT_GE(r.sent_after, 0) << s.report;
    ASSERT_TRUE(r.echoed) << "the message came back thru\n" << s.report;
    auto found = cells_of(s.track, status, key);
    if (velocity >= 0) std::erase_if(found, [&](const Cell& c) { return c.data2 != velocity; });
    ASSERT_EQ(found.size(), 1u) << s.report;
    EXPECT_GE(found[0].at, r.sent_after) << found[0].beat() << ":" << found[0].tick() << "\n" << s.report;
    if (r.echo_before != INT_MAX) {
        EXPECT_LT(found[0].at, r.echo_before + CATCH_UP_TICKS)
            << found[0].beat() << ":" << found[0].tick() << "\n" << s.report;
    }
}

// The last beat that the take replaced: the stop beat of the pass. The
// stop came with the keystart note, at most a beat late.
int stop_beat(const Session& s, int from, int zap_cue) {
    const std::set<int> old = old_note_beats(s.track);
    int beat = from;
    while (beat < SONG_BEATS && !old.count(beat)) ++beat;
    const int zap_beat = s.cues.at(zap_cue).sent_after / TICKS;
    EXPECT_GE(beat - 1, zap_beat) << s.report;
    EXPECT_LE(beat - 1, zap_beat + 1) << s.report;
    return beat - 1;
}

// Note-ons and note-offs of the key.
int count_key(const std::vector<Cell>& track, int key) {
    return static_cast<int>(std::count_if(track.begin(), track.end(), [&](const Cell& c) {
        return c.data1 == key && (c.status & 0xE0) == 0x80;
    }));
}

TEST(KolPtyRecord, OverwritingReplacesTheBeatsFromTheStartToTheStop) {
    Scratch dir;
    // From beat 4, the count-down playing beats 0..3.
    const Session s = record(dir, "^B \"4\" ENTER ^R \" \" @idle \" \"",
                             {{position(5, 2), note_on(0x3E)},
                              {position(6, 0), note_off(0x3E)},
                              {position(6, 4), note_on(0x40)},  // still held at the stop
                              {position(8, 3), note_on(ZAP_KEY)}});
    expect_recorded(s, 0, 0x90, 0x3E);
    expect_recorded(s, 1, 0x80, 0x3E);
    expect_recorded(s, 2, 0x90, 0x40);
    const int stop = stop_beat(s, 4, 3);
    // The note held at the stop ends there, with its note-on's velocity.
    const auto closed = cells_of(s.track, 0x80, 0x40);
    ASSERT_EQ(closed.size(), 1u) << s.report;
    EXPECT_EQ(closed[0].data2, 0x70);
    EXPECT_EQ(closed[0].beat(), stop);
    EXPECT_GE(closed[0].at, s.cues[3].sent_after);
    // The old notes before the start and after the stop are kept; the
    // keystart note is neither.
    const std::set<int> kept = beats_outside(4, stop);
    EXPECT_EQ(old_note_beats(s.track), kept) << s.report;
    EXPECT_EQ(count_key(s.track, OLD_KEY), 2 * static_cast<int>(kept.size()));
    EXPECT_EQ(count_key(s.track, ZAP_KEY), 0);
}

TEST(KolPtyRecord, TheCountDownIsNotKeptButANoteHeldIntoTheStartIs) {
    Scratch dir;
    // From beat 8: the count-down plays beats 4..7.
    const Session s = record(dir, "^B \"8\" ENTER ^R \" \" @idle \" \"",
                             {{position(5, 0), note_on(0x3E)},
                              {position(5, 4), note_off(0x3E)},
                              {position(7, 4), note_on(0x40, 0x55)},  // held into the start
                              {position(9, 0), note_off(0x40)},
                              {position(10, 2), note_on(0x41)},
                              {position(10, 6), note_off(0x41)},
                              {position(11, 3), note_on(ZAP_KEY)}});
    EXPECT_EQ(count_key(s.track, 0x3E), 0) << s.report;
    // The held note starts again at the record start, with its velocity.
    const auto restarted = cells_of(s.track, 0x90, 0x40);
    ASSERT_EQ(restarted.size(), 1u) << s.report;
    EXPECT_EQ(restarted[0].at, 8 * TICKS);
    EXPECT_EQ(restarted[0].data2, 0x55);
    expect_recorded(s, 3, 0x80, 0x40);
    expect_recorded(s, 4, 0x90, 0x41);
    expect_recorded(s, 5, 0x80, 0x41);
    const int stop = stop_beat(s, 8, 6);
    const std::set<int> kept = beats_outside(8, stop);
    EXPECT_EQ(old_note_beats(s.track), kept) << s.report;
    EXPECT_EQ(s.track.size(), 2 * kept.size() + 4) << s.report;
}

TEST(KolPtyRecord, AppendingKeepsTheOldNotesInTheWindow) {
    Scratch dir;
    const Session s = record(dir, "aR ^B \"4\" ENTER ^R \" \" @idle \" \"",
                             {{position(5, 2), note_on(0x3E)},
                              {position(6, 0), note_off(0x3E)},
                              {position(6, 4), note_on(0x40)},
                              {position(7, 3), note_on(ZAP_KEY)}});
    expect_recorded(s, 0, 0x90, 0x3E);
    expect_recorded(s, 1, 0x80, 0x3E);
    expect_recorded(s, 2, 0x90, 0x40);
    const auto closed = cells_of(s.track, 0x80, 0x40);
    ASSERT_EQ(closed.size(), 1u) << s.report;
    EXPECT_GE(closed[0].at, s.cues[3].sent_after) << s.report;
    EXPECT_LT(closed[0].at, (s.cues[3].sent_after / TICKS + 2) * TICKS) << s.report;
    EXPECT_EQ(old_note_beats(s.track), beats_outside(0, -1)) << s.report;
    EXPECT_EQ(count_key(s.track, OLD_KEY), 2 * SONG_BEATS);
    EXPECT_EQ(s.track.size(), 2u * SONG_BEATS + 4) << s.report;
}

TEST(KolPtyRecord, PunchKeepsOnlyWhatIsPlayedInsideTheWindow) {
    Scratch dir;
    // Punch in at 8, out at 12 (the Global view's cells are four beats), on;
    // the pass from beat 4, the count-down from 0.
    const Session s = record(dir,
                             "^B \"8\" ENTER u i ^B \"12\" ENTER u o u u ^B \"4\" ENTER ^R \" \" @idle \" \"",
                             {{position(6, 4), note_on(0x3E)},
                              {position(7, 0), note_off(0x3E)},
                              {position(9, 0), note_on(0x40)},
                              {position(9, 4), note_off(0x40)},
                              {position(10, 2), note_on(0x41)},
                              {position(11, 6), note_off(0x41)},
                              {position(12, 4), note_on(0x42)},
                              {position(13, 0), note_off(0x42)},
                              {position(14, 3), note_on(ZAP_KEY)}});
    EXPECT_EQ(count_key(s.track, 0x3E), 0) << s.report;
    EXPECT_EQ(count_key(s.track, 0x42), 0) << s.report;
    expect_recorded(s, 2, 0x90, 0x40);
    expect_recorded(s, 3, 0x80, 0x40);
    expect_recorded(s, 4, 0x90, 0x41);
    expect_recorded(s, 5, 0x80, 0x41);
    const std::set<int> kept = beats_outside(8, 11);
    EXPECT_EQ(old_note_beats(s.track), kept) << s.report;
    EXPECT_EQ(s.track.size(), 2 * kept.size() + 4) << s.report;
}

TEST(KolPtyRecord, CtrlRInAPlayPassRecordsFromTheBeatItCameIn) {
    Scratch dir;
    // A play pass from beat 4 (no count-down there); Ctrl+R some three beats
    // into it, long before the notes are played.
    const Session s = record(dir, "^B \"4\" ENTER \" \" @wait 800 ^R @idle \" \"",
                             {{position(16, 2), note_on(0x3E)},
                              {position(16, 6), note_off(0x3E)},
                              {position(18, 3), note_on(ZAP_KEY)}});
    expect_recorded(s, 0, 0x90, 0x3E);
    expect_recorded(s, 1, 0x80, 0x3E);
    const std::set<int> old = old_note_beats(s.track);
    int drop_in = 4;
    while (old.count(drop_in)) ++drop_in;
    EXPECT_GT(drop_in, 4) << "the pass played before it recorded\n" << s.report;
    EXPECT_LT(drop_in, 16) << s.report;
    const int stop = stop_beat(s, drop_in, 2);
    const std::set<int> kept = beats_outside(drop_in, stop);
    EXPECT_EQ(old, kept) << s.report;
    EXPECT_EQ(s.track.size(), 2 * kept.size() + 2) << s.report;
}

TEST(KolPtyRecord, ATakeNotKeptLeavesTheTrackAsItWas) {
    Scratch dir;
    const Session s = record(dir, "^B \"4\" ENTER ^R \" \" @idle n",
                             {{position(5, 2), note_on(0x3E)},
                              {position(6, 0), note_off(0x3E)},
                              {position(7, 3), note_on(ZAP_KEY)}});
    EXPECT_TRUE(s.cues[0].echoed) << "the pass ran\n" << s.report;
    const auto before = track_cells((dir / "song.kol").string(), 0);
    ASSERT_EQ(s.track.size(), before.size()) << s.report;
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(s.track[i].at, before[i].at) << i;
        EXPECT_EQ(s.track[i].status, before[i].status) << i;
        EXPECT_EQ(s.track[i].data1, before[i].data1) << i;
        EXPECT_EQ(s.track[i].data2, before[i].data2) << i;
    }
}

// Bursts of notes, 20 to each eighth of beat 5 (note-on with velocity 0 as
// the note-off, under running status), each note a key and velocity of its
// own; then the keystart note.
std::vector<Cue> bursts(int count) {
    std::vector<Cue> cues;
    for (int q = 0, i = 0; q < count; ++q) {
        Bytes b{0x90};
        for (int n = 0; n < 20; ++n, ++i) {
            const auto key = static_cast<std::uint8_t>(61 + i % 67);
            b.insert(b.end(), {key, static_cast<std::uint8_t>(1 + i / 67), key, 0});
        }
        cues.push_back({position(5, q), b});
    }
    cues.push_back({position(7, 3), note_on(ZAP_KEY)});
    return cues;
}

// A song memory of `blocks` blocks in all; the clipboard and the test song
// take all but a few, which the recording buffer then takes.
std::string small_pool(int blocks) { return "KOLMPOOL=" + std::to_string(3000 + 516 * blocks); }

// The buffer's room shown at the record prompt; -1 when the prompt is not there.
int prompt_room(const Scratch& dir) {
    const auto lines = lines_of(dir.read("prompt.txt"));
    if (lines.size() < 49 || lines[48].find("Press SPACE to record") == std::string::npos) return -1;
    const auto at = lines[1].find("mem:");
    return at == std::string::npos ? -1 : std::atoi(lines[1].c_str() + at + 4);
}

TEST(KolPtyRecord, ATakeThatFillsTheBufferKeepsWhatCameFirst) {
    Scratch dir;
    // The window is dense with old cells, so the full take fits in their
    // place although the buffer took every free block.
    TestTrack track = one_note_per_beat("keys", 1, OLD_KEY, SONG_BEATS);
    for (int b = 4; b < 8; ++b)
        for (int t = 0; t < 60; ++t) track.events.push_back({b, 100 + t, 0xB0, 7, t});
    const Session s = record(dir, "^B \"4\" ENTER ^R @snap prompt \" \" @idle \" \"", bursts(8),
                             {small_pool(10)}, track);
    const int room = prompt_room(dir);
    ASSERT_GT(room, 100) << "a small buffer: the pool is sized for this song\n" << dir.read("prompt.txt");
    ASSERT_LT(room, 400) << dir.read("prompt.txt");

    // What was kept is the start of what was played, each note with its
    // note-off, and what filled the buffer: the later notes are not there.
    std::vector<Cell> ons;
    for (const Cell& c : s.track)
        if (c.status == 0x90 && c.data1 != OLD_KEY) ons.push_back(c);
    const int kept = static_cast<int>(ons.size());
    EXPECT_LT(kept, 8 * 20) << s.report;
    EXPECT_GE(2 * kept, room - 16) << s.report;
    std::vector<int> notes_of_key(128, 0);
    for (int i = 0; i < kept; ++i) {
        EXPECT_EQ(ons[static_cast<std::size_t>(i)].data1, 61 + i % 67) << i;
        EXPECT_EQ(ons[static_cast<std::size_t>(i)].data2, 1 + i / 67) << i;
        ++notes_of_key[static_cast<std::size_t>(61 + i % 67)];
    }
    for (int key = 61; key < 128; ++key)
        EXPECT_EQ(count_key(s.track, key), 2 * notes_of_key[static_cast<std::size_t>(key)]) << "key " << key;
    for (std::size_t q = 0; q < 8 && 20 * q < static_cast<std::size_t>(kept); ++q)
        expect_recorded(s, q, 0x90, 61 + static_cast<int>(20 * q) % 67, 1 + static_cast<int>(20 * q) / 67);

    // The take replaced the beats it holds (its markers stopped with the
    // buffer, so it may end before the stop): the old cells of its beats are
    // gone, those before the start and after the stop are still there.
    const std::set<int> old = old_note_beats(s.track);
    for (int b = 0; b < 4; ++b) EXPECT_TRUE(old.count(b)) << b;
    for (int b = 8; b < SONG_BEATS; ++b) EXPECT_TRUE(old.count(b)) << b;
    EXPECT_FALSE(old.count(4));
    EXPECT_FALSE(old.count(5));
    for (const Cell& c : s.track) {
        if (c.status == 0xB0) {
            EXPECT_GT(c.beat(), 5) << "an old cell in the take's beats";
        }
    }
    EXPECT_EQ(count_key(s.track, ZAP_KEY), 0);
}

TEST(KolPtyRecord, AFullTakeWithNoRoomToMergeLeavesTheTrackWhole) {
    Scratch dir;
    // The buffer takes every free block; the take that fills it replaces
    // beats with few cells, so the track would have to grow into blocks
    // the pool does not have.
    const Session s = record(dir, "^B \"4\" ENTER ^R @snap prompt \" \" @idle \" \" @idle @snap after", bursts(8),
                             {small_pool(8)});
    const int room = prompt_room(dir);
    ASSERT_GT(room, 100) << "a small buffer: the pool is sized for this song\n" << dir.read("prompt.txt");
    ASSERT_LT(room, 400) << dir.read("prompt.txt");
    EXPECT_TRUE(s.cues[0].echoed) << "the pass ran\n" << s.report;
    const auto after = lines_of(dir.read("after.txt"));
    ASSERT_GT(after.size(), 48u);
    EXPECT_NE(after[48].find("No more memory left to manipulate track"), std::string::npos) << after[48];
    const auto before = track_cells((dir / "song.kol").string(), 0);
    ASSERT_EQ(s.track.size(), before.size()) << s.report;
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(s.track[i].at, before[i].at) << i;
}

}  // namespace
}  // namespace kolm_e2e
