#include "seq/frame/machine_services.h"

#include "seq/frame/machine.h"
#include "seq/frame/startup.h"

namespace seq::frame {

void MachineServices::hand_tempo(int tempo) { m_.rt.hand_tempo(tempo); }

void MachineServices::set_entry_flags(int slot, std::uint8_t track_flags, bool silence) {
    if (slot < 0 || slot >= song::TRACK_COUNT) return;
    m_.song.slots[static_cast<std::size_t>(slot)].track_flags = track_flags;
    m_.rt.update_entry(slot, silence);
}

void MachineServices::settings_changed() {
    // Only the switches the keys change; the local-control state stays the engine's.
    const auto& c = m_.s.config;
    auto& st = m_.rt.settings;
    st.metronome = c.METRONOME();
    st.midithru = c.MIDITHRU();
    st.synchro = c.SYNCHRO() > 4 ? 0 : c.SYNCHRO();
    st.zap = c.ZAP();
    st.panic = c.PANIC();
}

void MachineServices::speaker_off() { m_.output.speaker_off(); }
void MachineServices::chase(int beat) { m_.rt.chase(beat); }
void MachineServices::panic(int track) { m_.rt.panic(track); }
void MachineServices::send_all_initial_settings() { m_.rt.send_all_initial_settings(); }
bool MachineServices::toggle_local_control() { return m_.rt.toggle_local_control(); }

bool MachineServices::reinit_card() {
    m_.rt.post_fm_op(engine::FmOp::all_off);
    m_.port.port_stop();
    return m_.port.port_start();
}

bool MachineServices::midi_overflowed() { return m_.port.overflowed(); }
bool MachineServices::reset_midi_port() { return shared::card::recover_overflow(m_.port) != shared::card::OverflowRecovery::reset_failed; }
bool MachineServices::take_midi_input() { return m_.rt.live.take_activity(); }
std::uint32_t MachineServices::elapsed() { return m_.clock.elapsed(); }
int MachineServices::take_blink() { return static_cast<int>(m_.rt.metronome.take_blink()); }

long MachineServices::recording_cells_free() {
    if (!m_.pass.recording) return -1;
    return m_.rt.recorder.room();
}

ui::RecordWindow MachineServices::record_window() {
    ui::RecordWindow w;
    if (!m_.pass.recording) return w;
    w.track = m_.rt.recorder.record_slot();
    w.start = m_.rt.recorder.record_start();
    w.end = m_.rt.recorder.record_end();
    return w;
}

}  // namespace seq::frame
