// The editor's screen, its title fields, the command line and the MIDI input parser.
#include <gtest/gtest.h>

#include <string>

#include "support/fm_fake_chip.h"
#include "fmedit/editor.h"
#include "fmedit/editor_view.h"
#include "fmedit/midi_input.h"
#include "fmedit/options.h"
#include "shared/config/config_defaults.h"

namespace fmedit {
namespace {

namespace key = shared::screen::key;

// Reads one screen row back as characters, dropping the colours; a blank row must therefore
// compare equal to 80 spaces.
std::string row_text(shared::screen::Screen& s, int row) {
    std::string out;
    for (int c = 0; c < shared::screen::COLUMNS; ++c) out += static_cast<char>(shared::screen::cell_char(s.cell_at(c, row)));
    return out;
}

// Members are built in declaration order: the driver takes the chip and the editor takes the
// driver, so neither may move above what it uses. A key shows on the screen only after the next
// draw().
struct ViewRig {
    shared::fm::testing::RecordingChip chip;
    shared::fm::FmDriver fm{chip};
    Editor editor{fm, EditorFiles{"/home/me/banks/a-long-bank-name.cmf", "/tmp/out.cmf"}, "aqwsxdcvgbhnj,;", nullptr};
    shared::screen::Screen screen;
    const shared::config::ConfigBlock config = shared::config::shipped_config();
    void draw() { draw_editor(screen, editor, config); }
};

TEST(EditorView, RowsPastTheLastInstrumentAndBeforeTheFirstStayBlank) {
    ViewRig r;
    r.editor.handle_key(key::UP);  // 130: the window shows 110..149
    r.draw();
    // The row offset is the instrument minus the first one shown: 130 - 110 = 20. Offset 21 would
    // be instrument 131, past the last one, and 39 is the window's last row.
    EXPECT_EQ(row_text(r.screen, FIRST_LIST_ROW + 20).substr(0, 5), " 130 ");
    EXPECT_EQ(row_text(r.screen, FIRST_LIST_ROW + 21), std::string(80, ' '));
    EXPECT_EQ(row_text(r.screen, FIRST_LIST_ROW + 39), std::string(80, ' '));
    EXPECT_EQ(row_text(r.screen, INSTRUMENT_ROW).substr(0, 25), " Instrument: tom tom     ");
    r.editor.handle_key(key::DOWN);  // 0: the window shows -20..19
    r.draw();
    EXPECT_EQ(row_text(r.screen, FIRST_LIST_ROW), std::string(80, ' '));
    EXPECT_EQ(row_text(r.screen, FIRST_LIST_ROW + 20).substr(0, 5), " 000 ");
    EXPECT_EQ(focus_row(r.editor), FIRST_LIST_ROW + 20);
}

TEST(EditorView, TheCurrentRowShowsTheValuesInTheirColumns) {
    ViewRig r;
    r.editor.handle_key(key::END);
    r.editor.handle_key(key::ENTER);
    // End selected Tr and Enter opened the entry; the typed text shows on the message row and is
    // stored only by the second Enter.
    r.editor.handle_key('-');
    r.editor.handle_key('5');
    r.draw();
    EXPECT_EQ(row_text(r.screen, MESSAGE_ROW).substr(0, 10), " Value=-5 ");
    r.editor.handle_key(key::ENTER);
    // Traced from the bytes: 21 hex gives 0 0 1 0 01, 5A splits into its top two bits, 1, and its
    // low six, 26, and E1 into 14 and 01.
    r.draw();
    // Program 0 of the default block: 21 31 5A 00 E1 B1 15 F7 00 00 00 00, Tr now -5.
    EXPECT_EQ(row_text(r.screen, FIRST_LIST_ROW),
              " 000 0 0 1 0 01 1 26 14 01 01 05 00  0 0 1 1 01 0 00 11 01 15 07 00  0 0 0 -05  ");
    EXPECT_EQ(row_text(r.screen, HEADER_ROW).substr(0, 77),
              "No M(A V E K Mu S Lv At Dc Su Rl W C(A V E K Mu S Lv At Dc Su Rl W   F C V Tr");
    EXPECT_EQ(row_text(r.screen, HELP_ROW).substr(0, 36), " Tr(-48..48): semi-tones transpose. ");
    // The current parameter's cell is highlighted, the rest of the row is not.
    EXPECT_EQ(shared::screen::cell_attr(r.screen.cell_at(75, FIRST_LIST_ROW)), r.config.A_PARAMHI());
    EXPECT_EQ(shared::screen::cell_attr(r.screen.cell_at(73, FIRST_LIST_ROW)), r.config.A_FILE());
    EXPECT_EQ(shared::screen::cell_attr(r.screen.cell_at(75, HEADER_ROW)), r.config.A_PARAMHI());  // "Tr"
    EXPECT_EQ(shared::screen::cell_attr(r.screen.cell_at(76, HEADER_ROW)), r.config.A_PARAMHI());
    EXPECT_EQ(shared::screen::cell_attr(r.screen.cell_at(73, HEADER_ROW)), r.config.A_TIME());
}

TEST(EditorView, TheTitleLineFillsItsFields) {
    ViewRig r;
    r.draw();
    EXPECT_EQ(row_text(r.screen, TITLE_ROW).substr(0, 7), "KOLMFM\xB3");
    // File names lose their directory and fill exactly 12 characters, cut as in a-long-bank- or
    // padded as in out.cmf.
    EXPECT_EQ(title_fields(r.editor), "prg:000 ch:01 note:064 v:5 vol:--- mid:-- i:a-long-bank- o:out.cmf     ");
    // Six octave steps take v from 5 to 11, shown as B, and the note, 11 x 12 = 132, is held at
    // 127. Ctrl-End comes after Ctrl-Up, so moving to instrument 130 clears the volume just set
    // and puts the test channel on 10.
    for (int i = 0; i < 6; ++i) r.editor.handle_key('a');
    r.editor.handle_key(key::CTRL_UP);
    r.editor.handle_key(key::F1 + 8);
    r.editor.handle_key(key::CTRL_END);
    EXPECT_EQ(title_fields(r.editor), "prg:130 ch:10 note:127 v:B vol:--- mid:01 i:a-long-bank- o:out.cmf     ");
    EXPECT_EQ(title_file_name(""), "--------.---");
    EXPECT_EQ(title_file_name("dir/"), "dir");
    EXPECT_EQ(title_file_name("BANK.CMF"), "BANK.CMF");
}

TEST(KolfmOptions, LettersStandAnywhereAndCarryTheirValues) {
    const KolfmOptions o = parse_kolfm_options({"junk", "-o/tmp/out.cmf", "-v73", "-x", "-iin.cmf"});
    EXPECT_EQ(o.input, "in.cmf");
    EXPECT_EQ(o.output_file(), "/tmp/out.cmf");
    ASSERT_TRUE(o.volumes.has_value());
    EXPECT_EQ(o.volumes->master, 7);
    EXPECT_EQ(o.volumes->fm, 3);
    EXPECT_TRUE(o.simulate);
    EXPECT_FALSE(o.help);
    // Without -o the output falls back to the input's name, and without either to NONAME.CMF.
    EXPECT_EQ(parse_kolfm_options({"-iA.CMF"}).output_file(), "A.CMF");
    EXPECT_EQ(parse_kolfm_options({}).output_file(), "NONAME.CMF");
    // Neither value is two digits from 0 to 7, so volumes stays unset and both options are counted
    // as refused.
    const KolfmOptions bad = parse_kolfm_options({"-v8", "-v9x"});
    EXPECT_FALSE(bad.volumes.has_value());
    EXPECT_EQ(bad.refused.size(), 2u);
    EXPECT_EQ(kolfm_help_text(),
              "HELP:\nkolfm [-h] [-x] [-vMF] [-i<infile>.CMF] [-o<outfile>.CMF]...\n -h : display this help.\n"
              " -x : don't use the SB card, just simulate.\n -v : set SB master M(0-7) and FM F(0-7) volumes.\n\n"
              "KOLMFM 1.0\n");
}

TEST(MidiInputParser, MessagesCompleteAcrossRunningStatusRealTimeAndSystemBytes) {
    MidiInputParser p;
    MidiInputMessage m;
    std::vector<std::string> got;
    auto feed = [&](std::initializer_list<int> bytes) {
        for (int b : bytes)
            if (p.feed(static_cast<std::uint8_t>(b), m)) {
                std::string s;
                for (int i = 0; i < m.length; ++i) s += (i ? " " : "") + std::to_string(m.bytes[i]);
                got.push_back(s + (m.playable() ? " play" : ""));
            }
    };
    feed({0x40, 0x90, 60});  // stray data, then half a note
    EXPECT_TRUE(p.pending());
    // F8 comes out ahead of the note it interrupts; 62 0 reuses status 0x90, and velocity 0 still
    // counts as playable.
    feed({0xF8, 100, 62, 0});  // a clock byte inside, then running status
    // Program changes take one data byte, so 6 repeats C0. F0 ends running status: 1 and 2 come
    // out singly, as do the bytes after F2, while 30 after F7 is dropped. E1 completes with two
    // data bytes yet is not playable.
    feed({0xC0, 5, 6, 0xF0, 1, 2, 0xF7, 30, 0xF2, 1, 2, 0xE1, 0, 64});
    const std::vector<std::string> want = {"248",     "144 60 100 play", "144 62 0 play", "192 5", "192 6", "240",
                                           "1",       "2",               "247",           "242",   "1",     "2",
                                           "225 0 64"};
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace fmedit
