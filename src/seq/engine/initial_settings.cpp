// Initial settings: the bank, program, volume and balance a track's instrument
// gets before the song plays.
#include "seq/engine/realtime.h"

namespace seq::engine {

using song::TrackHeader;

namespace {

// Stored values of 128 and above are "none" (128 is what the format writes;
// larger ones can only come from a damaged file and are no data byte).
bool present(std::uint8_t v) { return v < song::NO_VALUE; }
// A bank is a 14-bit number, sent as two 7-bit halves; anything outside 0..16383, such as a
// negative value, means none.
bool bank_present(std::int16_t bank) { return bank >= 0 && bank <= 16383; }

// Tracks share an instrument when port and fixed channel agree. A track without a fixed channel
// matches nothing, not even itself.
bool same_instrument(const TrackHeader& a, const TrackHeader& b) {
    return a.port == b.port && a.has_fixed_channel() && b.has_fixed_channel() && a.channel() == b.channel();
}

}  // namespace

// Posts whatever settings are present; absent ones send nothing and leave the device as it is. The
// caller must have checked that the track has a fixed channel, since channel() is used as it
// comes.
void Realtime::send_initial(const TrackHeader& h) {
    auto ch = static_cast<std::uint8_t>(h.channel());
    auto cc = static_cast<std::uint8_t>(0xB0 | ch);
    auto pc = static_cast<std::uint8_t>(0xC0 | ch);
    // FM tracks send only program and volume; bank and balance are left out.
    if (h.port == song::PORT_FM) {
        if (present(h.initial_patch)) post_message(POST_FM, pc, h.initial_patch, song::NO_DATA);
        if (present(h.initial_volume)) post_message(POST_FM, cc, CC_VOLUME, h.initial_volume);
        return;
    }
    // The bank goes ahead of the program because a MIDI bank select takes effect with the next
    // program change. Bank 300 is sent as 2 and 44, since 2 * 128 + 44 = 300.
    if (bank_present(h.initial_bank)) {
        post_message(0, cc, CC_BANK, static_cast<std::uint8_t>(h.initial_bank / 128));
        post_message(0, cc, CC_BANK_LSB, static_cast<std::uint8_t>(h.initial_bank % 128));
    }
    if (present(h.initial_patch)) post_message(0, pc, h.initial_patch, song::NO_DATA);
    if (present(h.initial_volume)) post_message(0, cc, CC_VOLUME, h.initial_volume);
    if (present(h.initial_balance)) post_message(0, cc, CC_BALANCE, h.initial_balance);
}

void Realtime::send_initial_settings(int slot) {
    if (slot < 0 || slot >= song::TRACK_COUNT) return;
    const TrackHeader& h = song_.slots[static_cast<std::size_t>(slot)];
    if (!h.has_fixed_channel()) return;
    send_initial(h);
}

void Realtime::send_all_initial_settings() {
    for (int s = 0; s < song::TRACK_COUNT; ++s) {
        const TrackHeader& h = song_.slots[static_cast<std::size_t>(s)];
        if (h.is_archived() || !h.has_fixed_channel()) continue;
        bool sent_before = false;
        // The lowest unarchived slot speaks for its instrument: if slots 2 and 5 share a port and
        // channel, only slot 2's settings go out. Archived tracks neither send nor hold back a
        // later one.
        for (int e = 0; e < s && !sent_before; ++e) {
            const TrackHeader& o = song_.slots[static_cast<std::size_t>(e)];
            sent_before = !o.is_archived() && same_instrument(o, h);
        }
        if (!sent_before) send_initial(h);
    }
}

// Stores one setting in every track on the same instrument and, on request, sends it. The sharing
// matters to send_all_initial_settings, which reads only the first of those tracks.
void Realtime::apply_initial_setting(InitialKind kind, int value, int slot, bool send) {
    if (slot < 0 || slot >= song::TRACK_COUNT) return;
    const TrackHeader me = song_.slots[static_cast<std::size_t>(slot)];
    if (!me.has_fixed_channel()) return;
    bool in_pass = pass_running();
    // The value is stored even when it is out of the sendable range, because 128 and above is how
    // a patch, volume or balance is set back to none.
    auto store = [&](TrackHeader& h) {
        switch (kind) {
        case InitialKind::patch: h.initial_patch = static_cast<std::uint8_t>(value); break;
        case InitialKind::volume: h.initial_volume = static_cast<std::uint8_t>(value); break;
        case InitialKind::balance: h.initial_balance = static_cast<std::uint8_t>(value); break;
        case InitialKind::bank: h.initial_bank = static_cast<std::int16_t>(value); break;
        }
    };
    for (int s = 0; s < song::TRACK_COUNT; ++s) {
        TrackHeader& h = song_.slots[static_cast<std::size_t>(s)];
        // This also matches the given slot itself, so it needs no separate store. Archived tracks
        // are updated too.
        if (!same_instrument(h, me)) continue;
        store(h);
        // The engine reads no initial value of an entry: these fields are the
        // foreground's even during a pass.
        if (in_pass && h.play_index < song_.playlist.count) store(song_.playlist[h.play_index]);
    }
    if (!send) return;

    bool fm = me.port == song::PORT_FM;
    std::uint8_t flags = fm ? POST_FM : 0;
    // Compared by slot, not by instrument: another track on the same channel as the one being
    // recorded does not get the flag.
    if (song_.state.pass_mode.load(std::memory_order_relaxed) >= song::PASS_RECORD &&
        live.record_track().slot == slot)
        flags |= POST_RECORD;
    auto ch = static_cast<std::uint8_t>(me.channel());
    auto cc = static_cast<std::uint8_t>(0xB0 | ch);
    auto pc = static_cast<std::uint8_t>(0xC0 | ch);
    const TrackHeader& now = song_.slots[static_cast<std::size_t>(slot)];
    switch (kind) {
    case InitialKind::patch:
        // A value meaning none has already been stored, but there is no message for it, so the
        // instrument keeps its present program.
        if (value >= 0 && value < 128) post_message(flags, pc, static_cast<std::uint8_t>(value), song::NO_DATA);
        break;
    case InitialKind::volume:
        if (value >= 0 && value < 128)
            post_message(flags, cc, CC_VOLUME, static_cast<std::uint8_t>(value));
        else if (fm)  // volume back to "none": the program's own levels again
            post_fm_op(FmOp::reload_program, ch);
        break;
    case InitialKind::balance:
        if (value >= 0 && value < 128) post_message(flags, cc, CC_BALANCE, static_cast<std::uint8_t>(value));
        break;
    case InitialKind::bank:
        if (bank_present(static_cast<std::int16_t>(value))) {
            post_message(flags, cc, CC_BANK, static_cast<std::uint8_t>(value / 128));
            post_message(flags, cc, CC_BANK_LSB, static_cast<std::uint8_t>(value % 128));
            // The new bank alone would not be heard, so the stored program is sent again after it.
            // Without a stored program the bank waits for the next program change.
            if (present(now.initial_patch)) post_message(flags, pc, now.initial_patch, song::NO_DATA);
        }
        break;
    }
}

}  // namespace seq::engine
