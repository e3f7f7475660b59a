/*
 * Builds a complete eight-measure song in memory from chord, root and melody tables and a few
 * rhythm rules. Each voice function returns notes at absolute ticks, notes_to_cells turns every
 * note into an on and an off event, and make_track sorts those events and inserts them into one
 * slot. build_demo_song sets the song state first, then runs that path slot by slot until one
 * fails, and last sets the drum track looping. The result depends on constants alone, so each
 * build produces the same events.
 */
#include "demo_song.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kolm_e2e {
namespace {

using namespace seq::song;

constexpr int HALF = 96;
constexpr int EIGHTH = 96;  // ticks of half a beat
constexpr int QUARTER = 192;

struct Note {
    int start;  // absolute tick
    int length;
    int key;
    int velocity;
};

// An event at an absolute tick, before make_track splits it into beat and tick.
struct Cell {
    int at;
    int order;  // note-offs before note-ons at the same tick
    int status, data1, data2;
};

// The chords of the eight measures: Am F C G Am F G E.
constexpr int CHORDS[8][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62},
                              {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {56, 59, 64}};
// One bass key per measure, in step with CHORDS. It has its own table because a chord's first key
// need not be its root: C is spelled 55, 60, 64, with the root in the middle.
constexpr int ROOTS[8] = {45, 41, 48, 43, 45, 41, 43, 40};

// The lead: (beat, length in eighths, key) across the eight measures.
constexpr int LEAD[][3] = {
    {0, 2, 76},  {1, 1, 74},  {1, 1, 72},  {2, 2, 69},  {3, 2, 72},                      // Am
    {4, 3, 72},  {5, 1, 69},  {6, 4, 65},                                                // F
    {8, 2, 67},  {9, 1, 72},  {9, 1, 74},  {10, 2, 76}, {11, 2, 79},                     // C
    {12, 3, 79}, {13, 1, 77}, {14, 4, 74},                                               // G
    {16, 1, 81}, {16, 1, 79}, {17, 2, 76}, {18, 1, 79}, {18, 1, 76}, {19, 2, 72},        // Am
    {20, 2, 77}, {21, 2, 76}, {22, 2, 74}, {23, 2, 72},                                  // F
    {24, 2, 74}, {25, 1, 71}, {25, 1, 74}, {26, 2, 79}, {27, 2, 77},                     // G
    {28, 6, 76}, {31, 2, 68},                                                            // E
};

// Takes the cells by value because it sorts them. On false the slot may be left created but only
// partly filled. Shown channel 0 gives a track without patch, volume or balance.
bool make_track(Song& song, int slot, const char* name, int shown_channel, int patch, int volume,
                std::vector<Cell> cells, int beats) {
    if (!song.create_track(beats, slot)) return false;
    TrackHeader& h = song.slots[slot];
    set_shown_channel(h, shown_channel);
    std::strncpy(h.name, name, NAME_SIZE - 1);
    if (shown_channel != 0) {
        h.initial_patch = static_cast<std::uint8_t>(patch);
        h.initial_volume = static_cast<std::uint8_t>(volume);
        h.initial_balance = 64;
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    for (const Cell& c : cells) {
        const int beat = c.at / TICKS_PER_BEAT, tick = c.at % TICKS_PER_BEAT;
        // Note-offs count too, so a note must end inside its track. The pad's last one falls at 28
        // * 192 + 760 = 6136, just short of the 6144 ticks in 32 beats.
        if (beat >= beats) return false;
        if (!song.insert_event(beat, tick, c.status, c.data1, c.data2, slot, nullptr, true)) return false;
    }
    song.recompute_summaries(0, beats - 1, slot, SUMMARY_ALL);
    return true;
}

// The channel here is zero-based and goes into the low four bits of the status: the drums, shown
// as 10, pass 9 and get 0x99 and 0x89.
std::vector<Cell> notes_to_cells(const std::vector<Note>& notes, int channel) {
    std::vector<Cell> out;
    for (const Note& n : notes) {
        out.push_back({n.start, 1, 0x90 | channel, n.key, n.velocity});
        out.push_back({n.start + n.length, 0, 0x80 | channel, n.key, 64});
    }
    return out;
}

std::vector<Note> piano() {
    std::vector<Note> out;
    for (int m = 0; m < 8; ++m)
        for (int half = 0; half < 2; ++half)
            for (int k : CHORDS[m]) out.push_back({(m * 4 + half * 2) * QUARTER, 2 * QUARTER - 24, k, half ? 70 : 84});
    return out;
}

std::vector<Note> bass() {
    std::vector<Note> out;
    for (int m = 0; m < 8; ++m)
        for (int e = 0; e < 8; ++e) {
            // The fourth and eighth eighths jump an octave: 45, 45, 45, 57, twice over in the
            // first measure.
            const int key = ROOTS[m] + (e % 4 == 3 ? 12 : 0);
            out.push_back({m * 4 * QUARTER + e * EIGHTH, EIGHTH - 16, key, e % 2 ? 80 : 100});
        }
    return out;
}

std::vector<Note> drums() {
    std::vector<Note> out;
    for (int e = 0; e < 8; ++e) out.push_back({e * EIGHTH, 24, 42, e % 2 ? 60 : 80});  // closed hi-hat
    for (int b : {0, 2}) out.push_back({b * QUARTER, 48, 36, 110});                   // kick
    out.push_back({2 * QUARTER + EIGHTH, 48, 36, 90});
    for (int b : {1, 3}) out.push_back({b * QUARTER, 48, 38, 100});  // snare
    return out;
}

std::vector<Note> lead() {
    std::vector<Note> out;
    // Starting at -1 keeps the entry on beat 0 from being taken for a second eighth. The two
    // entries on beat 1 land at ticks 192 and 288.
    int cursor_beat = -1, offset = 0;
    for (const auto& l : LEAD) {
        // Two entries on one beat are its two eighths.
        offset = l[0] == cursor_beat ? offset + EIGHTH : 0;
        cursor_beat = l[0];
        out.push_back({l[0] * QUARTER + offset, l[1] * EIGHTH - 12, l[2], 100});
    }
    return out;
}

std::vector<Note> pad() {
    std::vector<Note> out;
    for (int m = 0; m < 8; ++m)
        for (int k : CHORDS[m]) out.push_back({m * 4 * QUARTER, 4 * QUARTER - 8, k - 12, 64});
    return out;
}

std::vector<Note> bells() {
    std::vector<Note> out;
    for (int m = 4; m < 8; ++m)
        for (int i = 0; i < 8; ++i) {
            // Climbs the chord over two octaves, then starts again: for 57, 60, 64 the keys are
            // 69, 72, 76, 81, 84, 88, 69, 72.
            const int k = CHORDS[m][i % 3] + 12 * (1 + i / 3 % 2);
            out.push_back({m * 4 * QUARTER + i * EIGHTH, EIGHTH - 8, k, 72});
        }
    return out;
}

}  // namespace

bool build_demo_song(Song& song) {
    song.state.current_tempo = DEMO_TEMPO;
    song.state.initial_tempo = DEMO_TEMPO;
    song.state.beats_per_measure = 4;
    song.state.unzoom = 4;
    song.state.file_name = "demo.kol";

    std::vector<Cell> tempo = {{0, 0, TEMPO_CHANGE, DEMO_TEMPO, 0xFF},
                               {DEMO_TEMPO_BEAT * QUARTER, 0, TEMPO_CHANGE, DEMO_TEMPO_LATER, 0xFF}};
    bool ok = make_track(song, 0, "Tempo", 0, 0, 0, tempo, DEMO_BEATS);
    ok = ok && make_track(song, 1, "Piano", 1, 0, 96, notes_to_cells(piano(), 0), DEMO_BEATS);
    ok = ok && make_track(song, 2, "Bass", 2, 33, 110, notes_to_cells(bass(), 1), DEMO_BEATS);
    ok = ok && make_track(song, 3, "Drums (looped)", 10, 0, 110, notes_to_cells(drums(), 9), 4);
    ok = ok && make_track(song, 4, "FM lead", 17, 80, 120, notes_to_cells(lead(), 0), DEMO_BEATS);
    ok = ok && make_track(song, 5, "FM pad", 18, 48, 90, notes_to_cells(pad(), 1), DEMO_BEATS);
    ok = ok && make_track(song, 6, "FM bells", 19, 11, 100, notes_to_cells(bells(), 2), DEMO_BEATS);
    if (!ok) return false;
    // The drum measure repeats to the end: seven more times.
    song.slots[3].looping_beat = 0;
    // Loops count the repeats after the first pass: 4 beats * (1 + 7) = 32, which is DEMO_BEATS.
    song.slots[3].loops = 7;
    song.song_length();
    return true;
}

}  // namespace kolm_e2e
