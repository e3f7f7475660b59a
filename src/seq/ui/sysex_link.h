#pragma once
// SysexLink over the running program: the MIDI output, the input's capture
// and the FM bank through UiServices, the keyboard for Esc, and real time for
// the pauses and time-outs (the idle clock may sleep across its ticks, real
// time does not). Every wait hands over to the display, so the screen keeps
// moving, and sleeps: nothing spins.

#include <chrono>

#include "seq/files/sysex_transfer.h"
#include "seq/ui/ui_context.h"

namespace seq::ui {

class UiSysexLink final : public files::SysexLink {
public:
    explicit UiSysexLink(UiContext& c) : c_(c), start_(std::chrono::steady_clock::now()) {
        c_.ui.files.transferring = true;
    }
    ~UiSysexLink() override { c_.ui.files.transferring = false; }
    UiSysexLink(const UiSysexLink&) = delete;
    UiSysexLink& operator=(const UiSysexLink&) = delete;

    void send(std::span<const std::uint8_t> bytes) override { c_.services.send_sysex(bytes.data(), bytes.size()); }
    bool stop_pressed() override;
    bool pause(std::uint32_t units) override;
    int load_cmf(std::span<const std::uint8_t> bytes) override { return c_.services.load_fm_bank(bytes); }

    void arm_capture(std::uint8_t* destination, std::size_t limit) override {
        c_.services.arm_sysex_capture(destination, limit);
    }
    void disarm_capture() override { c_.services.arm_sysex_capture(nullptr, 0); }
    files::CaptureState capture() override { return c_.services.sysex_capture(); }
    std::uint32_t elapsed() override;
    bool overflowed() override { return c_.services.midi_overflowed(); }
    bool wait_round() override;
    void receiving() override;

private:
    UiContext& c_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace seq::ui
