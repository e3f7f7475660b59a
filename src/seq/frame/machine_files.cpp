// What the file commands and the sysex librarian ask of the machine: the MIDI
// output and input capture, the FM bank, and the song image a rescue file is
// measured against.
#include "seq/files/song_loader.h"
#include "seq/frame/machine.h"
#include "seq/frame/machine_services.h"
#include "seq/frame/startup.h"
#include "shared/fm/bank_cmf.h"

namespace seq::frame {

void MachineServices::send_sysex(const std::uint8_t* bytes, std::size_t count) { m_.port.out_bytes(bytes, count); }

void MachineServices::arm_sysex_capture(std::uint8_t* destination, std::size_t limit) {
    // Without a card the simulated dump starts over for each reception.
    if (destination && m_.port.simulated()) m_.port.restart_simulated_sysex();
    m_.rt.arm_sysex_capture(destination, limit);
}

files::CaptureState MachineServices::sysex_capture() {
    const engine::SysexCapture& c = m_.rt.live.capture();
    files::CaptureState s;
    s.count = c.count.load(std::memory_order_acquire);
    s.messages = c.messages.load(std::memory_order_acquire);
    s.inside = c.state.load(std::memory_order_acquire) == engine::SysexCapture::inside;
    return s;
}

int MachineServices::load_fm_bank(std::span<const std::uint8_t> cmf) {
    // The driver takes a program's record at its next program change, so the
    // records change in place; the idle task reads them only then.
    const shared::fm::CmfResult r = shared::fm::cmf_parse(cmf, m_.fm.bank());
    return r.ok() ? r.records : -1;
}

void MachineServices::song_stored() { m_.baseline = files::song_image(m_.song, m_.s.config, song::SAVE_NATIVE); }

}  // namespace seq::frame
