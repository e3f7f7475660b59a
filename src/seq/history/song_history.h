#pragma once
// Undo and redo of the song in memory, one step per user command.
//
// Before a command runs, snapshot() keeps an image of every slot the history
// covers (the tracks, the sysex list, the notes) and of the song's own
// settings; after it, record() compares the song with that image and keeps,
// as one step, only what the command changed: the slots it touched, before
// and after, and the settings when they changed. A step over one full track
// therefore costs about that track's blocks, twice. Steps live outside the
// block pool, so the song's memory figure is not reduced by them; the oldest
// steps go first when the history passes its budget, but at least MIN_STEPS
// are kept.
//
// The clipboard and the scratch listing are not part of the song: an undone
// cut leaves the clipboard as it is.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "seq/song/song.h"

namespace seq::history {

// One slot as it was: its record (addresses as offsets into its run) and its
// whole run.
struct SlotImage {
    int slot = 0;
    song::TrackHeader header;      // events and loop_start cleared
    int loop_offset = -1;          // loop_start - events, -1 for none
    int run_blocks = 0;            // 0: the slot owned no run
    std::vector<song::EventCell> run;  // run_blocks * BLOCK_CELLS cells
};

// The song's settings that commands change (not the position or the pass).
struct SettingsImage {
    // An undone load brings the old song back under its own name, so a save
    // cannot write it over the file loaded since.
    std::string file_name;
    std::uint8_t save_format = 0;
    int initial_tempo = 0, current_tempo = 0, beats_per_measure = 0, unzoom = 0;
    song::Jokers jokers;
    int punch_in = 0, punch_out = 0;
    bool punch_on = false;
    song::BlockSelection selection;
    bool operator==(const SettingsImage& o) const;
};

struct Step {
    std::string what;  // for "Undone: ..."
    std::vector<SlotImage> before, after;
    SettingsImage settings_before, settings_after;
    std::size_t bytes = 0;
};

class SongHistory {
public:
    static constexpr std::size_t DEFAULT_BUDGET = 64u << 20;
    static constexpr std::size_t MIN_STEPS = 100;

    explicit SongHistory(std::size_t budget = DEFAULT_BUDGET) : budget_(budget) {}

    // Before a command: remembers the song as it is.
    void snapshot(const song::Song& song);
    // After it: keeps what changed as one step named `what` (the redo steps
    // are dropped then). False, and no step, when nothing changed.
    bool record(const song::Song& song, const std::string& what);

    bool can_undo() const { return done_ > 0; }
    bool can_redo() const { return done_ < steps_.size(); }
    // Puts the song back as it was before the latest step (after the next
    // undone one). The step's name, or an empty string when there is none.
    // A restore the pool cannot hold (never expected: the images fitted
    // before) leaves the history at the step and returns an empty string.
    std::string undo(song::Song& song);
    std::string redo(song::Song& song);

    // A new song (loaded, cleared): the steps no longer apply.
    void clear();

    std::size_t steps() const { return steps_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    bool apply(song::Song& song, const std::vector<SlotImage>& images, const SettingsImage& settings);
    void trim();

    std::size_t budget_;
    std::deque<Step> steps_;
    std::size_t done_ = 0;  // steps_[0..done_) are done, the rest undone
    std::size_t bytes_ = 0;
    std::vector<SlotImage> scratch_;  // the snapshot, one image per covered slot
    SettingsImage scratch_settings_;
};

// Slots the history covers: the tracks, the sysex list and the notes.
inline constexpr int HISTORY_SLOTS = song::SLOT_NOTES + 1;

SlotImage image_of(const song::Song& song, int slot);
SettingsImage settings_of(const song::SongState& state);
bool same_image(const SlotImage& a, const SlotImage& b);

}  // namespace seq::history
