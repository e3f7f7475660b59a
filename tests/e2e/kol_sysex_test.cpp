// kol's sysex librarian from the keyboard: dumps sent whole with their pauses
// over a pseudo-terminal cable, a dump received from a scripted device, Esc
// during a long send, a CMF item, and the empty list's message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../support/jack_peer.h"
#include "../support/jack_server.h"
#include "../support/pty_pair.h"
#include "kol_run.h"
#include "shared/fm/bank_cmf.h"

#include <adplug/cmf.h>
#include <adplug/fprovide.h>
#include <adplug/opl.h>

namespace kolm_e2e {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Runs kol on scripted keys and judges its sysex list by what a run leaves behind: the message row
// of a screen dump, files in the scratch directory, and the MIDI that came out. Tests build a
// RunSpec with sysex_spec, write their dumps under syx before run, and check afterwards. Where a
// peer must act while run blocks, a second thread does it and is joined before its results are
// used; sysex_of then cuts the captured bytes into messages. row counts from 0 and gives an empty
// string past the end, so a short dump fails the text check instead of being indexed out of range.
std::string row(const Scratch& dir, const std::string& dump, int n) {
    const auto lines = lines_of(dir.read(dump + ".txt"));
    return n < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n)] : std::string();
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Makes the parent directory itself, because tests write into syx before sysex_spec has created
// it.
void write_bytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, so the caller's comparison fails on content.
Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A DX7 32-voice bulk dump as the MIDI implementation chart lays it out:
// F0 43 0n 09 20 00, 4096 bytes of voice data, a checksum, F7.
Bytes dx7_bank(int seed) {
    Bytes b = {0xF0, 0x43, 0x00, 0x09, 0x20, 0x00};
    int sum = 0;
    for (int i = 0; i < 4096; ++i) {
        // Values stay within 0 to 99, so neither F0 nor F7 can occur inside the voice data. The
        // seed shifts the sequence (seed 1 starts 1, 8, 15; seed 2 starts 2, 9, 16), which lets a
        // test notice two banks sent in the wrong order.
        const auto v = static_cast<std::uint8_t>((i * 7 + seed) % 100);
        b.push_back(v);
        sum += v;
    }
    // Brings the sum of data and checksum to a multiple of 128: a remainder of 5 gives 123. The
    // outer modulo matters for a remainder of 0, where 128 would otherwise be stored, a value with
    // the top bit set and so no data byte.
    b.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    b.push_back(0xF7);
    return b;
}

// Keys that put files into the sysex list, each typed at the insert prompt.
std::string insert_items(const std::vector<std::string>& names) {
    // For banks.syx and two.syx this types two.syx first and banks.syx second, which leaves
    // banks.syx on top. Each group ends in a space, so callers append further keys directly.
    std::string keys;
    // Each new item goes before the current one: insert from the last.
    for (auto it = names.rbegin(); it != names.rend(); ++it) keys += "\"i\" 25 \"" + *it + "\" ENTER @idle ";
    return keys;
}

RunSpec sysex_spec(const Scratch& dir, const std::string& keys) {
    RunSpec spec = kol_spec(dir, keys);
    // The path is relative, so it means the same directory as the one made below only while kol
    // runs in the scratch directory. That directory is made here even for tests that put nothing
    // in it.
    spec.env.push_back("SYSEXDIR=syx");
    fs::create_directories(dir / "syx");
    return spec;
}

void on_cable(RunSpec& spec, const std::string& path) {
    // Replaces the entry kol_spec already put in the environment; a spec without a KOLMMIDI entry
    // is left as it was.
    for (auto& e : spec.env)
        if (e.rfind("KOLMMIDI=", 0) == 0) e = "KOLMMIDI=raw:" + path;
}

// The sysex messages of a byte stream with the time their last byte came.
struct Arrived {
    // Must stay as long as at: sysex_of reads at[i] for every index of bytes without checking.
    Bytes bytes;
    std::vector<Clock::time_point> at;  // one per byte
};

// Returns each finished message with the time of its F7 and appends the time of each F0 to starts.
// The two lists share indexes only while every F0 is closed by an F7, since a message cut short
// leaves a start without an entry in the result. Bytes between messages are dropped, and starts is
// not cleared first.
std::vector<std::pair<Bytes, Clock::time_point>> sysex_of(const Arrived& a, std::vector<Clock::time_point>& starts) {
    std::vector<std::pair<Bytes, Clock::time_point>> out;
    Bytes cur;
    bool inside = false;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        const std::uint8_t b = a.bytes[i];
        // An F0 inside an open message discards what was collected and begins again. This test
        // stands before the push so that F0 becomes the first byte kept.
        if (b == 0xF0) {
            inside = true;
            cur.clear();
            starts.push_back(a.at[i]);
        }
        if (inside) cur.push_back(b);
        // Tested after the push, so the closing F7 belongs to the message.
        if (inside && b == 0xF7) {
            out.push_back({cur, a.at[i]});
            inside = false;
        }
    }
    return out;
}

TEST(KolSysex, AnEmptyListSaysNoSelectedBlock) {
    Scratch dir;
    // Tries two ways to send with nothing in the list: key 19 before S is pressed, and a after it.
    // Both must end in the same message.
    const RunResult r = run(sysex_spec(dir, "19 @idle @snap ctrl_s \"S\" \"a\" @idle @snap send_all aX y\n"));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "ctrl_s", 48), "No selected block")) << row(dir, "ctrl_s", 48);
    EXPECT_TRUE(has(row(dir, "send_all", 48), "No selected block")) << row(dir, "send_all", 48);
}

TEST(KolSysex, SendAllGoesOutWholeInOrderWithThePauseAfterEachMessage) {
    Scratch dir;
    kolm_test::PtyPair cable;
    ASSERT_TRUE(cable.ok());
    // A pseudo-terminal in its default mode works by lines and treats some values as control
    // characters. The banks run through every value from 0 to 99, so they would not arrive
    // unchanged.
    cable.make_raw();
    const Bytes bank_a = dx7_bank(1), bank_b = dx7_bank(2);
    Bytes both = bank_a;
    both.insert(both.end(), bank_b.begin(), bank_b.end());
    // Two messages in one file: the pause has to come between messages of one item as well as
    // between items.
    write_bytes(dir / "syx" / "banks.syx", both);
    // Text around two short messages is skipped.
    write_bytes(dir / "syx" / "two.syx", {'v', '1', '\n', 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, '-', 0xF0, 0x43, 0x10,
                                           0x01, 0x02, 0x03, 0xF7, '\n'});
    const std::string keys = "\"S\" " + insert_items({"banks.syx", "two.syx"}) +
                             "\"p\" \"20\" ENTER 19 @idle @snap sent aX y\n";
    RunSpec spec = sysex_spec(dir, keys);
    on_cable(spec, cable.path());

    Arrived got;
    // Only this flag is shared while both threads run. The reader alone fills got, and the test
    // looks at it after join.
    std::atomic<bool> done{false};
    // Reading has to go on during run: each bank is 4104 bytes, and a cable nobody empties can
    // fill up and hold the sender back.
    std::thread reader([&] {
        while (!done.load()) {
            pollfd p{cable.fd(), POLLIN, 0};
            // The 20 ms limit brings the loop back to done when the cable is silent; without it
            // the join could wait forever.
            if (::poll(&p, 1, 20) <= 0) continue;
            std::uint8_t buf[4096];
            const ssize_t n = ::read(cable.fd(), buf, sizeof buf);
            const auto now = Clock::now();
            // All bytes of one read share the time taken after it. A failed read returns -1 and
            // adds nothing.
            for (ssize_t i = 0; i < n; ++i) {
                got.bytes.push_back(buf[i]);
                got.at.push_back(now);
            }
        }
    });
    const RunResult r = run(spec);
    // Lets the reader collect bytes still in the cable after kol has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = true;
    reader.join();
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "sent", 48), "Sysex files sent")) << row(dir, "sent", 48);

    std::vector<Clock::time_point> starts;
    const auto messages = sysex_of(got, starts);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].first, bank_a);
    EXPECT_EQ(messages[1].first, bank_b);
    EXPECT_EQ(messages[2].first, (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(messages[3].first, (Bytes{0xF0, 0x43, 0x10, 0x01, 0x02, 0x03, 0xF7}));
    // A pause of 20 hundredths: each message begins 0.2 s after the one before ended.
    for (std::size_t i = 1; i < messages.size(); ++i) {
        // Measured from the F7 of one message to the F0 of the next, so the time a bank takes to
        // transmit does not count. The cast cuts fractions off (199.9 ms becomes 199); the lower
        // limit leaves 10 ms for such errors, the upper one room for a slow machine.
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(starts[i] - messages[i - 1].second);
        EXPECT_GE(gap.count(), 190) << "before message " << i;
        EXPECT_LT(gap.count(), 600) << "before message " << i;
    }
}

TEST(KolSysex, DumpsGoOutWholeThroughJack) {
    kolm_test::JackServer server;  // first in, last out
    std::string why;
    // Without a working JACK server the test is skipped with the reason, not failed.
    if (!server.start(why)) GTEST_SKIP() << why;
    kolm_test::JackPeer peer;
    ASSERT_TRUE(peer.open("sysex-peer"));
    Scratch dir;
    const Bytes bank_a = dx7_bank(3), bank_b = dx7_bank(4);
    Bytes both = bank_a;
    both.insert(both.end(), bank_b.begin(), bank_b.end());
    write_bytes(dir / "syx" / "banks.syx", both);
    // The peer connects while kol waits; then the list goes out.
    RunSpec spec = sysex_spec(dir, "\"S\" " + insert_items({"banks.syx"}) + "@wait 4000 19 @idle @snap sent aX y\n");
    for (auto& e : spec.env)
        if (e.rfind("KOLMMIDI=", 0) == 0) e = "KOLMMIDI=jack";
    // Points kol's JACK client at this test's own server instead of the machine's default one.
    spec.env.push_back("JACK_DEFAULT_SERVER=" + server.name());
    std::atomic<bool> connected{false};
    // kol's ports exist only while run is busy, so another thread tries every 50 ms for up to 10
    // s. The connection must be made within the script's @wait 4000, or the dump goes out before
    // the peer can hear it.
    std::thread connect([&] {
        const auto give_up = Clock::now() + std::chrono::seconds(10);
        while (!connected && Clock::now() < give_up) {
            if (peer.connect_to_kolm()) connected = true;
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const RunResult r = run(spec);
    // Joined before the first assertion that can leave the test: destroying a thread that is still
    // joinable ends the whole program.
    connect.join();
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_TRUE(connected.load()) << "kol's JACK ports never appeared";
    EXPECT_TRUE(has(row(dir, "sent", 48), "Sysex files sent")) << row(dir, "sent", 48);
    Bytes wire;
    // Events are joined in order first, so a bank spread over several of them is still compared as
    // one message.
    for (const auto& e : peer.settle()) wire.insert(wire.end(), e.bytes.begin(), e.bytes.end());
    Arrived got;
    got.bytes = wire;
    // Placeholder times, there only because sysex_of needs one per byte; this test checks no
    // timing.
    got.at.assign(wire.size(), Clock::now());
    std::vector<Clock::time_point> starts;
    const auto messages = sysex_of(got, starts);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].first, bank_a);
    EXPECT_EQ(messages[1].first, bank_b);
}

TEST(KolSysex, ADumpOfThreeMessagesWithGapsIsReceivedIntoOneFile) {
    Scratch dir;
    kolm_test::PtyPair cable;
    ASSERT_TRUE(cable.ok());
    cable.make_raw();
    // An old dump of that name is kept as its backup.
    write_bytes(dir / "syx" / "dump.syx", {0xF0, 0x01, 0xF7});
    const std::string keys = "\"S\" \"r\" 25 \"dump.syx\" ENTER @idle \"y\" @snap ready \" \"\n";
    RunSpec spec = sysex_spec(dir, keys);
    on_cable(spec, cable.path());
    spec.env.push_back("KOLMSAVE=saved.kol");
    const std::vector<Bytes> dump = {{0xF0, 0x43, 0x00, 0x01, 0x02, 0xF7},
                                     {0xF0, 0x43, 0x00, 0x03, 0xF7},
                                     {0xF0, 0x43, 0x00, 0x04, 0x05, 0x06, 0xF7}};
    std::thread device([&] {
        // The synth is told to send once kol waits for its key.
        const auto give_up = Clock::now() + std::chrono::seconds(20);
        // The screen dump doubles as the signal to the device thread. The deadline ends the loop
        // if kol never gets that far, so the join below still returns.
        while (!fs::exists(dir / "ready.txt") && Clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The script takes the dump before it presses the key that starts reception, so kol needs
        // a moment before the first byte.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        for (std::size_t i = 0; i < dump.size(); ++i) {
            // Half a second is shorter than the one second of silence that ends a reception, so
            // all three messages belong to one file.
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
            cable.send(dump[i]);
        }
    });
    const auto started = Clock::now();
    const RunResult r = run(spec);
    device.join();
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "ready", 48), "Ready to receive sysex #0. Press any key before sending."))
        << row(dir, "ready", 48);
    EXPECT_TRUE(has(row(dir, "exit", 48), "Sysex file received")) << row(dir, "exit", 48);
    Bytes all;
    for (const Bytes& m : dump) all.insert(all.end(), m.begin(), m.end());
    EXPECT_EQ(read_bytes(dir / "syx" / "dump.syx"), all);
    EXPECT_EQ(read_bytes(dir / "syx" / "dump.BAK"), (Bytes{0xF0, 0x01, 0xF7}));
    // The sum of the waits: 600 ms before the first message, two gaps of 500 ms, and the final
    // 1000 ms.
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(2600));  // one second after the last 0xF7
    const RunResult saved = run({koldump_path(), {"--json", (dir / "saved.kol").string()}, {}, dir.dir().string()});
    EXPECT_TRUE(has(saved.out, "dump.syx")) << saved.out;
}

TEST(KolSysex, NoDumpWithinFiveSecondsIsATimeOutAndTheOldFileStays) {
    Scratch dir;
    write_bytes(dir / "syx" / "old.syx", {0xF0, 0x09, 0xF7});
    const RunResult r = run(sysex_spec(dir, "\"S\" \"r\" 25 \"old.syx\" ENTER @idle \"y\" @idle \" \" @idle @snap out aX y\n"));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "out", 48), "Time out")) << row(dir, "out", 48);
    // The old file may give way only to a dump that really arrived, so here it must be unchanged
    // under its own name.
    EXPECT_EQ(read_bytes(dir / "syx" / "old.syx"), (Bytes{0xF0, 0x09, 0xF7}));
}

TEST(KolSysex, EscDuringALongSendStopsItBetweenWholeMessages) {
    Scratch dir;
    Bytes many;
    // The third byte numbers the message, 0 to 49, so the log shows which ones went out and in
    // what order.
    for (int i = 0; i < 50; ++i) many.insert(many.end(), {0xF0, 0x43, static_cast<std::uint8_t>(i), 0xF7});
    write_bytes(dir / "syx" / "many.syx", many);
    // The pause stays the shipped 0.1 s: 50 messages take 5 s.
    const RunResult r =
        run(sysex_spec(dir, "\"S\" " + insert_items({"many.syx"}) + "\"s\" @wait 800 ESC @idle @snap stopped aX y\n"));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "stopped", 48), "Stopped by user")) << row(dir, "stopped", 48);
    const auto log = read_midi_log(dir / "midi.log");
    const auto sent = lines_starting(log, "F0");
    // Esc comes after 800 ms, about eight messages at 0.1 s each. The wide limits allow for slow
    // machines yet still prove that sending had begun and was cut off.
    EXPECT_GT(sent.size(), 2u);
    EXPECT_LT(sent.size(), 40u);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        char expected[32];
        // Compares with an unbroken run from 0, so entry 10 must read F0 43 0A F7; a skipped,
        // repeated or halved message fails.
        std::snprintf(expected, sizeof expected, "F0 43 %02zX F7", i);
        EXPECT_EQ(sent[i].bytes, expected);
    }
}

// An OPL chip that keeps what libadplug's CMF player writes, and for each
// key-on the instrument registers of its channel at that moment.
struct RecordingOpl : Copl {
    // The latest value of each register, which write copies from when a key goes on.
    std::array<int, 256> regs{};
    std::vector<std::array<int, 11>> notes;  // modulator/carrier pairs as a CMF record orders them
    void write(int reg, int val) override {
        regs[static_cast<std::size_t>(reg & 0xFF)] = val;
        // B0 to B8 are the nine channels, and bit 0x20 is key-on; writes with that bit clear only
        // update regs.
        if (reg >= 0xB0 && reg <= 0xB8 && (val & 0x20)) {
            static constexpr int MODULATOR[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
            // For a write to B4, ch is 4, m is 9 and c is 12, so the note takes registers 29 and
            // 2C, 49 and 4C and so on, ending with C4.
            const int ch = reg - 0xB0, m = MODULATOR[ch], c = m + 3;
            auto r = [&](int base) { return regs[static_cast<std::size_t>(base)]; };
            notes.push_back({r(0x20 + m), r(0x20 + c), r(0x40 + m), r(0x40 + c), r(0x60 + m), r(0x60 + c), r(0x80 + m),
                             r(0x80 + c), r(0xE0 + m), r(0xE0 + c), r(0xC0 + ch)});
        }
    }
    void init() override {}
};

TEST(KolSysex, ACmfItemLoadsItsInstrumentsAndSendsNothing) {
    Scratch dir;
    // A bank of 20 instruments from the suite's own writer: its music block
    // moved up to follow the twentieth record.
    shared::fm::FmBank bank{};
    // Byte k of instrument i is i + k, so instrument 3 begins 3, 4, 5, and a record taken from a
    // neighbouring slot differs in every byte.
    for (std::size_t i = 0; i < bank.size(); ++i)
        for (std::size_t k = 0; k < bank[i].bytes.size(); ++k) bank[i].bytes[k] = static_cast<std::uint8_t>(i + k);
    Bytes cmf = shared::fm::cmf_encode(bank);
    const int music = shared::fm::CMF_HEADER_SIZE + 20 * shared::fm::CMF_RECORD_SIZE;
    // Cuts the encoded file after the twentieth record, dropping the later records and the
    // writer's own music block.
    cmf.resize(static_cast<std::size_t>(music));
    // The header holds the music block's offset low byte first: 0x0168 would be stored as 68 01.
    // It has to match the new length, or a player would start reading at the old place.
    cmf[8] = static_cast<std::uint8_t>(music & 0xFF);
    cmf[9] = static_cast<std::uint8_t>(music >> 8);
    cmf[36] = 20;  // the number of instruments
    cmf[37] = 0;
    // The music block plays each instrument once on channel 0.
    for (std::uint8_t i = 0; i < 20; ++i) {
        const auto key = static_cast<std::uint8_t>(0x30 + i);
        cmf.insert(cmf.end(), {0x00, 0xC0, i, 0x00, 0x90, key, 0x7F, 0x30, 0x80, key, 0x00, 0x30});
    }
    cmf.insert(cmf.end(), {0xFF, 0x2F, 0x00});
    write_bytes(dir / "syx" / "twenty.cmf", cmf);

    // libadplug reads the same twenty instruments from the file.
    RecordingOpl opl;
    CcmfPlayer player(&opl);
    ASSERT_TRUE(player.load((dir / "syx" / "twenty.cmf").string(), CProvider_Filesystem()));
    // The work is done in the condition, which stops at the twentieth note, at the end of the song
    // or after 10000 steps, so a bad file cannot hang the test. The count is tested before update,
    // so nothing plays past the twentieth note.
    for (int step = 0; step < 10000 && opl.notes.size() < 20 && player.update(); ++step) {
    }
    // Must hold before the loops index notes.
    ASSERT_EQ(opl.notes.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i)
        for (std::size_t k = 0; k < 11; ++k)
            EXPECT_EQ(opl.notes[i][k], bank[i].bytes[k]) << "instrument " << i << " byte " << k;
    const RunResult r =
        run(sysex_spec(dir, "\"S\" " + insert_items({"twenty.cmf"}) + "\"s\" @idle @snap loaded aX y\n"));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "loaded", 48), "20 FM instruments loaded.")) << row(dir, "loaded", 48);
    // The instruments are meant for the FM side, so no sysex may show up in the MIDI log.
    EXPECT_TRUE(lines_starting(read_midi_log(dir / "midi.log"), "F0").empty());
}

TEST(KolSysex, AutosysexSendsTheListAtStartUp) {
    Scratch dir;
    write_bytes(dir / "syx" / "init.syx", {0xF0, 0x41, 0x10, 0xF7});
    // The list is saved with a song, which -y sends once loaded.
    RunSpec save = sysex_spec(dir, "\"S\" " + insert_items({"init.syx"}) + "\"F\" \"s\" \"k\" 25 \"list\" ENTER @idle aX y\n");
    // This run only produces the song that the second one loads, so a failure here stops the test.
    ASSERT_EQ(run(save).status, 0);
    // Removes what the first run logged, so the single F0 line counted below can only come from
    // the second.
    fs::remove(dir / "midi.log");
    // No key here asks for a send; the message must come from start-up alone.
    RunSpec spec = sysex_spec(dir, "@wait 300 @idle @snap started aX y\n");
    spec.args = {"-y", "list"};
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "started", 48), "Sysex files sent")) << row(dir, "started", 48);
    const auto sent = lines_starting(read_midi_log(dir / "midi.log"), "F0");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, "F0 41 10 F7");
}

}  // namespace
}  // namespace kolm_e2e
