#pragma once
// The three numbered message tables: errors, information, work in progress.
//
// Entries are numbered from 1; a number outside a table gives an empty text
// (and shows nothing). Entries past the old tables' ends were added for the
// Linux platform (devices that cannot be opened, a terminal too small).

#include <string_view>

namespace seq::ui {

enum class MessageTable { error, info, work };

std::string_view message_text(MessageTable table, int n);
int message_count(MessageTable table);

// Entries the frame names.
namespace error_message {
inline constexpr int CARD_RESET_FAILED = 31;  // "Unable to reset SB card"
// The platform's own.
inline constexpr int MIDI_DEVICE_FAILED = 56;
inline constexpr int AUDIO_OUTPUT_FAILED = 57;
inline constexpr int TERMINAL_TOO_SMALL = 58;
inline constexpr int SYNTH_FAILED = 59;  // no SoundFont could be loaded
inline constexpr int LINE_TOO_LONG = 60;  // the notes editor refuses a join
}  // namespace error_message

namespace info_message {
inline constexpr int NOTHING_TO_UNDO = 91;
inline constexpr int NOTHING_TO_REDO = 92;
inline constexpr int FILE_SAVED = 93;
}  // namespace info_message

}  // namespace seq::ui
