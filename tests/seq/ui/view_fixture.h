#pragma once
// The views and the dispatcher over a small song built in memory, a headless
// screen and a key script; golden screen dumps under tests/data/ui/.
//
// KOLM_ACCEPT=1 rewrites the expected dumps from what the test drew; review
// them (git diff) before keeping them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/golden_file.h"
#include "platform/term/screen_dump.h"
#include "seq/song/song.h"
#include "seq/ui/dispatch.h"
#include "seq/ui/display.h"
#include "seq/ui/navigation.h"
#include "seq/ui/ui.h"
#include "seq/ui/view_frame.h"
#include "ui_fixture.h"

namespace seq::ui::testing {

// Records what the UI asked of the rest of the program.
struct FakeServices : UiServices {
    struct EntryCall {
        int slot;
        std::uint8_t flags;
        bool silence;
        friend bool operator==(const EntryCall&, const EntryCall&) = default;
    };
    std::vector<EntryCall> entries;
    std::vector<int> tempos;
    std::vector<shared::screen::KeyCode> commands;  // keys that reached later subsystems
    int settings_changes = 0;
    RecordWindow window;
    bool overflow = false;

    void hand_tempo(int tempo) override { tempos.push_back(tempo); }
    void set_entry_flags(int slot, std::uint8_t flags, bool silence) override {
        entries.push_back({slot, flags, silence});
    }
    void settings_changed() override { ++settings_changes; }
    RecordWindow record_window() override { return window; }
    bool midi_overflowed() override { return std::exchange(overflow, false); }
    void manip_menu() override { commands.push_back('m'); }

    // The track settings: initial values are recorded, not stored (the
    // engine stores them; tests against it are in dispatch_engine_test.cpp).
    struct InitialCall {
        InitialSetting kind;
        int value, slot;
        bool send;
        friend bool operator==(const InitialCall&, const InitialCall&) = default;
    };
    std::vector<InitialCall> initials;
    std::vector<int> initial_sends, silenced;
    std::vector<std::pair<int, bool>> entry_updates;
    LearnedValues learned;
    DateTime clock;
    std::string help = "KOL.HLP";
    void apply_initial_setting(InitialSetting kind, int value, int slot, bool send) override {
        initials.push_back({kind, value, slot, send});
    }
    void send_initial_settings(int slot) override { initial_sends.push_back(slot); }
    void silence_track(int slot) override { silenced.push_back(slot); }
    void update_entry(int slot, bool silence) override { entry_updates.emplace_back(slot, silence); }
    LearnedValues take_learned_values() override { return std::exchange(learned, LearnedValues{}); }
    DateTime now() override { return clock; }
    std::string help_file() override { return help; }
};

class ViewTest : public UiTest {
protected:
    ViewTest() {
        EXPECT_TRUE(song.pool.pool_create(song::POOL_RESERVED_BYTES + 600 * song::POOL_BYTES_PER_BLOCK));
        EXPECT_TRUE(song.init_slots());
        apply_grid(ctx);
    }

    // A track of `beats` beats on a shown channel (0 = none) with events.
    struct Ev {
        int beat, tick, status, data1, data2;
    };
    void track(int slot, const char* name, int beats, int channel, const std::vector<Ev>& events) {
        ASSERT_TRUE(song.create_track(beats, slot));
        song::TrackHeader& h = song.slots[static_cast<std::size_t>(slot)];
        std::snprintf(h.name, sizeof h.name, "%s", name);
        song::set_shown_channel(h, channel);
        for (const Ev& e : events)
            ASSERT_NE(song.insert_event(e.beat, e.tick, e.status, e.data1, e.data2, slot, nullptr, true), nullptr);
        song.recompute_summaries(0, song::MAX_BEATS - 1, slot, song::SUMMARY_ALL);
    }

    // The fixture song: notes, a program change, a loop, a muted, an archived
    // and an empty track, a track without a fixed channel.
    void demo_song() {
        track(0, "Piano", 10, 1, {{0, 0, 0x90, 60, 100}, {1, 96, 0x80, 60, 0}, {3, 0, 0x90, 64, 90},
                                  {3, 100, 0x80, 64, 0}, {5, 0, 0xC0, 5, 0xFF}, {8, 0, 0x90, 67, 80},
                                  {9, 10, 0x80, 67, 0}});
        song.slots[0].initial_patch = 5;
        song.slots[0].initial_volume = 100;
        track(1, "Bass line for the chorus", 8, 18, {{0, 0, 0x91, 36, 100}, {6, 0, 0x81, 36, 0}});
        song.slots[1].loops = 2;  // looping on, two repetitions
        song.slots[1].looping_beat = 4;
        song.slots[1].key_transpose = -12;
        song.slots[1].delay = 5;
        track(2, "Drums", 16, 10, {{0, 0, 0x99, 36, 100}, {0, 10, 0x89, 36, 0}});
        song.slots[2].track_flags |= song::TF_MUTED;
        track(3, "Old take", 12, 3, {{2, 0, 0x92, 50, 60}, {2, 50, 0x82, 50, 0}});
        song.slots[3].track_flags |= song::TF_ARCHIVED;
        track(4, "Controllers", 4, 0, {{1, 0, 0xB0, 7, 90}, {2, 0, 0xE0, 0, 64}});
        song.slots[4].filters = song::FILTERS_ON | 0x05;
        song.slots[4].initial_bank = 300;
        song.slots[4].loops = 100;
        song.slots[4].looping_beat = 9;  // at or after the end: no repetition
        track(5, "Empty", 6, 4, {});
        song.song_length();
    }

    void frame() { draw_frame(ctx); }
    void pass() { display.display_pass(); }
    void key(shared::screen::KeyCode k) { dispatcher.dispatch_key(k, song.state.pass_mode.load()); }
    // A key, then the display pass that follows it.
    void press(shared::screen::KeyCode k) {
        key(k);
        pass();
    }

    // Characters of one row of the grid, raw CP437.
    std::string grid(int track_slot) const { return text(track_row(track_slot), 31, 48); }

    // Compares the screen with tests/data/ui/NAME.txt and NAME.attr.
    void expect_golden(const std::string& name) {
        const std::string dir = std::string(KOLM_TEST_DATA) + "/ui/";
        kolm_test::expect_golden_lines(dir + name + ".txt", platform::term::dump_text(screen.surface()),
                                       name + ".txt");
        kolm_test::expect_golden_lines(dir + name + ".attr", platform::term::dump_attributes(screen.surface()),
                                       name + ".attr");
    }

    song::Song song;
    FakeServices services;
    // Wired as the program wires it (Machine::ui); the names below are its parts.
    Ui whole{song, config, screen, keyboard, services};
    UiState& ui = whole.state;
    Prompts& prompts = whole.prompts;
    MessageLine& messages = whole.messages;
    MenuLines& menus = whole.menus;
    StatusLine& status = whole.status;
    UiContext& ctx = whole.context;
    Display& display = whole.display;
    Dispatcher& dispatcher = whole.dispatcher;
};

}  // namespace seq::ui::testing
