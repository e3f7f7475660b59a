// The keys of the Note and Event views through the dispatcher, over a
// headless screen: the cursor, field steps, the echo, the mended clamps and
// what is drawn only inside the window.
#include "view_fixture.h"
#include "seq/ui/view_note_event.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

struct EchoServices : testing::FakeServices {
    struct Preview {
        int port, channel, key, velocity, release;
        std::uint32_t duration;
        friend bool operator==(const Preview&, const Preview&) = default;
    };
    std::vector<Preview> previews;
    std::vector<std::array<int, 4>> sent;
    int program_latch = -1;
    void preview_note(int port, int channel, int key, int velocity, int release, std::uint32_t duration) override {
        previews.push_back({port, channel, key, velocity, release, duration});
    }
    void send_event(int port, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) override {
        sent.push_back({port, status, d1, d2});
    }
    int take_program_latch() override { return std::exchange(program_latch, -1); }
};

class NoteEventKeys : public testing::ViewTest {
protected:
    void SetUp() override {
        frame();
        track(0, "Keys", 8, 2, {{0, 10, 0x91, 60, 100}, {0, 57, 0x81, 60, 30}, {2, 0, 0x91, 64, 90}, {2, 95, 0x81, 64, 0}});
    }
    void press_all(std::initializer_list<KeyCode> ks) {
        for (KeyCode k : ks) {
            dispatcher2.dispatch_key(k, song.state.pass_mode.load());
            display2.display_pass();
        }
    }
    std::string events() const {
        std::string out;
        const song::TrackHeader& h = song.slots[0];
        int beat = -1;
        for (int i = 1; i < h.cells; ++i) {
            const song::EventCell& c = h.events[i];
            if (c.is_beat_mark()) ++beat;
            if (!c.is_event()) continue;
            char buf[40];
            std::snprintf(buf, sizeof buf, "%s%d:%d %02X %d %d", out.empty() ? "" : " | ", beat, c.tick, c.status,
                          c.data1, c.data2);
            out += buf;
        }
        return out;
    }

    EchoServices services2;
    UiContext ctx2{song, ui, config, screen, keyboard, prompts, messages, menus, status, services2};
    Display display2{ctx2};
    Dispatcher dispatcher2{ctx2};
};

TEST_F(NoteEventKeys, StartStepsSnapToTheIncrementAndTheCursorFollows) {
    press_all({'N', key::CTRL_HOME});
    ui.note.cursor_key = 60;
    song.state.set_transport(0, 10);
    press_all({'s'});
    EXPECT_TRUE(ui.note.under.found());
    press_all({key::F5});  // tick 10 with an increment of 48: to tick 0
    EXPECT_EQ(events(), "0:0 91 60 100 | 0:47 81 60 30 | 2:0 91 64 90 | 2:95 81 64 0");
    EXPECT_EQ(song.state.transport(), (song::SongPosition{0, 0}));
    press_all({key::F8, key::F5});  // a beat on, then back to tick 144 of beat 0
    EXPECT_EQ(events(), "0:144 91 60 100 | 0:191 81 60 30 | 2:0 91 64 90 | 2:95 81 64 0");
    EXPECT_EQ(song.state.transport(), (song::SongPosition{0, 144}));
    EXPECT_NE(trimmed(MESSAGE_ROW).find("Note moved"), std::string::npos);
}

TEST_F(NoteEventKeys, CursorKeyIsClampedAndInsStoresOnlyRealKeys) {
    // Mended: Up from 127 stays at 127, Down from 0 at 0; Ins never stores 128.
    press_all({'N', key::CTRL_HOME});
    ui.note.cursor_key = 126;
    press_all({key::UP, key::UP, key::CTRL_UP, key::INS});
    EXPECT_EQ(ui.note.cursor_key, 127);
    ui.note.cursor_key = 1;
    press_all({key::DOWN, key::DOWN, key::CTRL_DOWN});
    EXPECT_EQ(ui.note.cursor_key, 0);
    EXPECT_EQ(events().substr(0, 18), "0:0 90 127 127 | 0");
}

TEST_F(NoteEventKeys, EchoPlaysTheNoteTheCursorReachesOnce) {
    song.slots[0].key_transpose = 3;
    song.state.initial_tempo = 120;
    press_all({'N', key::CTRL_HOME});
    ui.note.cursor_key = 64;
    press_all({key::CTRL_RIGHT, key::CTRL_RIGHT});  // beat 2: the note of 64
    ASSERT_EQ(services2.previews.size(), 1u);
    // 96 ticks at tempo 120: 96 * 455 / 480 idle ticks, on the track's channel 2.
    EXPECT_EQ(services2.previews[0], (EchoServices::Preview{0, 1, 67, 90, 0, 91}));
    press_all({'s'});  // the note stays under the cursor: no new echo
    EXPECT_EQ(services2.previews.size(), 1u);
    press_all({'e', key::CTRL_LEFT, key::CTRL_RIGHT});  // echo off
    EXPECT_EQ(services2.previews.size(), 1u);
}

TEST_F(NoteEventKeys, TheCursorAndNoteHighlightStayInsideTheWindow) {
    press_all({'N', key::CTRL_HOME});
    ui.note.cursor_key = 64;
    press_all({key::CTRL_RIGHT, key::CTRL_RIGHT});
    const int row = 44 - (64 - ui.note.low);
    const int col = 4 + 2 * 16;
    EXPECT_EQ(attr(col, row), config.A_CURSON());
    EXPECT_EQ(attr(col + 7, row), config.A_NOTEHI());
    EXPECT_EQ(attr(col, RULER_ROW), config.A_PARAMHI());
    press_all({key::RIGHT, key::RIGHT});
    EXPECT_EQ(attr(col, row), config.A_GEN());
    EXPECT_EQ(attr(col + 7, row), config.A_GEN());
    EXPECT_EQ(attr(col + 8, row), config.A_CURSOFF());  // 2:96, past the note
    // A cursor key below the window: the window follows it, nothing is drawn outside.
    ui.note.cursor_key = 30;
    press_all({key::DOWN});
    EXPECT_LE(ui.note.low, 29);
    EXPECT_EQ(screen.surface().dropped_writes(), 0u);
}

TEST_F(NoteEventKeys, EventViewEditsAndDuringAPassSendsInstead) {
    press_all({'C', key::CTRL_HOME});
    EXPECT_EQ(ui.event_kind, 7);
    press_all({key::INS, 'v', key::F7});
    EXPECT_EQ(events().substr(0, 13), "0:0 B0 7 111 ");
    EXPECT_NE(trimmed(MESSAGE_ROW).find("Event value changed"), std::string::npos);
    press_all({'n', key::F8});  // the event number field: controller 17
    EXPECT_EQ(ui.event_kind, 17);
    // A program received becomes the memorized program.
    services2.program_latch = 42;
    press_all({'P'});
    press_all({'v'});
    EXPECT_EQ(ui.event.memo[song::EVENT_PROGRAM], 42);
    song.state.pass_mode = song::PASS_PLAY;
    press_all({key::F6, key::INS});
    ASSERT_EQ(services2.sent.size(), 2u);
    EXPECT_EQ(services2.sent[0], (std::array<int, 4>{0, 0xC1, 43, 0xFF}));
    song.state.pass_mode = song::PASS_IDLE;
}

TEST_F(NoteEventKeys, GraphRowsOfBadDataStayOnTheGraph) {
    // Mended: a data byte above 127 is drawn on the top row, not above the graph.
    track(1, "Bad", 4, 1, {{0, 0, 0xB0, 7, 200}});
    song.state.current_track = 1;
    press_all({'C'});
    EXPECT_EQ(cell_char(screen.surface().get(cell_index(4, 7))), 0xDB);
    EXPECT_EQ(screen.surface().dropped_writes(), 0u);
}

}  // namespace
}  // namespace seq::ui
