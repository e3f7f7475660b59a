/*
 * Copies the configuration into the atomics the timer thread reads, one store per field, so a
 * reader can meet old and new values together during a load; beats_per_measure is left as it was.
 */
#include "seq/engine/settings.h"

namespace seq::engine {

void RealtimeSettings::load(const shared::config::ConfigBlock& config) {
    metronome = config.METRONOME();
    beat_divisor = config.beat_divisor();
    bar_divisor = config.bar_divisor();
    metro_bank = config.metro_bank();
    metro_channel = static_cast<std::uint8_t>(config.metro_channel() & 0x0F);
    bar_note = static_cast<std::uint8_t>(config.bar_note() & 0x7F);
    bar_velocity = static_cast<std::uint8_t>(config.bar_velocity() & 0x7F);
    beat_note = static_cast<std::uint8_t>(config.beat_note() & 0x7F);
    beat_velocity = static_cast<std::uint8_t>(config.beat_velocity() & 0x7F);
    midithru = config.MIDITHRU();
    // Out-of-range modes fall back to 0, whereas the masks above wrap: channel 16 becomes 0.
    synchro = config.SYNCHRO() > 4 ? 0 : config.SYNCHRO();
    zap = config.ZAP();
    panic = config.PANIC();
    local_state = config.local_state();
}

}  // namespace seq::engine
