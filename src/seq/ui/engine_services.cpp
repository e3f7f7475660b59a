/*
 * Carries requests from the screen side to the Realtime object and the MIDI port, and hands back
 * what the engine has noted for it. The engine works from its own copy of the switches, so a
 * changed config value reaches it here only when settings_changed copies it over. The port pointer
 * may be null, and the methods here that use it test it first.
 */
#include "seq/ui/engine_services.h"

namespace seq::ui {

void EngineServices::set_entry_flags(int slot, std::uint8_t track_flags, bool silence) {
    // The callers pass the slot's flags with the mute bit the entry must take.
    if (!song::is_track_slot(slot)) return;
    rt_.post_entry(slot, silence, (track_flags & song::TF_MUTED) ? 1 : 0);
}

void EngineServices::settings_changed() {
    // Only the switches the keys change: the local-control state is the
    // engine's own once running (each toggle flips it there).
    auto& st = rt_.settings;
    st.metronome = config_.METRONOME();
    st.midithru = config_.MIDITHRU();
    // A value above 4 reaches the engine as 0: 4 passes unchanged, 5 becomes 0. The config block
    // keeps its own value.
    st.synchro = config_.SYNCHRO() > 4 ? 0 : config_.SYNCHRO();
    st.zap = config_.ZAP();
    st.panic = config_.PANIC();
    st.beats_per_measure.store(static_cast<std::uint8_t>(song_.state.beats_per_measure),
                                         std::memory_order_relaxed);
}

void EngineServices::apply_initial_setting(InitialSetting kind, int value, int slot, bool send) {
    engine::InitialKind k = engine::InitialKind::patch;
    switch (kind) {
    case InitialSetting::patch: k = engine::InitialKind::patch; break;
    case InitialSetting::volume: k = engine::InitialKind::volume; break;
    case InitialSetting::balance: k = engine::InitialKind::balance; break;
    case InitialSetting::bank: k = engine::InitialKind::bank; break;
    }
    rt_.apply_initial_setting(k, value, slot, send);
}

void EngineServices::silence_track(int slot) {
    // Idle, what sounds on the track's instrument was played thru; an FM
    // channel also lets its voices go.
    if (!song::is_track_slot(slot)) return;
    rt_.release_thru_notes(slot);
    const song::TrackHeader& h = song_.slots[static_cast<std::size_t>(slot)];
    if (h.port == song::PORT_FM && h.has_fixed_channel()) rt_.post_fm_op(engine::FmOp::channel_off, h.channel());
}

LearnedValues EngineServices::take_learned_values() {
    // Values 0 to 127 pass as they are; from 128 up, 0xFF included, the result is -1.
    auto value = [](std::uint8_t v) { return v < 128 ? int(v) : -1; };
    LearnedValues v;
    v.program = value(rt_.live.take_program_latch());
    v.volume = value(rt_.live.take_volume_latch());
    v.balance = value(rt_.live.take_balance_latch());
    return v;
}

bool EngineServices::take_played_note(int& key, int& velocity) {
    engine::PlayedNotes::Note n{};
    // With no note waiting, key and velocity keep what the caller had in them.
    if (!rt_.live.played_notes().pop(n)) return false;
    key = n.key;
    velocity = n.velocity;
    return true;
}

void EngineServices::send_event(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    rt_.post_message(port == song::PORT_FM ? engine::POST_FM : 0, status, data1, data2);
}

bool EngineServices::reset_midi_port() {
    if (!port_) return true;
    return shared::midi::recover_overflow(*port_) != shared::midi::OverflowRecovery::reset_failed;
}

bool EngineServices::take_midi_input() {
    if (!port_) return false;
    const int w = port_->write_index();
    // Input shows as a moved write index: going from 7 to 9 gives true once, then false until it
    // moves again.
    if (w == last_write_index_) return false;
    last_write_index_ = w;
    return true;
}

int EngineServices::take_blink() {
    // The numbers are the cases of refresh_status: 1 lights the time if METROBLINK is on, 3 puts
    // it out, 0 changes nothing.
    switch (rt_.metronome.take_blink()) {
    case engine::Blink::show: return 1;
    case engine::Blink::hide: return 3;
    default: return 0;
    }
}

}  // namespace seq::ui
