/*
 * Passes the user interface's requests on to the running Machine, reading its pass state,
 * recorder, clock and start-up data afresh at each call.
 */
#include "seq/frame/machine_services.h"

#include "seq/frame/machine.h"
#include "seq/frame/startup.h"
#include "seq/ui/manip_menu.h"

namespace seq::frame {

// Machine declares rt, output, song and port before services, so they exist here; pass, ui and
// clock are built later and must not be touched in this constructor.
MachineServices::MachineServices(Machine& m)
    : EngineServices(m.rt, m.output, m.song, m.s.config, &m.port), m_(m) {}

bool MachineServices::reinit_card() {
    m_.rt.post_fm_op(engine::FmOp::all_off);
    // The result is that of the new start alone; what port_stop does is not reported.
    m_.port.port_stop();
    return m_.port.port_start();
}

bool MachineServices::take_midi_input() { return m_.rt.live.take_activity(); }
std::uint32_t MachineServices::elapsed() { return m_.clock.elapsed(); }

long MachineServices::recording_cells_free() {
    // -1 means no recording runs, which keeps that case apart from a figure of 0.
    if (!m_.pass.recording) return -1;
    return m_.rt.recorder.free_figure();
}

ui::RecordWindow MachineServices::record_window() {
    ui::RecordWindow w;
    if (!m_.pass.recording) return w;
    w.track = m_.rt.recorder.record_slot();
    w.start = m_.rt.recorder.record_start();
    w.end = m_.rt.recorder.record_end();
    return w;
}

void MachineServices::show_macro_state() { m_.ui.macros.show_macro_state(); }
void MachineServices::clear_macros() { m_.ui.macros.clear_macros(); }

ui::DateTime MachineServices::now() {
    // KOLMNOW fixes the clock the user sees; a value that is no date is ignored.
    if (m_.s.fixed_now) return ui::date_time_of(*m_.s.fixed_now);
    return ui::UiServices::now();
}

std::string MachineServices::help_file() { return m_.s.help_file; }

edit::Random& MachineServices::random() { return m_.s.random; }

void MachineServices::manip_menu() { ui::manip_menu(m_.ui.context, m_.s.random, m_.ui.state.note.cursor_key); }

}  // namespace seq::frame
