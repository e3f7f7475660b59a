#pragma once
// EngineServices: the engine's share of UiServices, over the Realtime object
// and the MIDI port. The program frame derives from it for the rest (the
// clock's counters, the recording pass, the commands of other subsystems).
//
// Every request obeys the engine's rule: during a pass it goes through the
// running task and the wait for it ends when the pass ends; with no task
// running it is carried out at once.

#include "seq/engine/realtime.h"
#include "seq/song/song.h"
#include "seq/ui/ui_services.h"
#include "shared/midi/midi_port.h"
#include "shared/config/config_block.h"

namespace seq::ui {

class EngineServices : public UiServices {
public:
    EngineServices(engine::Realtime& rt, engine::EngineOutput& out, song::Song& song,
                   const shared::config::ConfigBlock& config, shared::midi::MidiPort* port)
        : rt_(rt), out_(out), song_(song), config_(config), port_(port) {}

    void hand_tempo(int tempo) override { rt_.hand_tempo(tempo); }
    void set_entry_flags(int slot, std::uint8_t track_flags, bool silence) override;
    void settings_changed() override;
    void speaker_off() override { out_.speaker_off(); }
    void chase(int beat) override { rt_.chase(beat); }
    void panic(int track) override { rt_.panic(track); }
    void send_all_initial_settings() override { rt_.send_all_initial_settings(); }
    bool toggle_local_control() override { return rt_.toggle_local_control(); }
    void apply_initial_setting(InitialSetting kind, int value, int slot, bool send) override;
    void send_initial_settings(int slot) override { rt_.send_initial_settings(slot); }
    void silence_track(int slot) override;
    void update_entry(int slot, bool silence) override { rt_.update_entry(slot, silence); }
    LearnedValues take_learned_values() override;

    void preview_note(int port, int channel, int key, int velocity, int release, std::uint32_t duration) override {
        rt_.echo_note(port, channel, key, velocity, release, duration);
    }
    bool take_played_note(int& key, int& velocity) override;
    void drain_played_notes() override { rt_.live.played_notes().drain(); }
    int take_program_latch() override { return latch(rt_.live.take_program_latch()); }
    int take_volume_latch() override { return latch(rt_.live.take_volume_latch()); }
    int take_balance_latch() override { return latch(rt_.live.take_balance_latch()); }
    void send_event(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;

    bool midi_overflowed() override { return port_ && port_->overflowed(); }
    bool reset_midi_port() override;
    bool take_midi_input() override;
    int take_blink() override;

private:
    static int latch(std::uint8_t v) { return v == 0xFF ? -1 : v; }
    engine::Realtime& rt_;
    engine::EngineOutput& out_;
    song::Song& song_;
    const shared::config::ConfigBlock& config_;
    shared::midi::MidiPort* port_;
    int last_write_index_ = 0;
};

}  // namespace seq::ui
