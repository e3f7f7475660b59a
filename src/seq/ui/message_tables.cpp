/*
 * Holds the texts of the message line in three tables, for errors, infos and work in progress, and
 * finds them by number. A text's number is its position counted from 1, and other code passes such
 * numbers as plain constants. Inserting or removing a text in the middle therefore shifts the
 * meaning of every later number, while adding one at the end is harmless. A number outside its
 * table yields an empty text.
 */
#include "seq/ui/message_tables.h"

#include <array>

namespace seq::ui {
namespace {

// The second entry, "No selected block", is the error 2 that the Manip menu shows. The size is
// written out: one text too many does not compile, but one too few leaves an empty last entry
// without any warning, so the size and the list must change together.
constexpr std::array<std::string_view, 60> ERRORS = {
    "No more memory left to manipulate track",
    "No selected block",
    "Unable to copy",
    "Buffer empty",
    "Unable to paste over",
    "Unable to delete",
    "No memory left to create buffer",
    "No place left",
    "Track empty",
    "Track not empty",
    "Unable to paste",
    "Unable to cut",
    "Not enough memory",
    "Unable to insert",
    "Unable to move",
    "Unable to resize",
    "Unable to pitch",
    "Unable to join",
    "Bad sysex file",
    "Unable to open file",
    "Unable to delete file",
    "Loading error",
    "Backup error",
    "Saving error",
    "Time out",
    "Unable to beat-continue",
    "Unable to transpose",
    "Unable to interpolate",
    "Unable to filter out",
    "Progression failed",
    "Unable to reset SB card",
    "File too big",
    "Unable to wipe",
    "No memory left for recording",
    "Not in punch loop: just playing",
    "Track archived: just playing",
    "Track empty: recording without appending",
    "Impossible to append",
    "No BLASTER variable detected",
    "Humanization failed",
    "Note splitting: no more free tracks",
    "Note splitting: no memory left",
    "Note splitting: unable to create track",
    "Channel splitting: no more free tracks",
    "Channel splitting: no memory left",
    "Channel splitting: unable to create track",
    "Renaming error",
    "Stopped by user",
    "Legato failed",
    "Unknown file type",
    "KOLM midi buffer overflow: resetting...",
    "Sysex dump too big",
    "Bad CMF instruments file",
    "KOLM midi buffer overflow: unable to reset.",
    "Unpedal failed",
    // Linux platform
    "Unable to open MIDI device: running without it",
    "Unable to open audio output: FM tracks are silent",
    "Terminal too small: 80 x 50 needed",
    "No SoundFont: the built-in synthesizer is off",
    "Unable to join: the line would be longer than 78 characters",
};

// Edit results carry their number as an edit::Info value that is cast to int, so that enumeration
// has to follow this order. Related texts are not always neighbours: "Time expand done" is 73, but
// its variant with lost notes is 63. The on and off pairs differ in order too: Midithru has off
// first, at 65, and Local control has on first, at 70.
constexpr std::array<std::string_view, 93> INFOS = {
    "File deleted",
    "Memory cleared",
    "beat continuity ok for selection",
    "Looping beat set",
    "Buffer cleared in memory",
    "Countdowns ok",
    "Initial controllers sent",
    "Midi panic killed",
    "beat continuity ok for current beat",
    "Block copied",
    "Block joined",
    "Block pasted",
    "Block cut",
    "Block pasted over",
    "Block deleted",
    "Block begin marked",
    "Block end marked",
    "Block glided",
    "Track marked",
    "Block to zero",
    "Track inserted",
    "Track deleted",
    "Track copied",
    "Track cut",
    "Track joined",
    "Track pasted",
    "Track erased",
    "Note inserted",
    "Note deleted",
    "Note memorized",
    "Note moved",
    "Note length changed",
    "Note key changed",
    "Note velocity changed",
    "Note off velocity changed",
    "Note channel changed",
    "Event inserted",
    "Event deleted",
    "Event memorized",
    "Event moved",
    "Event value changed",
    "Event channel changed",
    "Sysex file sent",
    "Sysex files sent",
    "Sysex file received",
    "Channel set on selection",
    "Selection transposed",
    "Interpolation done",
    "Filter out done",
    "Progression done",
    "Quantization done",
    "Velocity change done",
    "File loaded",
    "Time gliding done",
    "Midi flash off",
    "Midi flash on",
    "Current controllers sent, tempo adjusted",
    "Block wiped",
    "Humanization done",
    "Note splitting done",
    "Channel splitting done",
    "Compression done",
    "Time expand done - some notes were lost",
    "Event value change done",
    "Midithru off",
    "Midithru on",
    "Punch off",
    "Punch on",
    "File renamed",
    "Local control on",
    "Local control off",
    "Block translated to track",
    "Time expand done",
    "Time gliding done - some notes were lost",
    "Legato done",
    "Length change done",
    "Synchro: off",
    "Synchro: send START/CONTINUE",
    "Synchro: send START/CONTINUE/STOP",
    "Synchro: wait for START/CONTINUE",
    "Synchro: wait for START/CONTINUE/STOP",
    "SB card initialized",
    "Help file loaded",
    "Macros file saved",
    "Keystart on",
    "Keystart off",
    "Event renumber done",
    "Unpedal done",
    "Metronome blinking off",
    "Metronome blinking on",
    // Linux platform
    "Nothing to undo",
    "Nothing to redo",
    "File saved",
};

// Entry 1, "Working...", is the one the Manip commands show while an edit runs.
constexpr std::array<std::string_view, 6> WORKS = {
    "Working...", "Loading...", "Saving...", "Waiting for data...", "Receiving...", "Waiting for external START...",
};

// N is deduced from the table passed in, so the upper bound follows when a table grows.
template <std::size_t N>
std::string_view entry(const std::array<std::string_view, N>& table, int n) {
    // The range is tested on the signed number before the cast, as a negative one would turn into
    // a huge index. For ERRORS, 1 reads index 0 and 60 reads index 59, while 0 and 61 give an
    // empty view.
    return n >= 1 && n <= static_cast<int>(N) ? table[static_cast<std::size_t>(n - 1)] : std::string_view();
}

}  // namespace

// The views point at string literals, which last as long as the program, so callers may keep them
// without copying. An empty result for a bad number has a null data pointer: test it with empty().
std::string_view message_text(MessageTable table, int n) {
    switch (table) {
    case MessageTable::error: return entry(ERRORS, n);
    case MessageTable::info: return entry(INFOS, n);
    case MessageTable::work: return entry(WORKS, n);
    }
    // Reached by a value that matches no case; it keeps the function from ending without a result.
    return {};
}

// As numbering starts at 1, the count is also the highest valid number: a loop over the infos runs
// from 1 to 93 inclusive.
int message_count(MessageTable table) {
    switch (table) {
    case MessageTable::error: return static_cast<int>(ERRORS.size());
    case MessageTable::info: return static_cast<int>(INFOS.size());
    case MessageTable::work: return static_cast<int>(WORKS.size());
    }
    return 0;
}

}  // namespace seq::ui
