#pragma once
// Runs the built programs for the end-to-end tests: kol with a key script,
// the log backends and a headless screen, in a scratch directory of its own.

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kolm_e2e {

using RunResult = kolm_test::ChildResult;
using RunSpec = kolm_test::ChildSpec;

// Runs the program without a controlling terminal: kol must not find one.
RunResult run(RunSpec spec);

// A scratch directory for one test, removed at the end.
class Scratch {
public:
    // One directory per test, removed after it unless the test failed;
    // `suffix` tells apart several in one test.
    explicit Scratch(const std::string& suffix = "");
    ~Scratch();
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;

private:
    kolm_test::TempDir tmp_;
    std::filesystem::path dir_;
};

// kol headless in `dir` with the key script `keys` (written as keys.txt),
// MIDI to midi.log, OPL writes to opl.log, dumps beside them, no audio.
RunSpec kol_spec(const Scratch& dir, const std::string& keys, std::vector<std::string> args = {});

std::string kol_path();
std::string koldump_path();

// The lines of a file, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// The JSON object of one track in koldump's --json output, "" when there is none.
std::string track_json(const std::string& dump, int slot);

}  // namespace kolm_e2e

namespace kolm_e2e {

// One line of the MIDI log: "MICROSECONDS BEAT:TICK HEX HEX...".
struct MidiLine {
    long long us = 0;
    int beat = 0;
    int tick = 0;
    std::string bytes;  // the hex words as written, "90 3C 64"
};
std::vector<MidiLine> read_midi_log(const std::filesystem::path& path);
// The lines whose bytes begin with `prefix`.
std::vector<MidiLine> lines_starting(const std::vector<MidiLine>& log, const std::string& prefix);

}  // namespace kolm_e2e
