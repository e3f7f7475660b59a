// The note under the Note view's cursor, its echo, and the names of keys.
#include <algorithm>
#include <array>

#include "seq/ui/navigation.h"
#include "seq/ui/view_note_event.h"

namespace seq::ui {

namespace {

// The C entries are one character shorter because note_name appends the octave digit, which makes
// all names three characters wide.
constexpr std::array<const char*, 12> SHARP_NAMES = {"C.", "C# ", "D  ", "D# ", "E  ", "F  ",
                                                     "F# ", "G  ", "G# ", "A  ", "A# ", "B  "};
constexpr std::array<const char*, 12> FLAT_NAMES = {"C.", "D- ", "D  ", "E- ", "E  ", "F  ",
                                                    "G- ", "G  ", "A- ", "A  ", "B- ", "B  "};
// A small letter is the raised note of that letter here, and the lowered one in the flat table:
// key 61 gives c or d.
constexpr const char* SHARP_LETTERS = "CcDdEFfGgAaB";
constexpr const char* FLAT_LETTERS = "CdDeEFgGaAbB";

// A note without a note-off is heard for one beat.
constexpr int ECHO_TICKS_WITHOUT_END = 192;
// Release velocity passed on for a note that has no note-off to take it from.
constexpr int ECHO_RELEASE_WITHOUT_END = 64;

int clamp7(int v) { return std::clamp(v, 0, 127); }

}  // namespace

std::string note_name(int key, int style) {
    key = clamp7(key);
    if (style == NAMES_NUMBERS) {
        std::string s(3, '0');
        s[0] = static_cast<char>('0' + key / 100);
        s[1] = static_cast<char>('0' + key / 10 % 10);
        s[2] = static_cast<char>('0' + key % 10);
        return s;
    }
    std::string s = (style == NAMES_FLATS ? FLAT_NAMES : SHARP_NAMES)[static_cast<std::size_t>(key % 12)];
    // Key 60 becomes "C.5"; the octave is kept to one digit, so key 120 shows "C.0".
    if (key % 12 == 0) s.push_back(static_cast<char>('0' + key / 12 % 10));
    return s;
}

char cursor_letter(int key, int style) {
    return (style == NAMES_FLATS ? FLAT_LETTERS : SHARP_LETTERS)[clamp7(key) % 12];
}

// Finds the note under the cursor again and, when asked to, plays it. The previous note is kept
// first, so that ECHO_IF_CHANGED can compare the two.
void echo_note(UiContext& c, bool search_only) {
    NoteViewState& nv = c.ui.note;
    const edit::FoundNote before = nv.under;
    const song::SongPosition at = c.song.state.transport();
    // The search covers one cursor step or one column, whichever is smaller: with step 12 at tick
    // 96, ticks 96 to 107.
    const int step = std::max(1, std::min(c.ui.increment, ticks_per_column_for(c.ui.unit)));
    nv.under = at.beat < 0 ? edit::FoundNote{}
                           : edit::find_note(c.song, c.current_track(), at.beat, at.tick, at.tick + step - 1,
                                             nv.cursor_key);
    // Returning here leaves a pending echo request in place for a later full call.
    if (search_only) return;
    const int request = nv.echo_request;
    // The request is used up even if no note is found or the echo is off, so it cannot sound later
    // at another place.
    nv.echo_request = ECHO_NONE;
    const edit::FoundNote& n = nv.under;
    if (!n.found() || request == ECHO_NONE || !nv.echo) return;
    if (request == ECHO_IF_CHANGED && n.same_as(before)) return;

    const song::TrackHeader& h = c.track();
    const int ticks = n.has_off() ? n.length() : ECHO_TICKS_WITHOUT_END;
    const int tempo = std::clamp(c.song.state.initial_tempo, song::TEMPO_MIN, song::TEMPO_MAX);
    // One beat of 192 ticks at tempo 120 gives 192 * 455 / 480 = 182. The product is formed in 64
    // bits so that long notes do not overflow it.
    const auto duration = static_cast<std::uint32_t>(std::int64_t(ticks) * 455 / (4 * tempo));
    const int channel = h.has_fixed_channel() ? h.channel() : n.channel;
    // Transposition may leave the MIDI range, hence the clamps; velocity stops at 1 because a
    // note-on with velocity 0 means note-off.
    c.services.preview_note(h.port, channel, clamp7(n.key + h.key_transpose),
                            std::clamp(n.velocity + h.velocity_transpose, 1, 127),
                            n.has_off() ? n.release : ECHO_RELEASE_WITHOUT_END, duration);
}

}  // namespace seq::ui
