// Messages into bytes (checksums, encodings, widths, pauses), captures and
// their decoding, patch files and settings files.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/compile_text.h"
#include "patchedit/transfer/capture.h"
#include "patchedit/transfer/patch_io.h"

namespace {

using namespace patchedit::lang;
using namespace patchedit::transfer;
using kolm_test::Compiled;
using kolm_test::TempDir;
using Bytes = std::vector<std::uint8_t>;

// A clock that moves only when slept on, so waits take no real time.
class FakeClock : public TickClock {
public:
    std::int64_t now() const override { return ticks; }
    void sleep_ms(int ms) override {
        slept_ms += ms;
        ticks += 1;
        if (on_sleep) on_sleep();
    }
    std::int64_t ticks = 0;
    long slept_ms = 0;
    std::function<void()> on_sleep;
};

const char* const HEAD =
    "EDITOR \"t\"\nPAGE &p \"P\" \"\"\nBOX &b &p \"B\" 0 0 20d 10d \"\"\n"
    "NUM &v &b \"V\" 0 FF 12 1 \"\"\n"
    "BUFFER &buf 8 \"\"\n";

class Transfer : public ::testing::Test {
protected:
    void build(const std::string& lines) {
        kolm_test::compile_text(c, std::string(HEAD) + lines, dir);
        ASSERT_EQ(c.status, 1) << c.log.out;
        calc = std::make_unique<Calculator>(c.d);
        sink.set_midi([this](const std::uint8_t* b, std::size_t n) { writes.emplace_back(b, b + n); });
        io = std::make_unique<PatchIo>(*calc, sink, ring, clock);
    }
    Bytes send(const char* name) {
        writes.clear();
        last_status = io->send_message(c.d.find_element(name));
        Bytes all;
        for (const Bytes& w : writes) all.insert(all.end(), w.begin(), w.end());
        return all;
    }
    Element& el(const char* name) { return c.d.elements[c.d.find_element(name)]; }

    TempDir dir;
    Compiled c;
    std::unique_ptr<Calculator> calc;
    ByteSink sink;
    ReceiveRing ring;
    FakeClock clock;
    std::unique_ptr<PatchIo> io;
    std::vector<Bytes> writes;
    int last_status = 0;
};

TEST_F(Transfer, MessagesIntoBytes) {
    build("OUT &dt1 F0 41 10 {c 40 00 7F 00 }c F7\n"
          "OUT &zero F0 {c 40 40 }c F7\n"
          "OUT &k {k 81 02 83 }k\n"
          "OUT &k7 {k 80 80 80 80 80 80 80 }k\n"
          "OUT &r {r 81 02 83 04 85 06 87 }r\n"
          "OUT &e {e 81 }e\n"
          "OUT &w i(1234h) I(1234h) i(\"AB\")\n"
          "OUT &str \"Hi\" &buf z(5)\n"
          "OUT &nest F0 &dt1 F7\n"
          "OUT &bad {c 1 {c 2\n"
          "OUT &open {k 81 02\n");
    EXPECT_EQ(send("dt1"), (Bytes{0xF0, 0x41, 0x10, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));
    EXPECT_EQ(send("zero"), (Bytes{0xF0, 0x40, 0x40, 0x00, 0xF7}));
    EXPECT_EQ(send("k"), (Bytes{0x05, 0x01, 0x02, 0x03}));
    EXPECT_EQ(send("k7"), (Bytes{0x7F, 0, 0, 0, 0, 0, 0, 0}));  // a complete group: nothing more at the close
    EXPECT_EQ(send("e"), (Bytes{0x01, 0x01}));
    EXPECT_EQ(send("w"), (Bytes{0x34, 0x24, 0x34, 0x12, 'A', 0, 'B', 0}));
    EXPECT_EQ(send("str"), (Bytes{'H', 'i', 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(send("nest").size(), 11u);
    EXPECT_EQ(send("bad"), (Bytes{0x01}));
    EXPECT_EQ(last_status, -7);
    EXPECT_EQ(send("open"), Bytes{});  // an encoding left open drops what it holds
    // r packs 7 bytes into 8, and its decoder gives them back.
    const Bytes packed = send("r");
    ASSERT_EQ(packed.size(), 8u);
    for (std::uint8_t b : packed) EXPECT_LT(b, 0x80);
    std::vector<Value> words(7);
    decode_capture(packed, 8, 'r', words);
    EXPECT_EQ(words, (std::vector<Value>{0x81, 0x02, 0x83, 0x04, 0x85, 0x06, 0x87}));
    EXPECT_EQ(sink.out_buffer().size() > 0, true);
}

TEST_F(Transfer, PausesWaitOnlyForMidi) {
    build("OUT &pause F0 P(5) F7\nOUT &neg F0 P(-3) F7\n");
    send("pause");
    EXPECT_EQ(writes.size(), 2u);  // the pause splits the write
    EXPECT_GE(clock.ticks, 5);
    const auto before = clock.ticks;
    send("neg");
    EXPECT_EQ(clock.ticks, before);
    sink.midi_on = false;
    send("pause");
    EXPECT_EQ(clock.ticks, before);
}

TEST(Capture, WindowsOfConsecutiveMessages) {
    auto c = Capture::prepare(1, 2, 5, 8, 1000);
    ASSERT_TRUE(c);
    Bytes stream = {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7, 0xF0, 11, 12, 13, 14, 0xF8, 15, 16, 17, 18, 19};
    int done_at = -1;
    for (std::size_t i = 0; i < stream.size(); ++i)
        if (c->step(stream[i])) {
            done_at = static_cast<int>(i);
            break;
        }
    EXPECT_EQ(c->area(), (Bytes{5, 6, 7, 8, 15, 16, 17, 18}));  // the clock byte skipped
    EXPECT_EQ(done_at, 21);  // the 10th byte of the second answer
    EXPECT_FALSE(Capture::prepare(1, 2, 9, 5, 1000));
    EXPECT_FALSE(Capture::prepare(1, 30000, 0, 30000, 1u << 20));  // computed in 64 bits, refused
}

TEST_F(Transfer, LoadAndSavePatchFiles) {
    build("OUT &m F0 7D {c 1 2 3 4 }c F7\n"
          "LOAD &one &b \"L\" 40d \"x\" &buf 1 1 2 5 'n' \"\"\n"
          "LOAD &two &b \"L\" 40d \"x\" &buf 1 2 2 5 'n' \"\"\n"
          "SAVE &sv &b \"S\" 40d \"x\" &m \"\"\n");
    const std::string file = dir.file("patch.syx");
    el("sv").text = file;
    el("sv").text.resize(40, ' ');
    std::string error;
    ASSERT_EQ(io->save_file(c.d.find_element("sv"), error), 1) << error;
    for (const char* l : {"one", "two"}) {
        el(l).text = file;
        el(l).text.resize(40, ' ');
    }
    EXPECT_EQ(io->load_file(c.d.find_element("one")), TRANSFER_DONE);
    EXPECT_EQ(el("buf").words, (std::vector<Value>{1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(io->load_file(c.d.find_element("two")), TRANSFER_SHORT);
    el("one").text = dir.file("absent") + std::string(10, ' ');
    EXPECT_EQ(io->load_file(c.d.find_element("one")), TRANSFER_TIMEOUT);
    // A save that cannot be written says so and leaves no file.
    el("sv").text = dir.file("no/such/dir/x.syx");
    el("sv").text.resize(40, ' ');
    EXPECT_EQ(io->save_file(c.d.find_element("sv"), error), 0);
    EXPECT_FALSE(error.empty());
}

TEST_F(Transfer, RequestsCaptureTheAnswerOrTimeOut) {
    build("REQ &rq F0 7D 11 F7\n"
          "RECEIVE &r &b \"R\" &rq &buf 1 1 3 6 'e' \"\"\n");
    // The instrument answers as soon as the request has gone out.
    clock.on_sleep = [&] {
        if (!writes.empty() && ring.written() == 0)
            for (std::uint8_t b : Bytes{0xF0, 0x7D, 0x12, 0x05, 0x01, 0x7F, 0x00, 0xF7}) ring.on_midi_byte(b);
    };
    EXPECT_EQ(io->request_answer(c.d.find_element("r"), nullptr), TRANSFER_DONE);
    EXPECT_EQ(el("buf").words[0], 0x85);
    EXPECT_EQ(el("buf").words[1], 0x7F);
    clock.on_sleep = nullptr;
    EXPECT_EQ(io->request_answer(c.d.find_element("r"), nullptr), TRANSFER_TIMEOUT);
    EXPECT_GE(clock.ticks, REQUEST_TIMEOUT_TICKS);
    // MIDI clock keeps arriving: Esc still ends the wait.
    clock.on_sleep = [&] { ring.on_midi_byte(0xF8); };
    int asked = 0;
    EXPECT_EQ(io->request_answer(c.d.find_element("r"), [&] { return ++asked > 3; }), TRANSFER_TIMEOUT);
}

TEST_F(Transfer, SettingsFilesRoundTrip) {
    build("STRING &s &b \"S\" 20 7E 4 \"abcd\" \"\"\n");
    el("v").value = 0x55;
    el("buf").words = {1, -2, 3, 4, 5, 6, 7, 8};
    el("s").text = "wxyz";
    const std::string path = dir.file("settings.kps");
    ASSERT_EQ(settings_write(c.d, path), 0);
    el("v").value = 0;
    el("buf").words.assign(8, 0);
    el("s").text = "    ";
    ASSERT_TRUE(settings_read(c.d, path));
    EXPECT_EQ(el("v").value, 0x55);
    EXPECT_EQ(el("buf").words[1], -2);
    EXPECT_EQ(el("s").text, "wxyz");
    // Cut short anywhere, the reader stops at the end without harm.
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        dir.write("cut.kps", std::string(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        EXPECT_TRUE(settings_read(c.d, dir.file("cut.kps")));
    }
    EXPECT_FALSE(settings_read(c.d, dir.file("absent.kps")));
}

}  // namespace
