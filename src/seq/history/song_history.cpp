/*
 * Keeps an undo history of a song as before and after images. A command is bracketed by snapshot,
 * which copies the song into scratch_, and record, which stores the slots that differ from that
 * copy as one step. done_ splits steps_: the steps before it can be undone, those from it on
 * redone. undo and redo both go through apply, which resizes the pool runs before it writes
 * headers, cells and settings back.
 */
#include "seq/history/song_history.h"

#include <algorithm>
#include <cstring>

namespace seq::history {
namespace {

using song::BLOCK_CELLS;
using song::EventCell;
using song::TrackHeader;

// The fields a command may change; the playing state (play_index,
// silence_request) and the addresses are not the song.
bool same_header(const TrackHeader& a, const TrackHeader& b) {
    return a.port == b.port && a.track_flags == b.track_flags && a.beats == b.beats && a.delay == b.delay &&
           a.velocity_transpose == b.velocity_transpose && a.key_transpose == b.key_transpose && a.loops == b.loops &&
           a.filters == b.filters && a.initial_bank == b.initial_bank && a.initial_patch == b.initial_patch &&
           a.initial_volume == b.initial_volume && a.initial_balance == b.initial_balance &&
           a.looping_beat == b.looping_beat && std::memcmp(a.name, b.name, sizeof a.name) == 0 &&
           a.cells == b.cells && a.unit_flags == b.unit_flags && a.increment_divisor == b.increment_divisor;
}

std::size_t image_bytes(const SlotImage& i) { return sizeof(SlotImage) + i.run.size() * sizeof(EventCell); }

}  // namespace

// A difference in one field, even a moved selection with no slot changed, is enough for record to
// keep a step.
bool SettingsImage::operator==(const SettingsImage& o) const {
    return file_name == o.file_name && save_format == o.save_format && initial_tempo == o.initial_tempo && current_tempo == o.current_tempo &&
           beats_per_measure == o.beats_per_measure && unzoom == o.unzoom && jokers.size() == o.jokers.size() &&
           std::equal(jokers.begin(), jokers.end(), o.jokers.begin()) && punch_in == o.punch_in &&
           punch_out == o.punch_out && punch_on == o.punch_on &&
           selection.block_track == o.selection.block_track && selection.begin_beat == o.selection.begin_beat &&
           selection.begin_tick == o.selection.begin_tick && selection.end_beat == o.selection.end_beat &&
           selection.end_tick == o.selection.end_tick;
}

SlotImage image_of(const song::Song& song, int slot) {
    SlotImage i;
    i.slot = slot;
    const TrackHeader& h = song.slots[slot];
    i.header = h;
    // The image holds no addresses, so it does not depend on where the run lay; a loop start 12
    // cells into the run is kept as offset 12.
    i.header.events = nullptr;
    i.header.loop_start = nullptr;
    i.run_blocks = song.pool.run_blocks(slot);
    if (i.run_blocks > 0 && h.events) {
        i.run.assign(h.events, h.events + std::size_t(i.run_blocks) * BLOCK_CELLS);
        if (h.loop_start) i.loop_offset = static_cast<int>(h.loop_start - h.events);
    }
    return i;
}

SettingsImage settings_of(const song::SongState& s) {
    SettingsImage i;
    i.file_name = s.file_name;
    i.save_format = s.save_format;
    i.initial_tempo = s.initial_tempo;
    i.current_tempo = s.current_tempo.load();
    i.beats_per_measure = s.beats_per_measure;
    i.unzoom = s.unzoom;
    i.jokers = s.jokers;
    i.punch_in = s.punch_in;
    i.punch_out = s.punch_out;
    i.punch_on = s.punch_on;
    i.selection = s.selection;
    return i;
}

bool same_image(const SlotImage& a, const SlotImage& b) {
    // Only the cells in use count: a run's tail beyond them is scratch.
    if (!same_header(a.header, b.header) || a.run_blocks != b.run_blocks || a.loop_offset != b.loop_offset) return false;
    // Slots from TRACK_COUNT up are compared over the whole run, whatever their cells field says.
    // For a track with cells at 10 in a longer run, only the first 10 cells are compared.
    const bool text = a.slot >= song::TRACK_COUNT;
    const std::size_t used = text ? a.run.size() : std::min<std::size_t>(a.header.cells, a.run.size());
    if (a.run.size() != b.run.size()) return false;
    const std::size_t n = std::min(used, b.run.size());
    return n == 0 || std::memcmp(a.run.data(), b.run.data(), n * sizeof(EventCell)) == 0;
}

void SongHistory::snapshot(const song::Song& song) {
    scratch_.resize(HISTORY_SLOTS);
    for (int s = 0; s < HISTORY_SLOTS; ++s) {
        // Reuses each image's buffer: a snapshot allocates only when a run grew.
        SlotImage& i = scratch_[s];
        const TrackHeader& h = song.slots[s];
        i.slot = s;
        i.header = h;
        i.header.events = nullptr;
        i.header.loop_start = nullptr;
        i.run_blocks = song.pool.run_blocks(s);
        // An image left by a snapshot that was never recorded still has its old offset; without
        // this reset a loop since removed would seem to be there.
        i.loop_offset = -1;
        if (i.run_blocks > 0 && h.events) {
            i.run.assign(h.events, h.events + std::size_t(i.run_blocks) * BLOCK_CELLS);
            if (h.loop_start) i.loop_offset = static_cast<int>(h.loop_start - h.events);
        } else {
            i.run.clear();
        }
    }
    scratch_settings_ = settings_of(song.state);
}

bool SongHistory::record(const song::Song& song, const std::string& what) {
    // A snapshot serves one record: its images are moved out below and scratch_ is emptied, so a
    // second call without a new snapshot stores nothing.
    if (scratch_.size() != HISTORY_SLOTS) return false;
    Step step;
    step.what = what;
    for (int s = 0; s < HISTORY_SLOTS; ++s) {
        SlotImage now = image_of(song, s);
        if (same_image(scratch_[s], now)) continue;
        step.bytes += image_bytes(scratch_[s]) + image_bytes(now);
        step.before.push_back(std::move(scratch_[s]));
        step.after.push_back(std::move(now));
    }
    step.settings_before = scratch_settings_;
    step.settings_after = settings_of(song.state);
    scratch_.clear();
    // Returning before the undone steps are dropped keeps redo available after a command that
    // changed nothing.
    if (step.before.empty() && step.settings_before == step.settings_after) return false;
    // With five steps and done_ at 3, the last two go and the new step becomes the fourth.
    while (steps_.size() > done_) {
        bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    bytes_ += step.bytes;
    steps_.push_back(std::move(step));
    done_ = steps_.size();
    trim();
    return true;
}

void SongHistory::trim() {
    // MIN_STEPS steps stay even when they exceed the budget. done_ goes down with each step taken
    // from the front, so it keeps its place in the line.
    while (bytes_ > budget_ && steps_.size() > MIN_STEPS && done_ > 0) {
        bytes_ -= steps_.front().bytes;
        steps_.pop_front();
        --done_;
    }
}

bool SongHistory::apply(song::Song& song, const std::vector<SlotImage>& images, const SettingsImage& st) {
    // Runs that shrink or go first, then the ones that grow, so the pool
    // always has the room: the images fitted together before.
    auto& pool = song.pool;
    for (int pass = 0; pass < 2; ++pass) {
        for (const SlotImage& i : images) {
            const int have = pool.run_blocks(i.slot);
            // An equal size falls in the first pass and needs no pool call. In a pool of 10
            // blocks, going from 6 and 3 to 2 and 7 would need 13 if the second run grew first;
            // shrinking first ends at 9.
            const bool shrinking = i.run_blocks <= have;
            if ((pass == 0) != shrinking) continue;
            if (i.run_blocks == 0) {
                pool.run_free(i.slot);
            } else if (have == 0) {
                if (!pool.run_alloc(i.slot, i.run_blocks)) return false;
            } else if (have != i.run_blocks) {
                if (!pool.run_resize(i.slot, i.run_blocks)) return false;
            }
        }
    }
    for (const SlotImage& i : images) {
        TrackHeader& h = song.slots[i.slot];
        EventCell* events = i.run_blocks > 0 ? h.events : nullptr;
        // The image's play_index is as old as the step, so the live one is carried across the
        // header copy.
        const std::uint8_t play_index = h.play_index;
        h = i.header;
        h.play_index = play_index;
        h.events = events;
        if (events) std::copy(i.run.begin(), i.run.end(), events);
        h.loop_start = events && i.loop_offset >= 0 ? events + i.loop_offset : nullptr;
    }
    auto& s = song.state;
    s.file_name = st.file_name;
    s.save_format = st.save_format;
    s.initial_tempo = st.initial_tempo;
    s.current_tempo = st.current_tempo;
    s.beats_per_measure = st.beats_per_measure;
    s.unzoom = st.unzoom;
    s.jokers = st.jokers;
    s.punch_in = st.punch_in;
    s.punch_out = st.punch_out;
    s.punch_on = st.punch_on;
    s.selection = st.selection;
    song.song_length();
    return true;
}

std::string SongHistory::undo(song::Song& song) {
    if (!can_undo()) return {};
    const Step& step = steps_[done_ - 1];
    // done_ moves only once apply has succeeded. With three steps done, undo restores the before
    // images of steps_[2] and leaves done_ at 2, where redo finds the same step.
    if (!apply(song, step.before, step.settings_before)) return {};
    --done_;
    return step.what;
}

std::string SongHistory::redo(song::Song& song) {
    if (!can_redo()) return {};
    const Step& step = steps_[done_];
    if (!apply(song, step.after, step.settings_after)) return {};
    ++done_;
    return step.what;
}

void SongHistory::clear() {
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
    // A pending snapshot goes too, so record cannot pair it with a later song.
    scratch_.clear();
}

}  // namespace seq::history
