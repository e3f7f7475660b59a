#pragma once
// What an edit command reports: the number of the message to show.
//
// The numbers are the entries of the sequencer's numbered message tables
// (errors and information), so the UI shows a result with
//   if (r.error != Error::none) show_error(int(r.error));
//   else if (r.info != Info::none) show_info(int(r.info));
// A command that did nothing (a cancelled prompt, a pass running) reports
// neither.

namespace seq::edit {

enum class Error : int {
    none = 0,
    no_memory_track = 1,   // "No more memory left to manipulate track"
    no_selected_block = 2, // "No selected block"
    unable_to_copy = 3,    // "Unable to copy"
    buffer_empty = 4,      // "Buffer empty"
    unable_to_paste_over = 5,
    unable_to_delete = 6,
    no_memory_buffer = 7,  // "No memory left to create buffer"
    no_place_left = 8,
    track_empty = 9,
    track_not_empty = 10,
    unable_to_paste = 11,
    unable_to_cut = 12,
    not_enough_memory = 13,
    unable_to_insert = 14,
    unable_to_move = 15,
    unable_to_resize = 16,
    unable_to_pitch = 17,
    unable_to_join = 18,
    unable_to_continue = 26,   // "Unable to beat-continue"
    unable_to_transpose = 27,
    unable_to_interpolate = 28,
    unable_to_filter_out = 29,
    progression_failed = 30,
    unable_to_wipe = 33,
    impossible_to_append = 38,
    humanization_failed = 40,
    note_split_no_track = 41,    // "Note splitting: no more free tracks"
    note_split_no_memory = 42,
    note_split_no_create = 43,
    channel_split_no_track = 44,  // "Channel splitting: no more free tracks"
    channel_split_no_memory = 45,
    channel_split_no_create = 46,
};

enum class Info : int {
    none = 0,
    continuity_ok_selection = 3,  // "beat continuity ok for selection"
    looping_beat_set = 4,
    buffer_cleared = 5,    // "Buffer cleared in memory"
    block_copied = 10,
    block_joined = 11,
    block_pasted = 12,
    block_cut = 13,
    block_pasted_over = 14,
    block_deleted = 15,
    block_begin_marked = 16,
    block_end_marked = 17,
    block_glided = 18,
    track_marked = 19,
    block_to_zero = 20,
    track_inserted = 21,
    track_deleted = 22,
    track_copied = 23,
    track_cut = 24,
    track_joined = 25,
    track_pasted = 26,
    track_erased = 27,
    note_inserted = 28,
    note_deleted = 29,
    note_memorized = 30,
    note_moved = 31,
    note_length_changed = 32,
    note_key_changed = 33,
    note_velocity_changed = 34,
    note_off_velocity_changed = 35,
    note_channel_changed = 36,
    event_inserted = 37,
    event_deleted = 38,
    event_memorized = 39,
    event_moved = 40,
    event_value_changed = 41,
    event_channel_changed = 42,
    channel_set = 46,         // "Channel set on selection"
    transposed = 47,          // "Selection transposed"
    interpolation_done = 48,
    filter_out_done = 49,
    progression_done = 50,
    quantized = 51,
    velocity_changed = 52,
    glided = 54,              // "Time gliding done"
    block_wiped = 58,
    humanized = 59,
    note_split = 60,
    channel_split = 61,
    compressed = 62,
    expanded_lost = 63,       // "Time expand done - some notes were lost"
    event_values_changed = 64,
    punch_off = 67,
    punch_on = 68,
    block_translated = 72,  // "Block translated to track"
    expanded = 73,
    glided_lost = 74,
    legato_done = 75,
    lengths_changed = 76,
    renumbered = 87,          // "Event renumber done"
    unpedalled = 88,
};

struct EditResult {
    Error error = Error::none;
    Info info = Info::none;
    bool ok() const { return error == Error::none; }
};

inline EditResult fail(Error e) { return EditResult{e, Info::none}; }
inline EditResult done(Info i = Info::none) { return EditResult{Error::none, i}; }

}  // namespace seq::edit
