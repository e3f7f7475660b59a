#pragma once
// MachineServices: the views' and the dispatcher's hooks (UiServices) wired to
// the engine, the MIDI port and the clock of the running machine.

#include "seq/ui/ui_services.h"

namespace seq::frame {

class Machine;

class MachineServices final : public ui::UiServices {
public:
    explicit MachineServices(Machine& m) : m_(m) {}

    void hand_tempo(int tempo) override;
    void set_entry_flags(int slot, std::uint8_t track_flags, bool silence) override;
    void settings_changed() override;
    void speaker_off() override;
    void chase(int beat) override;
    void panic(int track) override;
    void send_all_initial_settings() override;
    bool toggle_local_control() override;
    bool reinit_card() override;

    bool midi_overflowed() override;
    bool reset_midi_port() override;
    bool take_midi_input() override;
    std::uint32_t elapsed() override;
    int take_blink() override;
    long recording_cells_free() override;
    ui::RecordWindow record_window() override;

private:
    Machine& m_;
};

}  // namespace seq::frame
