// The status line's fields, formats and colours.
#include <gtest/gtest.h>

#include "seq/ui/message.h"
#include "seq/ui/status_line.h"
#include "shared/screen/glyphs.h"
#include "ui_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

// Checks the status line by reading back the characters and colour bytes it leaves on a headless
// screen. The constructor draws the frame, so each test starts from a complete line, calls the
// setters and compares fixed columns of STATUS_ROW. Setters overwrite their own cells, which lets
// a test call them repeatedly without redrawing the frame.
class Status : public testing::UiTest {
protected:
    Status() { status.draw_frame(); }
    std::string time_field() const { return text(STATUS_ROW, 22, 18); }
    // Built after the base's screen and config and before the constructor body draws the frame.
    StatusLine status{screen, config};
};

// text() takes the row first, attr() the column first. The probed columns are field edges: the
// file colour runs from 9 to 20, after the format letter and colon, and the time colour from 22 to
// 39.
TEST_F(Status, FrameLaysColoursAndLabels) {
    EXPECT_EQ(text(STATUS_ROW, 1, 5), "KOLM\xB3");
    EXPECT_EQ(text(STATUS_ROW, 41, 6), "tempo:");
    EXPECT_EQ(attr(8, STATUS_ROW), config.A_GEN());
    EXPECT_EQ(attr(9, STATUS_ROW), config.A_FILE());
    EXPECT_EQ(attr(20, STATUS_ROW), config.A_FILE());
    EXPECT_EQ(attr(22, STATUS_ROW), config.A_TIME());
    EXPECT_EQ(attr(39, STATUS_ROW), config.A_TIME());
    EXPECT_EQ(attr(55, STATUS_ROW), config.A_TEMPO());
    EXPECT_EQ(attr(62, STATUS_ROW), config.A_STATUS());
    EXPECT_EQ(attr(78, STATUS_ROW), config.A_MEM());
}

// The 14 cells are format letter, colon, eight for the name, a dot and three for the extension.
// Directories are dropped, the last dot splits the name, and both parts are cut or padded:
// verylongname.midi gives verylong and mid.
TEST_F(Status, FileNameFormats) {
    struct Case {
        int format;
        const char* path;
        const char* shown;
    } cases[] = {
        {0, "/home/u/music/SONG.KOL", "K:SONG    .KOL"},
        {1, "demo.mid", "m:demo    .mid"},
        {2, "a/verylongname.midi", "M:verylong.mid"},
        {0, "NONAME", "K:NONAME  .   "},
        {0, "my.song.kol", "K:my.song .kol"},
    };
    for (const Case& c : cases) {
        status.show_file_name(c.format, c.path);
        EXPECT_EQ(text(STATUS_ROW, 7, 14), c.shown) << c.path;
    }
}

TEST_F(Status, TimeDisplayModes) {
    const std::string R(1, '\x1A'), L(1, '\x1B'), B(1, '\x1D');
    struct Case {
        // Kind 0 shows the position, 1 the length, 2 what is left up to the length's last tick: at
        // 192 ticks a beat, 99:191 less 9:005 is 90:186.
        int mode, kind, unit;
        std::int32_t length;
        seq::song::SongPosition pos;
        // Holds tempo, elapsed time in 1/100000 s and group size. At tempo 6 a beat lasts 10 s, so
        // 9999:191 is 99999.947 s, cut to 27h46m39s94. A group of 0 counts as 1, and a negative
        // elapsed time shows as zero.
        TimeContext ctx;
        std::string shown;
    } cases[] = {
        {TIME_BEATS, 0, 4, 100, {9, 0}, {}, "beat-04 " + R + " 0009:000"},
        {TIME_BEATS, 0, 1, 100, {-3, 96}, {}, "beat-01 " + R + " -003:096"},
        {TIME_BEATS, 1, 1, 100, {9, 5}, {}, "beat-01 " + B + " 0100:000"},
        {TIME_BEATS, 2, 1, 100, {9, 5}, {}, "beat-01 " + L + " 0090:186"},
        {TIME_MEASURES, 0, 1, 100, {9, 0}, {120, 0, 4}, "m-04 " + R + " 0002:01:000"},
        {TIME_ZOOM, 0, 1, 100, {17, 3}, {120, 0, 8}, "z-08 " + R + " 0002:01:003"},
        {TIME_MEASURES, 0, 1, 100, {5, 0}, {120, 0, 0}, "m-01 " + R + " 0005:00:000"},
        {TIME_CLOCK, 0, 1, 100, {120, 0}, {120, 0, 4}, "time " + R + " 00h01m00s00"},
        {TIME_CLOCK, 0, 1, 100, {9999, 191}, {6, 0, 4}, "time " + R + " 27h46m39s94"},
        {TIME_CLOCK, 0, 1, 100, {-2, 0}, {120, 0, 4}, "time " + R + "-00h00m01s00"},
        {TIME_CHRONO, 0, 1, 100, {0, 0}, {120, 100000LL * 3723 + 4500, 4}, "chrono 01h02m03s04"},
        {TIME_CHRONO, 0, 1, 100, {0, 0}, {120, -5, 4}, "chrono 00h00m00s00"},
    };
    for (const Case& c : cases) {
        status.show_time(c.mode, c.kind, c.unit, c.length, c.pos, c.ctx);
        EXPECT_EQ(time_field(), c.shown) << "mode " << c.mode << " beat " << c.pos.beat;
        EXPECT_EQ(text(STATUS_ROW, 40, 1), " ") << "the field is 18 wide";
    }
    status.blink_time(true);
    EXPECT_EQ(attr(30, STATUS_ROW), 0x50) << "~A_TIME (0x2F) with the blink bit cleared";
    status.blink_time(false);
    EXPECT_EQ(attr(30, STATUS_ROW), config.A_TIME());
}

// A count-in runs through each group from beat 00 to its last beat, and the
// group number changes where the beat number wraps, as above zero.
TEST_F(Status, TimeDisplayCountsOnSmoothlyBelowZero) {
    const std::string R(1, '\x1A');
    struct Case {
        int mode, group;
        // Group and beat come from division rounded down: beat -5 in fours is group -2, beat 3,
        // since -2 * 4 + 3 = -5.
        std::int32_t beat;
        std::string shown;
    } cases[] = {
        {TIME_MEASURES, 4, -8, "m-04 " + R + " -002:00:000"}, {TIME_MEASURES, 4, -5, "m-04 " + R + " -002:03:000"},
        {TIME_MEASURES, 4, -4, "m-04 " + R + " -001:00:000"}, {TIME_MEASURES, 4, -3, "m-04 " + R + " -001:01:000"},
        {TIME_MEASURES, 4, -1, "m-04 " + R + " -001:03:000"}, {TIME_MEASURES, 4, 0, "m-04 " + R + " 0000:00:000"},
        {TIME_ZOOM, 3, -1, "z-03 " + R + " -001:02:000"},     {TIME_ZOOM, 3, -4, "z-03 " + R + " -002:02:000"},
        {TIME_ZOOM, 1, -1, "z-01 " + R + " -001:00:000"},     {TIME_ZOOM, 1, -7, "z-01 " + R + " -007:00:000"},
    };
    for (const Case& c : cases) {
        status.show_time(c.mode, 0, 1, 100, {c.beat, 0}, {120, 0, c.group});
        EXPECT_EQ(time_field(), c.shown) << "group " << c.group << " beat " << c.beat;
    }
}

TEST_F(Status, TempoSignatureAndSwitches) {
    status.show_tempo(96);
    status.show_signature(3);
    EXPECT_EQ(text(STATUS_ROW, 41, 15), "tempo:096(03/4)");
    // The highlight covers the three digits at 47 to 49 and must stop before the bracket at 50.
    status.highlight_tempo(true);
    EXPECT_EQ(attr(47, STATUS_ROW), config.A_PARAMHI());
    EXPECT_EQ(attr(50, STATUS_ROW), config.A_TEMPO());
    status.highlight_tempo(false);
    EXPECT_EQ(attr(49, STATUS_ROW), config.A_TEMPO());

    // Capitals mark a switch that is on; record mode changes its letters instead, Ap for true and
    // Ov for false.
    status.show_record_mode(true);
    status.show_punch(false);
    status.show_metronome(3);
    status.show_thru(true);
    EXPECT_EQ(text(STATUS_ROW, 59, 8), "Ap p M T");
    status.show_record_mode(false);
    status.show_punch(true);
    status.show_metronome(1);
    status.show_thru(false);
    EXPECT_EQ(text(STATUS_ROW, 59, 8), "Ov P m t");
    // Both modes have bit 0 clear and show a dot; with it set, 1 gives m and 3 gives M.
    for (int mode : {0, 2}) {
        status.show_metronome(mode);
        EXPECT_EQ(text(STATUS_ROW, 64, 1), ".") << mode;
    }
}

TEST_F(Status, PassStateAndMacroCarryTheirColours) {
    struct Case {
        int pass;
        // Step shows S in the record colour even with pass 0, which alone gives E.
        bool step;
        char shown;
        std::uint8_t attr;
    } cases[] = {
        {0, false, 'E', config.A_SSEDIT()}, {1, false, 'P', config.A_SSPLAY()},
        {2, false, 'R', config.A_SSRECORD()}, {3, false, 'R', config.A_SSRECORD()},
        {0, true, 'S', config.A_SSRECORD()},
    };
    for (const Case& c : cases) {
        status.show_pass_state(c.pass, c.step);
        EXPECT_EQ(text(STATUS_ROW, 57, 1)[0], c.shown);
        EXPECT_EQ(attr(57, STATUS_ROW), c.attr) << c.shown;
    }
    // The first argument wins and -1 means none: 3 hides the 5 until the first becomes -1.
    status.show_macro_state(3, 5);
    EXPECT_EQ(text(STATUS_ROW, 68, 1), "3");
    EXPECT_EQ(attr(68, STATUS_ROW), config.A_MACROREC());
    status.show_macro_state(-1, 5);
    EXPECT_EQ(text(STATUS_ROW, 68, 1), "5");
    EXPECT_EQ(attr(68, STATUS_ROW), config.A_MACROPLAY());
    status.show_macro_state(-1, -1);
    EXPECT_EQ(text(STATUS_ROW, 68, 1), ".");
    EXPECT_EQ(attr(68, STATUS_ROW), config.A_MACROPLAY());
}

TEST_F(Status, MemoryFigureAndFlash) {
    status.show_memory(1234, true);
    EXPECT_EQ(text(STATUS_ROW, 70, 9), "mem:1234k");
    // Five digits fill the nine cells, leaving no room for the k.
    status.show_memory(56789, false);
    EXPECT_EQ(text(STATUS_ROW, 70, 9), "mem:56789");
    status.flash_memory(true);
    EXPECT_EQ(attr(73, STATUS_ROW), config.A_MEM());
    EXPECT_EQ(attr(74, STATUS_ROW), config.A_MEMHI());
    EXPECT_EQ(attr(78, STATUS_ROW), config.A_MEMHI());
    status.flash_memory(false);
    EXPECT_EQ(attr(78, STATUS_ROW), config.A_MEM());
}

// One call fills several fields: SAVE_SMF1 gives the letter M, PASS_PLAY the P at 57 and punch_on
// the capital P at 62.
TEST_F(Status, SongStateFields) {
    seq::song::SongState state;
    state.file_name = "/music/TAKE.MID";
    state.save_format = seq::song::SAVE_SMF1;
    state.current_tempo = 140;
    state.beats_per_measure = 7;
    state.pass_mode = seq::song::PASS_PLAY;
    state.punch_on = true;
    status.show_song_state(state, false);
    EXPECT_EQ(text(STATUS_ROW, 7, 14), "M:TAKE    .MID");
    EXPECT_EQ(text(STATUS_ROW, 41, 15), "tempo:140(07/4)");
    EXPECT_EQ(text(STATUS_ROW, 57, 1), "P");
    EXPECT_EQ(text(STATUS_ROW, 62, 1), "P");
}

}  // namespace
}  // namespace seq::ui
