// Mending a patched block: what is out of range is brought back, what the
// programs accept is left exactly as stored.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shared/config/config_defaults.h"
#include "shared/config/config_mend.h"

namespace shared::config {
namespace {

// Each case patches two copies of the shipped block: one with the damaged value, one with the
// value that mending must leave. After config_mend() the whole blocks are compared, so a change to
// an unrelated field fails as well. The return value is checked too: 0 when nothing had to change,
// above 0 otherwise. The last test takes the opposite side, with unusual but legal values that
// must come through untouched.
struct MendCase {
    const char* what;
    std::function<void(ConfigBlock&)> stored;    // patch applied to the shipped block
    std::function<void(ConfigBlock&)> expected;  // what mending must leave (on the shipped block)
};

TEST(ConfigMend, ShippedBlockIsLeftAlone) {
    ConfigBlock c = shipped_config();
    EXPECT_EQ(config_mend(c), 0);
    EXPECT_EQ(c, shipped_config());
}

TEST(ConfigMend, OutOfRangeValuesAreBroughtBack) {
    // Three kinds of repair appear here. Numbers go to the nearest limit, so a zero beat divisor
    // becomes 200 and not the shipped 9000. Unknown modes go back to the shipped value, which is
    // why their expected patch is empty. Unused bits are masked off: PANIC 0xFF becomes 0x07, not
    // the shipped 0x06. Switches end as 1, which is also their shipped value.
    const std::vector<MendCase> cases = {
        {"tempo above 239", [](auto& c) { c.set_TEMPO(300); }, [](auto& c) { c.set_TEMPO(239); }},
        {"tempo below 6", [](auto& c) { c.set_TEMPO(3); }, [](auto& c) { c.set_TEMPO(6); }},
        {"negative tempo", [](auto& c) { c.set_TEMPO(-5); }, [](auto& c) { c.set_TEMPO(6); }},
        {"zero beat divisor", [](auto& c) { c.set_beat_divisor(0); }, [](auto& c) { c.set_beat_divisor(200); }},
        {"huge bar divisor", [](auto& c) { c.set_bar_divisor(65535); }, [](auto& c) { c.set_bar_divisor(10000); }},
        {"countdowns", [](auto& c) { c.set_record_countdown(-1); c.set_play_countdown(5000); },
         [](auto& c) { c.set_record_countdown(0); c.set_play_countdown(1000); }},
        {"mixer", [](auto& c) { c.set_master_volume(8); c.set_fm_volume(255); },
         [](auto& c) { c.set_master_volume(7); c.set_fm_volume(7); }},
        {"sysex pause", [](auto& c) { c.set_SYSEXPAUSE(0xFFFFFFFF); }, [](auto& c) { c.set_SYSEXPAUSE(200000); }},
        {"metronome channel, notes, velocities",
         [](auto& c) { c.set_metro_channel(16); c.set_bar_note(200); c.set_bar_velocity(0); c.set_beat_velocity(128); },
         [](auto& c) { c.set_metro_channel(15); c.set_bar_note(127); c.set_bar_velocity(1); c.set_beat_velocity(127); }},
        {"unknown metronome mode", [](auto& c) { c.set_METRONOME(7); }, [](auto&) {}},
        {"unknown synchro mode", [](auto& c) { c.set_SYNCHRO(5); }, [](auto&) {}},
        {"unknown local mode", [](auto& c) { c.set_local_mode(3); }, [](auto&) {}},
        {"unknown save format", [](auto& c) { c.set_save_format(9); }, [](auto&) {}},
        {"switches read as on", [](auto& c) { c.set_MIDITHRU(2); c.set_MIDIFLASH(0x80); c.set_METROBLINK(5); },
         [](auto&) {}},
        {"unused bits", [](auto& c) { c.set_local_state(0xFE); c.set_PANIC(0xFF); c.set_AUTO(0x86); },
         [](auto& c) { c.set_local_state(0x1E); c.set_PANIC(0x07); c.set_AUTO(0x06); }},
        {"filename without its zero byte",
         [](auto& c) { for (int i = 0; i < 81; ++i) c.put_u8(offset::FILENAME + i, 'A'); },
         [](auto& c) { c.set_FILENAME(std::string(80, 'A')); }},
        {"macro without its -1",
         [](auto& c) { for (int i = 0; i < 48; ++i) c.set_macro_word(4, i, 65); },
         [](auto& c) { for (int i = 0; i < 47; ++i) c.set_macro_word(4, i, 65); c.set_macro_word(4, 47, -1); }},
    };
    // The file name case writes its 81 bytes one at a time, because set_FILENAME() would keep the
    // zero byte and leave nothing to mend.
    for (const auto& k : cases) {
        ConfigBlock got = shipped_config();
        k.stored(got);
        ConfigBlock want = shipped_config();
        k.expected(want);
        EXPECT_GT(config_mend(got), 0) << k.what;
        EXPECT_EQ(got, want) << k.what;
        // A mended value must itself be legal, or each load would report a repair again.
        ConfigBlock again = got;
        EXPECT_EQ(config_mend(again), 0) << k.what << ": mending twice changes nothing";
    }
}

TEST(ConfigMend, LegalValuesAreKept) {
    // Quirk: METRONOME 2 (silent) and SYNCHRO 4 are legal although the
    // configurator never writes them; ZAP with bit 7 set is off whatever its note.
    ConfigBlock c = shipped_config();
    c.set_METRONOME(2);
    c.set_SYNCHRO(4);
    c.set_ZAP(0xFF);
    // Tempo 6, countdown 1000 and pause 200000 are the very limits that the cases above are
    // brought back to, so the ranges include their ends.
    c.set_TEMPO(6);
    c.set_play_countdown(1000);
    c.set_local_mode(2);
    c.set_save_format(2);
    c.set_BACKUP(7);       // any non-zero value means backup
    c.set_metro_bank(3);   // any non-zero value means FM
    // A negative type is kept as stored; this field has no lower limit at zero.
    c.set_BLASTERTYPE(-2);
    c.set_macro_word(0, 0, 65);
    // The longest legal macro: the end mark sits in word 47, and the loop below fills words 1 to
    // 46 so that no earlier -1 ends it.
    c.set_macro_word(0, 47, -1);  // 47 keys and the -1 in the last word
    for (int i = 1; i < 47; ++i) c.set_macro_word(0, i, 66);
    c.set_SYSEXPAUSE(200000);
    // Mending works in place, so the copy has to be taken after the last patch and before the
    // call.
    const ConfigBlock before = c;
    EXPECT_EQ(config_mend(c), 0);
    EXPECT_EQ(c, before);
}

}  // namespace
}  // namespace shared::config
