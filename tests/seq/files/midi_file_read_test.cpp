// Standard MIDI Files read into tracks: hand-made files from the format.
#include "song_fixture.h"

namespace files_test {
namespace {

// One track chunk: delta time and event bytes, appended in order.
struct Trk {
    // Holds the events alone; smf() puts the chunk id and the length in front.
    std::vector<std::uint8_t> data;
    // The delta is written as a variable-length quantity, so from 128 on it takes more than one
    // byte and moves the offsets behind it. Returns the track itself so that calls can be chained.
    Trk& ev(std::uint32_t delta, std::initializer_list<int> bytes) {
        ByteWriter w;
        w.vlq(delta);
        for (int b : bytes) w.u8(b);
        data.insert(data.end(), w.bytes().begin(), w.bytes().end());
        return *this;
    }
    // Appends bytes with no delta time, for streams that ev() could not produce, such as an
    // overlong quantity.
    Trk& raw(std::initializer_list<int> bytes) {
        for (int b : bytes) data.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    // The end-of-track meta event, four bytes long when delta is 0. Tests that leave it out do so
    // to make the chunk stop early.
    Trk& end(std::uint32_t delta = 0) { return ev(delta, {0xFF, 0x2F, 0}); }
};

// Builds a whole file in memory. A count of -1 announces as many tracks as are given; another
// count makes the header disagree with the chunks that follow, and another id replaces "MTrk" in
// front of each of them.
std::vector<std::uint8_t> smf(int format, int division, const std::vector<Trk>& tracks, int count = -1,
                              const char* id = "MTrk") {
    ByteWriter w;
    w.text("MThd");
    w.be32(6);
    w.be16(static_cast<unsigned>(format));
    w.be16(static_cast<unsigned>(count >= 0 ? count : static_cast<int>(tracks.size())));
    w.be16(static_cast<unsigned>(division));
    for (const Trk& t : tracks) {
        w.text(id);
        // The length always matches the data given here, so a file with a wrong length has to be
        // made by cutting the finished image.
        w.be32(static_cast<std::uint32_t>(t.data.size()));
        w.bytes().insert(w.bytes().end(), t.data.begin(), t.data.end());
    }
    return std::move(w.bytes());
}

class MidiRead : public SongFiles {};

TEST_F(MidiRead, FormatZeroWithTwoChannelsKeepsTheirChannels) {
    Trk t;
    // Channels 0 and 9 share the track, so neither can become the track's fixed channel and each
    // status byte keeps its own. 96 units at division 96 are one beat.
    t.ev(0, {0x90, 60, 100}).ev(0, {0x99, 36, 90}).ev(96, {0x80, 60, 0}).ev(0, {0x89, 36, 0}).end();
    LoadResult r = load(smf(0, 96, {t}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.type, SAVE_SMF0);
    EXPECT_EQ(r.tracks, 1);
    const TrackHeader& h = song->slots[0];
    EXPECT_FALSE(h.has_fixed_channel());
    EXPECT_EQ(events_of(*song, 0), (std::vector<Ev>{{0, 0, 0x90, 60, 100}, {0, 0, 0x99, 36, 90},
                                                     {1, 0, 0x80, 60, 0}, {1, 0, 0x89, 36, 0}}));
}

TEST_F(MidiRead, FormatOneSingleChannelTrackTakesChannelAndInitialPatch) {
    Trk tempo;
    tempo.ev(0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}).end();  // 500000 us = 120
    Trk t;
    // All messages use channel 2, which becomes the fixed channel and is shown as 3. The program
    // change at time 0 moves into the header as patch 5, so it is missing from the events expected
    // below.
    t.ev(0, {0xC2, 5}).ev(0, {0x92, 60, 100}).ev(192, {0x82, 60, 64}).end();
    LoadResult r = load(smf(1, 192, {tempo, t}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.type, SAVE_SMF1);
    EXPECT_EQ(r.tracks, 2);
    const TrackHeader& h = song->slots[1];
    EXPECT_TRUE(h.has_fixed_channel());
    EXPECT_EQ(shown_channel(h), 3);
    EXPECT_EQ(h.initial_patch, 5);
    EXPECT_EQ(h.initial_bank, -1);
    EXPECT_EQ(h.initial_volume, 128);
    EXPECT_EQ(events_of(*song, 1), (std::vector<Ev>{{0, 0, 0x92, 60, 100}, {1, 0, 0x82, 60, 64}}));
    EXPECT_EQ(song->state.current_tempo.load(), 120);
    EXPECT_EQ(song->slots[0].cells, 3);  // the tempo track: START, beat 0, END
}

TEST_F(MidiRead, ProgramAtTimeZeroStaysACellWhenTheTrackUsesSeveralChannels) {
    Trk tempo;
    tempo.end();
    Trk t;
    // The program change is on channel 2 and the notes are on channel 3. Without a single channel
    // for the header, the patch stays at 128, its "none" value, and the program change stays among
    // the cells.
    t.ev(0, {0xC2, 5}).ev(0, {0x93, 60, 100}).ev(10, {0x83, 60, 0}).end();
    ASSERT_TRUE(load(smf(1, 192, {tempo, t})).ok());
    const TrackHeader& h = song->slots[1];
    EXPECT_FALSE(h.has_fixed_channel());
    EXPECT_EQ(h.initial_patch, 128);
    // Channel messages of one data byte get 0 as their second byte.
    EXPECT_EQ(events_of(*song, 1).front(), (Ev{0, 0, 0xC2, 5, 0}));
}

TEST_F(MidiRead, DivisionConversion) {
    // The song has 192 ticks to a beat: 720 units at division 480 are 720 * 192 / 480 = 288 ticks,
    // beat 1 tick 96. With the division's top bit set, 120 units come out as one beat. One unit at
    // 0x7FFF is less than a tick and becomes 0.
    struct Case { int division; std::uint32_t time; int beat, tick; } cases[] = {
        {96, 48, 0, 96}, {480, 720, 1, 96}, {0x8000 | 0xE728, 120, 1, 0}, {1, 3, 3, 0}, {0x7FFF, 1, 0, 0}};
    for (const Case& c : cases) {
        Trk t;
        t.ev(c.time, {0xB0, 7, 1}).end();
        ASSERT_TRUE(load(smf(0, c.division, {t})).ok()) << c.division;
        EXPECT_EQ(events_of(*song, 0), (std::vector<Ev>{{c.beat, c.tick, 0xB0, 7, 1}})) << c.division;
    }
}

TEST_F(MidiRead, NotesArePaired) {
    Trk t;
    t.ev(0, {0x90, 60, 100})
        .ev(10, {0x90, 60, 80})   // again: a note-off first
        .ev(10, {0x80, 60, 5})
        .ev(10, {0x80, 61, 5})    // nothing sounds: dropped
        .ev(0, {0x90, 62, 0})     // nothing sounds: dropped
        .ev(0, {0x90, 63, 70})
        .ev(10, {63, 0})          // running status, velocity 0: a note-off of velocity 0
        .ev(0, {0x90, 64, 1})     // still sounding at the end of the chunk
        .end(5000);
    ASSERT_TRUE(load(smf(0, 192, {t})).ok());
    // The note-off put in before the repeated key 60 takes the new note's velocity, 80. Key 64 has
    // no note-off in the file, so it is closed on the last tick of its beat, 191, with velocity
    // 127.
    EXPECT_EQ(events_of(*song, 0), (std::vector<Ev>{{0, 0, 0x90, 60, 100}, {0, 10, 0x80, 60, 80},
                                                     {0, 10, 0x90, 60, 80}, {0, 20, 0x80, 60, 5},
                                                     {0, 30, 0x90, 63, 70}, {0, 40, 0x80, 63, 0},
                                                     {0, 40, 0x90, 64, 1}, {0, 191, 0x80, 64, 127}}));
    EXPECT_EQ(song->slots[0].beats, 1);  // trailing silence makes no beats
}

TEST_F(MidiRead, FirstTempoAndSignatureAreTheSongsAndLaterTempiAreCells) {
    Trk t;
    t.ev(0, {0xFF, 0x58, 4, 3, 2, 24, 8})
        .ev(0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20})  // 120
        .ev(0, {0xFF, 0x51, 2, 0x01, 0x00})        // too short: skipped
        .ev(0, {0xFF, 0x51, 3, 0, 0, 0})           // 0 us: skipped
        .ev(384, {0xFF, 0x51, 3, 0x0A, 0x2C, 0x2B})  // 666667 us = 89
        .ev(0, {0xFF, 0x51, 3, 0, 0, 1})           // fast: clamped to 239
        .ev(0, {0xFF, 0x58, 4, 6, 3, 24, 8})       // not the first: ignored
        .end();
    ASSERT_TRUE(load(smf(0, 192, {t})).ok());
    EXPECT_EQ(song->state.current_tempo.load(), 120);
    EXPECT_EQ(song->state.beats_per_measure, 3);
    EXPECT_EQ(song->state.unzoom, 3);
    // A tempo cell has status 0xF0, the tempo as first data byte and 0xFF as second. 60000000 /
    // 666667 is just under 90 and is cut to 89. 384 units put both cells on beat 2, in file order.
    EXPECT_EQ(events_of(*song, 0), (std::vector<Ev>{{2, 0, 0xF0, 89, 0xFF}, {2, 0, 0xF0, 239, 0xFF}}));
}

TEST_F(MidiRead, ImpossibleSignaturesAreIgnored) {
    for (int numerator : {0, 49}) {
        // Set back on each pass, so that the 5 left by the pass before cannot satisfy the check.
        song->state.beats_per_measure = 4;
        Trk t;
        // A refused numerator does not count as the first signature: the next one still sets the
        // song's beats, even though it carries a single byte.
        t.ev(0, {0xFF, 0x58, 4, numerator, 2, 24, 8}).ev(0, {0xFF, 0x58, 1, 5}).end();
        ASSERT_TRUE(load(smf(0, 192, {t})).ok());
        EXPECT_EQ(song->state.beats_per_measure, 5) << numerator;
    }
}

TEST_F(MidiRead, TextEventsMakeTheNameCutAtSeventyFive) {
    std::string longer(80, 'm');
    Trk t;
    t.ev(0, {0xFF, 0x03, 5, 'P', 'i', 'a', 0, 'o'});
    // The event's head is written by ev(), its 80 text bytes are appended by hand. 80 is below
    // 128, so the length fits in one byte.
    std::initializer_list<int> marker = {0xFF, 0x06, 80};
    t.ev(0, marker);
    t.data.insert(t.data.end(), longer.begin(), longer.end());
    t.end();
    ASSERT_TRUE(load(smf(0, 192, {t})).ok());
    // The track name and the marker are joined, and the NUL inside "Pia" and "o" is left out: 4
    // letters and 71 of the 80 m's make 75.
    EXPECT_EQ(name_of(song->slots[0]), "Piao" + std::string(71, 'm'));
}

TEST_F(MidiRead, AppendKeepsTheSongSettingsAndUsesFreeSlots) {
    add_track(0, 1, {});
    song->state.current_tempo = 77;
    song->state.jokers.add(5);
    Trk t;
    t.ev(0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}).ev(0, {0xFF, 0x58, 4, 6, 2, 24, 8}).ev(0, {0x90, 1, 1}).end();
    // The second argument asks to append. Slot 0 is taken, so the two tracks go to slots 1 and 2,
    // and the file's tempo of 120 and its 6 beats are passed over.
    LoadResult r = load(smf(1, 192, {t, t}), true);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.tracks, 2);
    EXPECT_TRUE(song->slots[1].holds_data());
    EXPECT_TRUE(song->slots[2].holds_data());
    EXPECT_EQ(song->state.current_tempo.load(), 77);
    EXPECT_EQ(song->state.beats_per_measure, 4);
    EXPECT_EQ(song->state.jokers.size(), 1);
}

TEST_F(MidiRead, UnknownChunksAreSkipped) {
    Trk t;
    t.ev(0, {0x90, 60, 1}).end();
    std::vector<std::uint8_t> file = smf(0, 192, {t});
    const std::uint8_t extra[] = {'X', 'F', 'I', 'H', 0, 0, 0, 3, 1, 2, 3};
    // 14 is the length of "MThd", its length word and its six bytes of data, so the extra chunk
    // lands between the header and the track.
    file.insert(file.begin() + 14, std::begin(extra), std::end(extra));
    EXPECT_TRUE(load(file).ok());
    // START, one beat, the note-on, the note-off added to close it, and END.
    EXPECT_EQ(song->slots[0].cells, 5);
}

TEST_F(MidiRead, EventsFromBeatTenThousandOnAreDropped) {
    Trk t;
    // 192 * 9999 units reach the last beat allowed, and 192 more reach beat 10000. 0x0FFFFFFF is
    // the largest delta that four bytes can hold.
    t.ev(0, {0x90, 60, 1}).ev(192u * 9999, {0xB0, 1, 1}).ev(192, {0xB0, 2, 2}).ev(0x0FFFFFFF, {0xB0, 3, 3})
        .ev(0x0FFFFFFF, {0x80, 60, 0}).end();
    ASSERT_TRUE(load(smf(0, 192, {t})).ok());
    EXPECT_EQ(song->slots[0].beats, MAX_BEATS);
    std::vector<Ev> ev = events_of(*song, 0);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[1], (Ev{9999, 0, 0xB0, 1, 1}));
    // The real note-off lies past the limit and is dropped with the rest, so the note is closed on
    // the last tick of the last beat.
    EXPECT_EQ(ev[2], (Ev{9999, 191, 0x80, 60, 127}));
}

// Files the reader refuses: "Loading error", and what was read whole stays.
TEST_F(MidiRead, Failures) {
    Trk good;
    // Eight bytes of events, so as the first track it spans offsets 22 to 29 and whatever follows
    // it starts at 30.
    good.ev(0, {0x90, 60, 1}).end();
    // Header 14 bytes, then each chunk: "MTrk", 4 length bytes, events.
    struct Case { const char* what; std::vector<std::uint8_t> file; int kept; const char* reason; std::size_t at; } cases[] = {
        {"format 2", smf(2, 192, {good}), 0, "format 2 or higher", 14},
        {"no tracks", smf(1, 192, {}, 0), 0, "no tracks", 14},
        {"division 0", smf(0, 0, {good}), 0, "division 0", 14},
        {"header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, 0, "header cut short", 10},
        {"track chunk missing", smf(1, 192, {good}, 2), 1, "track chunk missing", 14 + 8 + 8},
        {"not a chunk", smf(0, 192, {good}, 1, "\x01\x02\x03\x04"), 0, "not a chunk", 22},
        {"data byte without status", smf(0, 192, {Trk().ev(0, {60, 1}).end()}), 0, "data byte without a status", 24},
        {"data byte after a sysex", smf(0, 192, {Trk().ev(0, {0xF0, 1, 0xF7}).ev(0, {60, 1}).end()}), 0,
         "data byte without a status", 28},
        {"system common byte", smf(1, 192, {good, Trk().ev(0, {0xF2, 1, 1}).end()}), 1,
         "system common or real-time byte", 30 + 8 + 2},
        {"real-time byte", smf(0, 192, {Trk().ev(0, {0xF8}).end()}), 0, "system common or real-time byte", 24},
        {"status byte inside a message", smf(0, 192, {Trk().ev(0, {0x90, 60, 0x90}).end()}), 0,
         "status byte inside a message", 26},
        {"quantity over four bytes", smf(0, 192, {Trk().raw({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}).end()}), 0,
         "quantity over four bytes", 26},
        {"meta longer than the chunk", smf(0, 192, {Trk().ev(0, {0xFF, 0x01, 0x7F, 'a'})}), 0,
         "meta event longer than the chunk", 26},
        {"sysex longer than the chunk", smf(0, 192, {Trk().ev(0, {0xF0, 0x7F, 1})}), 0, "sysex longer than the chunk", 25},
        {"chunk ends inside an event", smf(0, 192, {Trk().ev(0, {0x90, 60})}), 0, "chunk ends inside an event", 25},
        {"bytes after the end of track", smf(0, 192, {Trk(good).raw({0, 0x90, 1, 1})}), 1,
         "bytes after the end of track", 30},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh song for each case; otherwise tracks kept from the case before would be counted
        // too.
        make_song(DEFAULT_FREE_BYTES);
        LoadResult r = load(c.file);
        EXPECT_EQ(r.status, LoadStatus::loading_error);
        EXPECT_EQ(r.error_reason, c.reason);
        // The offset is where reading stood when it gave up, so an offending byte lies just before
        // it. For a data byte without a status, the delta is at 22, the byte at 23 and the offset
        // is 24.
        EXPECT_EQ(r.error_offset, c.at);
        EXPECT_EQ(tracks_holding_data(), c.kept);
        EXPECT_EQ(r.tracks, c.kept);
    }
}

TEST_F(MidiRead, FileEndingInsideAChunkDropsThatTrack) {
    Trk t;
    t.ev(0, {0x90, 60, 1}).ev(10, {0x80, 60, 1}).end();
    std::vector<std::uint8_t> whole = smf(1, 192, {t, t});
    // Cut inside the second chunk's events, and between its events.
    for (std::size_t cut : {whole.size() - 3, whole.size() - 4, whole.size() - 1}) {
        make_song(DEFAULT_FREE_BYTES);
        std::vector<std::uint8_t> file(whole.begin(), whole.begin() + static_cast<long>(cut));
        LoadResult r = load(file);
        EXPECT_EQ(r.status, LoadStatus::loading_error) << cut;
        EXPECT_EQ(tracks_holding_data(), 1) << cut;
        // Track 1 must give its blocks back as well, not just look empty in its header.
        EXPECT_FALSE(song->pool.has_run(1)) << cut;
    }
}

TEST_F(MidiRead, BadHeaderLeavesTheSongAlone) {
    add_track(0, 1, {});
    // This load does not append, yet the header is refused before the track in slot 0 would be
    // cleared.
    EXPECT_EQ(load(smf(2, 192, {Trk().end()})).status, LoadStatus::loading_error);
    EXPECT_TRUE(song->slots[0].holds_data());
}

TEST_F(MidiRead, TrackTooLargeForItsAreaKeepsWhatWasReadWithoutHangingNotes) {
    // Seven blocks: clipboard, then two blocks for the track: 256 - 130 cells.
    make_song(POOL_RESERVED_BYTES + 7 * POOL_BYTES_PER_BLOCK);
    // Four of the seven blocks are lent out and one is the clipboard's, which leaves the track two
    // blocks of 128 cells.
    song->pool.top_take(4);
    Trk t;
    t.ev(0, {0x90, 100, 1});
    // 200 controllers, one tick apart, are more than the area can take. The mask keeps the value a
    // data byte, below 128, once i passes 127.
    for (int i = 0; i < 200; ++i) t.ev(1, {0xB0, 7, i & 0x7F});
    t.end();
    Trk second;
    second.ev(0, {0x90, 1, 1}).end();
    LoadResult r = load(smf(1, 192, {t, second}));
    EXPECT_EQ(r.status, LoadStatus::loading_error);
    const TrackHeader& h = song->slots[0];
    ASSERT_TRUE(h.holds_data());
    // Comes to 126 cells. Unlike a file that ends too early, a full area keeps the part of the
    // track already read.
    EXPECT_EQ(h.cells, 2 * 128 - 130 - 1 + 1);
    // The note on key 100 is still sounding when the area is full. Its note-on is taken out
    // instead of being closed with an added note-off.
    for (const Ev& e : events_of(*song, 0)) EXPECT_NE(e.status, 0x90) << "the sounding note lost its note-on";
}

}  // namespace
}  // namespace files_test
