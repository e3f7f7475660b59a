// Mute, solo, archive and unmute-all in the Global and Var views.
//
// The slot's flags are the track's own; during a pass each change also goes
// to the track's PlayList entry through the engine, and a solo mutes every
// other entry without touching their slots.
#include <algorithm>

#include "seq/ui/dispatch.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

bool in_playlist(const song::TrackHeader& h) { return h.play_index != song::NOT_PLAYING; }

}  // namespace

// The -1 matches no slot, so callers can compare a track with the result without asking first
// whether a recording is running.
int Dispatcher::recording_track() const {
    if (pass_mode_ < song::PASS_RECORD) return -1;
    return c_.services.record_window().track;
}

// Sends the slot's flags to the track's entry; does nothing when idle or when the track has no
// entry.
void Dispatcher::follow_entry(int t, bool silence) {
    const song::TrackHeader& h = c_.song.slots[static_cast<std::size_t>(t)];
    if (idle() || !in_playlist(h)) return;
    std::uint8_t flags = h.track_flags;
    // Mended: while a solo is set, the other tracks stay silent in their entries.
    const int solo = c_.ui.solo_track;
    // Works on a copy, so the slot keeps its own state. With track 3 soloed, unmuting track 5
    // clears the slot's bit but its entry stays muted until end_solo sends the slot's flags.
    if (solo >= 0 && solo != t && t != recording_track()) flags |= song::TF_MUTED;
    c_.services.set_entry_flags(t, flags, silence);
}

void Dispatcher::track_flag_key(KeyCode key) {
    switch (key) {
    case 'm': mute_key(); break;
    case 'a': archive_key(); break;
    case 's': solo_key(); break;
    case ctrl::U: unmute_all(); break;
    default: break;
    }
}

// Refuses empty slots, the soloed track and the track being recorded. An archived track can be
// changed only when idle.
void Dispatcher::mute_key() {
    const int t = c_.current_track();
    song::TrackHeader& h = c_.track();
    if (!h.holds_data() || t == c_.ui.solo_track || t == recording_track()) return;
    if (h.is_archived() && !idle()) return;
    if (h.is_archived()) {
        if (h.is_muted()) return;  // a muted archived track is left alone
        // An archived track that is not muted becomes a normal muted one: one bit is set and the
        // other cleared in the same step.
        h.track_flags = static_cast<std::uint8_t>((h.track_flags | song::TF_MUTED) & ~song::TF_ARCHIVED);
        c_.song.song_length();
    } else {
        h.track_flags ^= song::TF_MUTED;
    }
    // Sounding notes need silencing only when the track has just been muted with no solo set;
    // under a solo its entry is already mute.
    follow_entry(t, h.is_muted() && c_.ui.solo_track < 0);
    c_.ui.redraw = std::max(c_.ui.redraw, REDRAW_PARTS);
}

void Dispatcher::archive_key() {
    song::TrackHeader& h = c_.track();
    if (!idle() || !h.holds_data()) return;
    h.track_flags ^= song::TF_ARCHIVED;
    recompute_song_length();
    c_.ui.redraw = std::max(c_.ui.redraw, REDRAW_PARTS);
}

// A second press ends the solo, whichever track is current by then. A muted, archived or empty
// track cannot be soloed.
void Dispatcher::solo_key() {
    if (c_.ui.solo_track >= 0) {
        end_solo();
        return;
    }
    const int t = c_.current_track();
    const song::TrackHeader& h = c_.track();
    if (!h.holds_data() || h.is_muted() || h.is_archived()) return;
    c_.ui.solo_track = t;
    if (!idle()) {
        const int rec = recording_track();
        // Only the entries change, never the slots, which is what lets end_solo restore them. The
        // recording track is skipped.
        for (int s = 0; s < song::TRACK_COUNT; ++s) {
            const song::TrackHeader& o = c_.song.slots[static_cast<std::size_t>(s)];
            if (!in_playlist(o) || s == rec) continue;
            if (s == t)
                c_.services.set_entry_flags(s, static_cast<std::uint8_t>(o.track_flags & ~song::TF_MUTED), false);
            else
                c_.services.set_entry_flags(s, static_cast<std::uint8_t>(o.track_flags | song::TF_MUTED), true);
        }
    }
    c_.ui.redraw = std::max(c_.ui.redraw, REDRAW_PARTS);
}

void Dispatcher::end_solo() {
    const int solo = c_.ui.solo_track;
    c_.ui.solo_track = -1;
    if (!idle()) {
        const int rec = recording_track();
        for (int s = 0; s < song::TRACK_COUNT; ++s) {
            const song::TrackHeader& o = c_.song.slots[static_cast<std::size_t>(s)];
            if (!in_playlist(o) || s == rec) continue;
            // Each entry gets its slot's own flags back. Only the soloed track was sounding, so
            // only it may need silencing.
            c_.services.set_entry_flags(s, o.track_flags, s == solo && o.is_muted());
        }
    }
    c_.ui.redraw = std::max(c_.ui.redraw, REDRAW_PARTS);
}

void Dispatcher::unmute_all() {
    // The solo must end first; otherwise follow_entry would add the mute bit again to every other
    // track.
    if (c_.ui.solo_track >= 0) end_solo();
    const int rec = recording_track();
    for (int s = 0; s < song::TRACK_COUNT; ++s) {
        song::TrackHeader& h = c_.song.slots[static_cast<std::size_t>(s)];
        if (!h.holds_data() || s == rec) continue;
        // Archived tracks wait until the song is idle, when both their mute and archive bits are
        // cleared.
        if (!idle() && h.is_archived()) continue;
        h.track_flags &= static_cast<std::uint8_t>(~song::TF_MUTED);
        if (idle()) h.track_flags &= static_cast<std::uint8_t>(~song::TF_ARCHIVED);
        follow_entry(s, false);
    }
    // Tracks taken out of the archive can change the song's length.
    if (idle()) recompute_song_length();
    c_.ui.redraw = std::max(c_.ui.redraw, REDRAW_PARTS);
}

}  // namespace seq::ui
