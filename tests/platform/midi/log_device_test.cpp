/*
 * Opens devices by spec string and checks the lines the log device writes, the "none" device,
 * refused specs and the choice of a spec from the environment. The fixture replaces the
 * process-wide time source with a clock the tests set by hand, so the expected lines can be given
 * exactly. Time and position are set before a write, and the file is then read back while the
 * device is still open.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/clock/time_base.h"
#include "platform/midi/midi_device.h"
#include "recording_sink.h"
#include "support/temp_dir.h"

namespace platform::midi {
namespace {

using kolm_test::Bytes;

// Keeps its value from one test to the next, so a test sets it before a write whose time it
// checks.
std::uint64_t fake_now = 0;
std::uint64_t fake_clock() { return fake_now; }

class LogDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { platform::clock::set_time_source(&fake_clock); }
    // The time source outlives the fixture; left in place, the fake clock would also serve tests
    // that run later in this program.
    void TearDown() override { platform::clock::set_time_source(nullptr); }
    // A file that cannot be opened gives an empty string, so it shows up as a mismatch in the
    // comparison.
    static std::string read_file(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    kolm_test::TempDir tmp_{"kolm-midilog"};
    // Must stay below tmp_, from which it is initialized.
    std::filesystem::path dir_ = tmp_.path();
};

TEST_F(LogDeviceTest, OneLinePerWriteWithTimeAndPosition) {
    const auto path = dir_ / "midi.log";
    std::string error;
    auto device = open_midi_device("log:" + path.string(), error);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(device->backend(), MidiBackend::log);
    EXPECT_FALSE(device->has_input());

    std::pair<int, int> position{0, 0};
    // Captured by reference, so that each assignment in the loop below shows in the next line
    // written.
    device->set_position_source([&] { return position; });
    struct Write {
        std::uint64_t us;
        std::pair<int, int> at;
        Bytes bytes;
    };
    // The times go past 32 bits and one position is negative, so a narrower or unsigned type on
    // the way to the file would show.
    const Write writes[] = {
        {0, {0, 0}, {0x90, 0x3C, 0x64}},
        {1234567, {3, 96}, {0x3E, 0x64}},  // running status: logged with its full status byte
        {1234600, {3, 97}, {0xF8}},
        {99000000000ULL, {9999, 191}, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x7F, 0xF7}},
        {99000000001ULL, {-1, 0}, {0xC0, 0x05}},
    };
    for (const auto& w : writes) {
        fake_now = w.us;
        position = w.at;
        ASSERT_TRUE(device->write(w.bytes.data(), w.bytes.size()));
    }
    EXPECT_TRUE(device->write(nullptr, 0)) << "an empty write writes no line";
    // The device is still open here, so a line must have reached the file by the time its write
    // returned.
    EXPECT_EQ(read_file(path),
              "0 0:0 90 3C 64\n"
              "1234567 3:96 90 3E 64\n"
              "1234600 3:97 F8\n"
              "99000000000 9999:191 F0 41 10 42 12 00 7F F7\n"
              "99000000001 -1:0 C0 05\n");
}

TEST_F(LogDeviceTest, WithoutPositionSourceLinesSayZeroAndRelativePathIsAbsolute) {
    const auto old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::string error;
    auto device = open_midi_device("log:rel.log", error);
    // Restored before the assertion, so that a failed open does not leave later tests in another
    // directory. The device must still name the directory it was opened in.
    std::filesystem::current_path(old_cwd);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(device->describe(), "log " + (dir_ / "rel.log").string());

    fake_now = 42;
    const Bytes note{0x80, 0x3C, 0x00};
    ASSERT_TRUE(device->write(note.data(), note.size()));
    EXPECT_EQ(read_file(dir_ / "rel.log"), "42 0:0 80 3C 00\n");
}

TEST_F(LogDeviceTest, UnwritablePathIsAnOpenError) {
    std::string error;
    EXPECT_EQ(open_midi_device("log:" + (dir_ / "no" / "such" / "dir.log").string(), error), nullptr);
    EXPECT_NE(error.find("dir.log"), std::string::npos) << error;
}

TEST(MidiSpec, NoneAndBadSpecs) {
    std::string error;
    auto none = open_midi_device("none", error);
    ASSERT_TRUE(none) << error;
    EXPECT_EQ(none->backend(), MidiBackend::none);
    EXPECT_EQ(none->name(), "none");
    kolm_test::RecordingSink sink;
    const Bytes note{0x90, 0x3C, 0x40};
    EXPECT_TRUE(none->write(note.data(), note.size()));
    EXPECT_TRUE(none->start_input(sink));
    none->stop_input();

    // Names must match whole and in lower case, so "nonee" and "ALSA" are refused. The error is
    // emptied before each spec, or the text from the previous one would pass the check.
    for (const char* bad : {"", "midi", "ALSA", "raw", "log:", "alsa:", "jack:x", "nonee"}) {
        error.clear();
        EXPECT_EQ(open_midi_device(bad, error), nullptr) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(MidiSpec, EnvironmentWinsOverTheDefault) {
    // Builds an environment where only KOLMMIDI can have a value; null means that it is unset as
    // well.
    const auto env_with = [](const char* kolmmidi) {
        return platform::env::read_environment(
            [kolmmidi](const char* name) { return std::string(name) == "KOLMMIDI" ? kolmmidi : nullptr; });
    };
    EXPECT_EQ(midi_spec_from_environment(env_with("log:/tmp/x.log")), "log:/tmp/x.log");
    // Set but empty counts the same as unset.
    EXPECT_EQ(midi_spec_from_environment(env_with("")), default_midi_spec());
    EXPECT_EQ(midi_spec_from_environment(env_with(nullptr)), default_midi_spec());
}

}  // namespace
}  // namespace platform::midi
