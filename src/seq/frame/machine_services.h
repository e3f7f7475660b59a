#pragma once
// MachineServices: the views' and the dispatcher's hooks (UiServices) wired to
// the running machine. The engine's share comes from EngineServices; this adds
// what only the machine knows: the card, the clock, the recording pass.

#include "seq/ui/engine_services.h"

namespace seq::frame {

class Machine;

class MachineServices final : public ui::EngineServices {
public:
    explicit MachineServices(Machine& m);

    bool reinit_card() override;
    bool take_midi_input() override;
    std::uint32_t elapsed() override;
    long recording_cells_free() override;
    ui::RecordWindow record_window() override;
    void show_macro_state() override;
    void clear_macros() override;
    ui::DateTime now() override;
    std::string help_file() override;
    edit::Random& random() override;
    // The file commands' and the librarian's share (machine_files.cpp).
    void send_sysex(const std::uint8_t* bytes, std::size_t count) override;
    void arm_sysex_capture(std::uint8_t* destination, std::size_t limit) override;
    files::CaptureState sysex_capture() override;
    int load_fm_bank(std::span<const std::uint8_t> cmf) override;
    void song_stored() override;
    // The Manip menus, drawing from the program's one random generator.
    void manip_menu() override;

private:
    Machine& m_;
};

}  // namespace seq::frame
