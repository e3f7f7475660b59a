// kolpe end to end on the shipped descriptions: the screen as dumped, the
// bytes it sends (through the log device and a pseudo-terminal standing for
// the cable), a scripted instrument answering its requests, patch files
// written and read back.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/child_process.h"
#include "support/golden_file.h"
#include "support/jack_peer.h"
#include "support/jack_server.h"
#include "support/pty_pair.h"
#include "support/temp_dir.h"
#include "support/tmux_server.h"

namespace {

namespace fs = std::filesystem;
using kolm_test::TempDir;
using Bytes = std::vector<std::uint8_t>;

const std::string SHIPPED = std::string(KOLM_DATA_DIR) + "/kolpe/";
const std::string SCREENS = std::string(KOLM_TEST_DATA) + "/patchedit/screens/";

std::string slurp(const std::string& p) { return kolm_test::read_golden(p); }

// Each Session owns one temporary directory that serves as the child's working directory, HOME,
// key script, screen dumps and MIDI log, so sessions share no files. Leaving midi empty selects
// the log device, which sent() reads; a test that sets it to another device has to look for the
// bytes elsewhere.
struct Session {
    TempDir dir;
    std::string midi;  // KOLMMIDI
    // Runs the real program to its end in the temporary directory, driven by the key script
    // instead of a terminal. The shipped description is copied in first, so whatever the program
    // writes beside it lands in the copy's directory.
    kolm_test::ChildResult run(const std::string& desc, const std::string& keys,
                               std::vector<std::string> args = {}) {
        fs::copy_file(SHIPPED + desc, dir.file(desc), fs::copy_options::overwrite_existing);
        dir.write("keys.txt", keys);
        fs::create_directories(dir.file("screens"));
        kolm_test::ChildSpec spec;
        spec.program = std::string(KOLM_BIN_DIR) + "/kolpe";
        // The description goes last, after any options the caller passed, as the usage line orders
        // them.
        args.push_back(desc);
        spec.args = args;
        spec.cwd = dir.str();
        // KOLMSCREEN is the directory where each "@snap name" in the keys leaves name.txt, which
        // screen(name) then reads.
        spec.env = {"KOLMTERM=none", "KOLMKEYS=" + dir.file("keys.txt"), "KOLMSCREEN=" + dir.file("screens"),
                    "KOLMMIDI=" + (midi.empty() ? "log:" + dir.file("midi.log") : midi), "HOME=" + dir.str()};
        spec.timeout_ms = 20000;
        return kolm_test::run_child(spec);
    }
    std::string screen(const std::string& name) { return slurp(dir.file("screens/" + name + ".txt")); }
    // The log's lines without their time stamps.
    std::vector<std::string> sent() {
        // A log line starts with two fields, each ended by a space, the first being the time in
        // microseconds. Cutting after the second space leaves the hex bytes, so "1500 x 90 3C"
        // would give "90 3C". With fewer than two spaces the search position wraps to 0 and the
        // whole line is kept.
        std::vector<std::string> out;
        std::istringstream in(slurp(dir.file("midi.log")));
        for (std::string line; std::getline(in, line);) {
            std::size_t sp = line.find(' ');
            sp = line.find(' ', sp + 1);
            out.push_back(line.substr(sp + 1));
        }
        return out;
    }
};

// In the key script a leading "a" is Alt, so aN enters the Mix box, and F6 raises the current
// field by one. The level starts at 100 (64h), hence the two edits send 65h and then 66h. @midi
// feeds bytes in as if they had arrived from the cable.
TEST(KolpeSession, ScreensOfTheGsPartEditor) {
    Session s;
    kolm_test::ChildResult r = s.run("gs_part.txt",
                                     "@snap page\n"
                                     "aN\nF6\nF6\n@snap edited\n"
                                     "F10\n@snap out\nESC\n"
                                     "@midi 90 3C 40 F0 41 10 F7\nF11\n@snap in\nESC\n"
                                     "F9\n@snap globals\nESC\n"
                                     "F1\n@snap help\nESC\n"
                                     "aX\naX\n");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* name : {"page", "edited", "out", "in", "globals", "help"})
        kolm_test::expect_golden_lines(SCREENS + "gs_" + name + ".txt", s.screen(name), name);
    // Two edits of the part level, each a DT1 with its checksum; then the note
    // that came in went thru on channel 1 (the sysex did not).
    const std::vector<std::string> sent = s.sent();
    // The count has to be asserted, not just expected, because the lines below index into the
    // vector.
    ASSERT_EQ(sent.size(), 4u) << r.out;
    // Checksum by hand: 40+11+19+65 is CFh, its low seven bits are 4Fh, and 80h-4Fh is 31h. With
    // the level at 66h the sum grows by one and the checksum drops to 30h.
    EXPECT_EQ(sent[0], "F0 41 10 42 12 40 11 19 65 31 F7");
    EXPECT_EQ(sent[1], "F0 41 10 42 12 40 11 19 66 30 F7");
    EXPECT_EQ(sent[2], "90 3C");
    EXPECT_EQ(sent[3], "90 40");  // the data byte alone; the log names its running status
}

// The fourth line's NUM stops after its range, which is too few parameters. The argument is "bad"
// while the message names bad.txt, so this also covers the extension being added. Both messages
// are sought as one string, which fixes their order and that nothing comes between them.
TEST(KolpeSession, BadDescriptionsSayWhyAtStartUp) {
    TempDir dir;
    dir.write("bad.txt", "EDITOR \"x\"\nPAGE &p \"P\" \"\"\nBOX &b &p \"B\" 0 0 5 5 \"\"\nNUM &n &b \"N\" 0 7F\n");
    kolm_test::ChildSpec spec;
    spec.program = std::string(KOLM_BIN_DIR) + "/kolpe";
    spec.args = {"bad"};
    spec.cwd = dir.str();
    spec.env = {"KOLMTERM=none"};
    kolm_test::ChildResult r = kolm_test::run_child(spec);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error in bad.txt line 4: bad number of parameters on the line\n"
                         "Unable to load original file!\n"),
              std::string::npos)
        << r.out;
}

// A new directory for each description means no compiled file from an earlier pass can be picked
// up. The debug file must contain a calculation that came out as 1, besides the exit status being
// 0.
TEST(KolpeSession, ShippedDescriptionsCompileCleanly) {
    for (const char* desc : {"gs_part.txt", "dx7_voice.txt", "minilogue_program.txt"}) {
        TempDir dir;
        fs::copy_file(SHIPPED + desc, dir.file(desc));
        kolm_test::ChildSpec spec;
        spec.program = std::string(KOLM_BIN_DIR) + "/kolpe";
        spec.args = {"-t", dir.file("debug.txt"), dir.file(desc)};
        kolm_test::ChildResult r = kolm_test::run_child(spec);
        EXPECT_EQ(r.status, 0) << desc << "\n" << r.out;
        EXPECT_NE(slurp(dir.file("debug.txt")).find("Calcul result=1\n"), std::string::npos) << desc;
    }
}

// A scripted instrument on the far end of the cable: it answers each request
// it recognises and keeps every other message it receives.
class Instrument {
public:
    // Holds a reference to the pair, so the PtyPair must outlive the Instrument; the tests declare
    // it first, which destroys it last.
    explicit Instrument(kolm_test::PtyPair& pty) : pty_(pty) {}
    // Joining here, before the members go, keeps the thread from using a destroyed mutex or list,
    // also when a failed ASSERT leaves the test early.
    ~Instrument() { stop(); }
    // Call this before start(): the reader thread walks answers_ without taking the mutex.
    void answer(Bytes request_prefix, Bytes reply) { answers_.push_back({std::move(request_prefix), std::move(reply)}); }
    // The reader collects bytes in msg and cuts them into messages at F0 and F7. A finished sysex
    // is compared with the known requests, answered if it matches, and filed under requests_ or
    // received_.
    void start() {
        thread_ = std::thread([this] {
            Bytes msg;
            while (!stop_) {
                for (std::uint8_t b : pty_.read_bytes(1, 50)) {
                    msg.push_back(b);
                    // Data bytes stay in msg until a framing byte arrives. The next test does the
                    // same for channel status bytes such as 90, so just F0 and F7 get past both.
                    if (b != 0xF7 && b < 0x80) continue;
                    if (b != 0xF7 && b != 0xF0) continue;
                    if (b == 0xF0) {
                        // The F0 just pushed belongs to the next message, so it is left out of the
                        // one filed: 90 3C 40 F0 files 90 3C 40. Channel bytes are therefore
                        // recorded when a later sysex starts; with none following they stay in msg
                        // and do not show up in received().
                        if (msg.size() > 1) {  // channel bytes before the sysex
                            std::lock_guard<std::mutex> lock(mutex_);
                            received_.emplace_back(msg.begin(), msg.end() - 1);
                        }
                        msg = {0xF0};
                        continue;
                    }
                    bool answered = false;
                    // The loop does not stop at the first match, so overlapping prefixes would
                    // each send their reply. The size test comes first because std::equal would
                    // otherwise read past the end of a message shorter than the prefix.
                    for (auto& [prefix, reply] : answers_)
                        if (msg.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), msg.begin())) {
                            pty_.send(reply);
                            answered = true;
                        }
                    // Taken after the replies are sent, so the lock is not held during the pty
                    // write. It guards the two result lists, which the test thread may copy at the
                    // same time.
                    std::lock_guard<std::mutex> lock(mutex_);
                    (answered ? requests_ : received_).push_back(msg);
                    msg.clear();
                }
            }
        });
    }
    // May be called more than once, as the tests call it and the destructor does again; joinable()
    // makes the second call harmless. The flag is not reset, so an Instrument cannot be started
    // again. After it returns the lists no longer change.
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Returns a copy made under the lock, so the caller can walk it while the reader thread still
    // runs.
    std::vector<Bytes> received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    std::vector<Bytes> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    kolm_test::PtyPair& pty_;
    std::vector<std::pair<Bytes, Bytes>> answers_;
    std::thread thread_;
    // Written by the test thread and polled by the reader, hence atomic. The mutex below covers
    // received_ and requests_, not this flag or answers_.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Bytes> received_, requests_;
};

// Sums the half-open range [from, to) and returns the seven-bit value that brings the total to a
// multiple of 128. The outer mask matters when the sum already is such a multiple: 128-0 would
// give 80h, which is not a data byte, and becomes 0. The DX7 dump uses the same rule.
std::uint8_t roland_sum(const Bytes& b, std::size_t from, std::size_t to) {
    unsigned s = 0;
    for (std::size_t i = from; i < to; ++i) s += b[i];
    return static_cast<std::uint8_t>((128 - (s & 0x7F)) & 0x7F);
}

TEST(KolpeSession, GsPartRequestAnsweredByTheModule) {
    kolm_test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Instrument synth(pty);
    // RQ1 of 40 11 19, 10 bytes -> DT1 with level 50h .. reverb 22h.
    Bytes dt1 = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x50, 0x40, 0x40, 0x20, 0x00, 0x7F, 0x01, 0x02, 0x11, 0x22};
    // The sum starts at index 5, the first address byte, and runs to the last data byte. It has to
    // be computed before the F7 is added, or that byte would be counted too.
    dt1.push_back(roland_sum(dt1, 5, dt1.size()));
    dt1.push_back(0xF7);
    Bytes reply = dt1;
    reply.insert(reply.end(), {0x93, 0x3C, 0x40});  // and a note played on channel 4
    // The prefix ends with the address, so a request is answered whatever size and checksum
    // follow; those are checked separately against requests() below.
    synth.answer({0xF0, 0x41, 0x10, 0x42, 0x11, 0x40, 0x11, 0x19}, reply);
    Bytes tone = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x30, 0x41, 0x42, 0x20, 0x43, 0x44, 0x45, 0x46, 0x47};
    tone.push_back(roland_sum(tone, 5, tone.size()));
    tone.push_back(0xF7);
    synth.answer({0xF0, 0x41, 0x10, 0x42, 0x11, 0x40, 0x11, 0x30}, tone);
    // Started before the program runs, so the first request already finds a reader on the other
    // end.
    synth.start();
    Session s;
    s.midi = "raw:" + pty.path();
    // Both transfers are requested from the Transfer box, then the level goes up by one in the Mix
    // box, and F4 on the save field writes the file named by -s. The DT1 for the level is the one
    // message the instrument has no answer for.
    kolm_test::ChildResult r = s.run("gs_part.txt",
                                     "aP\nENTER\n@snap received\n"
                                     "DOWN\nENTER\n@snap tone\n"
                                     "aN\naN\nF6\n"
                                     "aP\naP\nDOWN\nF4\n@snap saved\n"
                                     "aX\naX\n",
                                     {"-s" + s.dir.file("part.syx")});
    // Stopping first makes the lists final before they are examined.
    synth.stop();
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(synth.requests().size(), 2u);
    // The size is 0Ah for ten bytes, and the checksum follows from 40+11+19+0A = 74h, 80h-74h =
    // 0Ch.
    EXPECT_EQ(synth.requests()[0],
              (Bytes{0xF0, 0x41, 0x10, 0x42, 0x11, 0x40, 0x11, 0x19, 0x00, 0x00, 0x0A, 0x0C, 0xF7}));
    const std::string screen = s.screen("received");
    // The screen shows decimal values of the bytes in the reply: 50h is 80, 20h is 32 and 22h is
    // 34.
    EXPECT_NE(screen.find("Part level    80"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Pan           32"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Reverb send   34"), std::string::npos) << screen;
    EXPECT_NE(screen.find("message received..."), std::string::npos) << screen;
    EXPECT_NE(s.screen("tone").find("TVF cutoff    32"), std::string::npos) << s.screen("tone");
    // The note came back thru on channel 1; the level raised by one went out
    // as a DT1 with its checksum.
    const std::vector<Bytes> got = synth.received();
    // The note sent as 93 3C 40 is filed as a message of its own because the DT1 for the level
    // follows it and its F0 closes the channel bytes. Without that edit the note would not appear
    // here.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (Bytes{0x90, 0x3C, 0x40}));
    Bytes want = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x51};
    want.push_back(roland_sum(want, 5, want.size()));
    want.push_back(0xF7);
    EXPECT_EQ(got[1], want);
    // The patch file holds the mix settings as one DT1, as received (and edited).
    const std::string file = slurp(s.dir.file("part.syx"));
    Bytes saved(file.begin(), file.end());
    // Compared with the reply, the level is 51h instead of 50h and the bytes 01 02 come back as 00
    // 00. The checksum is therefore worked out anew, and the note that trailed the reply is not
    // part of the file.
    Bytes expect = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x51, 0x40, 0x40, 0x20, 0x00, 0x7F, 0x00, 0x00, 0x11, 0x22};
    expect.push_back(roland_sum(expect, 5, expect.size()));
    expect.push_back(0xF7);
    EXPECT_EQ(saved, expect);
}

TEST(KolpeSession, Dx7VoiceRequestedEditedSavedAndLoadedBack) {
    kolm_test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Instrument synth(pty);
    // The voice edit buffer: 155 bytes, operator 6 first; operator 1's EG rate 1
    // (byte 105) is 42, the algorithm (byte 134) 21, the name "BRASS   1 ".
    Bytes voice(155, 0);
    voice[105] = 42;
    voice[134] = 21;
    const std::string name = "BRASS   1 ";
    for (int i = 0; i < 10; ++i) voice[145 + i] = static_cast<std::uint8_t>(name[i]);
    // The last two header bytes are the length in seven-bit halves: 01 1B is 1*128+27 = 155.
    Bytes dump = {0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B};
    dump.insert(dump.end(), voice.begin(), voice.end());
    // Here the sum starts at 6, right after the header, and covers the 155 voice bytes alone.
    dump.push_back(roland_sum(dump, 6, dump.size()));
    dump.push_back(0xF7);
    // This prefix includes the closing F7, so it matches that exact five-byte request and nothing
    // longer.
    synth.answer({0xF0, 0x43, 0x20, 0x00, 0xF7}, dump);
    synth.start();
    Session s;
    s.midi = "raw:" + pty.path();
    // Voice page, transfer box: Get voice; operator 1's rate 1 one down; the
    // save field below Get voice.
    kolm_test::ChildResult r = s.run("dx7_voice.txt",
                                     "PGUP\naP\nDOWN\nDOWN\nENTER\n@snap got\n"
                                     "PGDOWN\nF5\n@snap edited\n"
                                     "PGUP\nDOWN\nF4\n"
                                     "aX\naX\n",
                                     {"-s" + s.dir.file("voice.syx")});
    synth.stop();
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(synth.requests().size(), 1u);
    EXPECT_NE(s.screen("got").find("BRASS   1"), std::string::npos) << s.screen("got");
    EXPECT_NE(s.screen("edited").find("EG rate 1     41"), std::string::npos) << s.screen("edited");
    // The edit went out as a parameter change: parameter 105 = 41.
    const std::vector<Bytes> got = synth.received();
    // Just the last message is compared, so others may come before it; the check for an empty list
    // is needed because back() on one is undefined.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), (Bytes{0xF0, 0x43, 0x10, 0x00, 105, 41, 0xF7}));
    // The file is a whole voice dump with a good checksum.
    const std::string file = slurp(s.dir.file("voice.syx"));
    // 6 header bytes, 155 of voice, the checksum and F7 make 163, which puts the checksum at index
    // 161. The size is asserted before those indexes are used.
    ASSERT_EQ(file.size(), 163u);
    Bytes saved(file.begin(), file.end());
    EXPECT_EQ(saved[6 + 105], 41);
    EXPECT_EQ(saved[6 + 134], 21);
    EXPECT_EQ(saved[161], roland_sum(saved, 6, 161));
    // Loaded back at start-up through @load.
    Session again;
    // A second session has its own directory, so the voice file is all that carries over and the
    // 41 on screen must come from it.
    fs::copy_file(s.dir.file("voice.syx"), again.dir.file("voice.syx"));
    kolm_test::ChildResult r2 = again.run("dx7_voice.txt", "@snap loaded\naX\naX\n", {"-l" + again.dir.file("voice.syx")});
    ASSERT_EQ(r2.status, 0) << r2.out;
    EXPECT_NE(again.screen("loaded").find("EG rate 1     41"), std::string::npos) << again.screen("loaded");
}

TEST(KolpeSession, SettingsFilesCompiledSavesAndAnotherEditor) {
    Session s;
    // run() copies only the description it is given; the second editor, loaded later by name, has
    // to be put there by hand.
    fs::copy_file(SHIPPED + "dx7_voice.txt", s.dir.file("dx7_voice.txt"));
    // Level up, written to a settings file; back to the default; read again.
    kolm_test::ChildResult r = s.run("gs_part.txt",
                                     "aN\nF6\nF2\n\"levels.kps\"\nENTER\n@snap written\n"
                                     "aD\nF3\nENTER\n@snap read\n"
                                     "aS\n@snap compiled\n"
                                     "aL\n^Y\n\"dx7_voice\"\nENTER\n@snap other\n"
                                     "aX\naX\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(s.screen("written").find("variables saved"), std::string::npos) << s.screen("written");
    EXPECT_NE(s.screen("read").find("variables loaded"), std::string::npos);
    // The level was put back to its default in between, so 101 on this screen can only come from
    // the settings file.
    EXPECT_NE(s.screen("read").find("Part level   101"), std::string::npos) << s.screen("read");
    EXPECT_NE(s.screen("compiled").find("compilo saved..."), std::string::npos);
    EXPECT_NE(s.screen("other").find("editor loaded..."), std::string::npos) << s.screen("other");
    EXPECT_NE(s.screen("other").find("Yamaha DX7 voice"), std::string::npos);
    // The saved compiled file starts the next run with the value it held.
    kolm_test::ChildSpec spec;
    spec.program = std::string(KOLM_BIN_DIR) + "/kolpe";
    spec.args = {"-t", s.dir.file("debug.txt"), s.dir.file("gs_part")};
    kolm_test::ChildResult t = kolm_test::run_child(spec);
    // gs_part.txt is still in the directory, so this line shows that the compiled file was
    // preferred to it. The debug file prints the value in hex: 65 is the edited 101, where the
    // default would be 64.
    EXPECT_NE(t.out.find("using compiled file..."), std::string::npos) << t.out;
    EXPECT_NE(slurp(s.dir.file("debug.txt")).find("NUM level[Part level   ] =65 "), std::string::npos);
}

// A message with a pause inside: F0 7D 01 <n> then 4 ticks, then 02 03 F7.
const char* const PAUSED =
    "EDITOR \"pause\"\nPAGE &p \"P\" \"\"\nBOX &b &p \"B\" 0 0 20d 5 \"\"\n"
    "NUM &n &b \"N \" 0 7F 1 1 \"\"\nOUT &m F0 7D 01 #n P(4) 02 03 F7\n";

// Takes the first field of a log line. std::stoll throws if the line does not begin with a number,
// which fails the test.
std::int64_t micros_of(const std::string& line) { return std::stoll(line.substr(0, line.find(' '))); }

TEST(KolpeSession, APauseSplitsTheStreamInTime) {
    Session s;
    // The description is written here and not shipped, so the child is set up by hand instead of
    // through Session::run, which copies from the shipped directory.
    s.dir.write("paused.txt", PAUSED);
    kolm_test::ChildSpec spec;
    spec.program = std::string(KOLM_BIN_DIR) + "/kolpe";
    spec.args = {"paused"};
    spec.cwd = s.dir.str();
    s.dir.write("keys.txt", "F6\naX\naX\n");
    spec.env = {"KOLMTERM=none", "KOLMKEYS=" + s.dir.file("keys.txt"), "KOLMMIDI=log:" + s.dir.file("midi.log")};
    kolm_test::ChildResult r = kolm_test::run_child(spec);
    ASSERT_EQ(r.status, 0) << r.out;
    std::istringstream in(slurp(s.dir.file("midi.log")));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // One F6 raises n from 1 to 2 and sends one message, yet the log must hold two lines, cut
    // where the pause stands.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("F0 7D 01 02"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("02 03 F7"), std::string::npos) << lines[1];
    // Four ticks of 18.2 Hz: about 220 ms.
    EXPECT_GE(micros_of(lines[1]) - micros_of(lines[0]), 210000);
}

TEST(KolpeSession, JackCarriesTheStreamWholeAndInOrder) {
    kolm_test::JackServer server;
    std::string why;
    if (!server.start(why)) GTEST_SKIP() << why;
    Session s;
    s.dir.write("paused.txt", PAUSED);
    // The first wait leaves time for the ports to be connected before anything is sent, the last
    // one for the delayed tail to go out before the program quits. No wait stands between the two
    // F6, so the second message may be queued while the first is in its pause.
    s.dir.write("keys.txt", "@wait 1500\nF6\nF6\n@wait 1500\naX\naX\n");
    kolm_test::ChildSpec spec;
    spec.program = std::string(KOLM_BIN_DIR) + "/kolpe";
    spec.args = {"paused"};
    spec.cwd = s.dir.str();
    // JACK_DEFAULT_SERVER must be set by this point, since its value is appended to a std::string
    // and a null pointer there is undefined.
    spec.env = {"KOLMTERM=none", "KOLMKEYS=" + s.dir.file("keys.txt"), "KOLMMIDI=jack",
                std::string("JACK_DEFAULT_SERVER=") + std::getenv("JACK_DEFAULT_SERVER")};
    kolm_test::JackPeer peer;
    ASSERT_TRUE(peer.open("kolpe-test-peer"));
    std::atomic<bool> connected{false};
    // run_child blocks until the program has ended, so the connection has to be made from another
    // thread while it runs. It tries up to 100 times, 20 ms apart, as the program's ports do not
    // exist at first.
    std::thread connect([&] {
        for (int i = 0; i < 100 && !connected; ++i) {
            if (peer.connect_to_kolm()) connected = true;
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    kolm_test::ChildResult r = kolm_test::run_child(spec);
    // Joined ahead of the assertions: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable would terminate the whole process.
    connect.join();
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(connected.load());
    Bytes all;
    // The chunks are joined before comparing, so how the stream is divided does not matter, just
    // its bytes and their order. Two messages of 7 bytes make 14, with n going to 2 and then 3.
    for (const auto& m : peer.wait_for_bytes(14)) all.insert(all.end(), m.begin(), m.end());
    EXPECT_EQ(all, (Bytes{0xF0, 0x7D, 0x01, 0x02, 0x02, 0x03, 0xF7, 0xF0, 0x7D, 0x01, 0x03, 0x02, 0x03, 0xF7}));
}

// In a real terminal: the editor draws, function keys and Alt (as Esc then
// the letter) arrive, the exit gives the terminal back.
TEST(KolpeTerminal, EditsAndQuitsInTmux) {
    if (!kolm_test::TmuxServer::available()) GTEST_SKIP() << "no tmux";
    TempDir dir;
    fs::copy_file(SHIPPED + "gs_part.txt", dir.file("gs_part.txt"));
    kolm_test::TmuxServer tmux("kolpe");
    // The tests run headless (KOLMTERM=none); this one needs the terminal.
    const std::string cmd = "cd " + kolm_test::shell_quote(dir.str()) +
                            " && unset KOLMTERM KOLMKEYS KOLMSCREEN; KOLMESC=300 KOLMMIDI=log:" +
                            kolm_test::shell_quote(dir.file("midi.log")) + " " +
                            kolm_test::shell_quote(std::string(KOLM_BIN_DIR) + "/kolpe") +
                            " gs_part.txt; echo kolpe-ended $?; sleep 30";
    // The trailing sleep keeps the pane open after the program ends, so the echoed exit status can
    // still be captured.
    ASSERT_TRUE(tmux.new_session("pe", 80, 50, cmd));
    // Keys wait until the title is drawn, so that they reach a running editor and not the shell.
    ASSERT_TRUE(kolm_test::wait_until([&] { return tmux.capture("pe").find("Roland GS part") != std::string::npos; },
                                      10000));
    tmux.send_keys("pe", "Escape n");  // Alt+N: the Mix box
    tmux.send_keys("pe", "F6");
    // The screen is polled because it is redrawn some time after the key is sent; 101 is the
    // default 100 plus one F6.
    EXPECT_TRUE(kolm_test::wait_until([&] { return tmux.capture("pe").find("Part level   101") != std::string::npos; },
                                      5000))
        << tmux.capture("pe");
    tmux.send_keys("pe", "Escape x");
    tmux.send_keys("pe", "Escape x");
    EXPECT_TRUE(kolm_test::wait_until([&] { return tmux.capture("pe").find("kolpe-ended 0") != std::string::npos; },
                                      5000))
        << tmux.capture("pe");
    EXPECT_NE(slurp(dir.file("midi.log")).find("F0 41 10 42 12 40 11 19 65 31 F7"), std::string::npos);
}

}  // namespace
