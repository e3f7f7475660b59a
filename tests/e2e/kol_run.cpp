/*
 * Prepares and starts child processes for the tests, then turns what they leave on disk into
 * values to check. A test makes a Scratch, puts its input files there, gets a RunSpec from
 * kol_spec, may adjust it, and passes it to run. Afterwards it reads the logs and dumps back from
 * the same directory, which therefore has to outlive the run.
 */
#include "kol_run.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace kolm_e2e {

namespace fs = std::filesystem;

std::string kol_path() { return KOLM_BIN_DIR "/kol"; }
std::string koldump_path() { return KOLM_BIN_DIR "/koldump"; }

RunResult run(RunSpec spec) {
    spec.new_session = true;
    return kolm_test::run_child(spec);
}

// dir_ is initialised from tmp_, so tmp_ must stay declared before it in the class.
Scratch::Scratch(const std::string& suffix) : tmp_(kolm_test::TempDir::for_test("kol-e2e" + suffix)), dir_(tmp_.path()) {}

Scratch::~Scratch() {
    // A failed run keeps its logs and dumps to look at.
    if (::testing::Test::HasFailure()) tmp_.keep();
}

void Scratch::write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
}

std::string Scratch::read(const std::string& name) const {
    // A missing file reads as "", the same as an empty one.
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

RunSpec kol_spec(const Scratch& dir, const std::string& keys, std::vector<std::string> args) {
    // Each call overwrites keys.txt, so run one spec before building another with different keys
    // in the same directory.
    dir.write("keys.txt", keys);
    RunSpec spec;
    spec.program = kol_path();
    spec.args = std::move(args);
    spec.cwd = dir.dir().string();
    // The relative names here resolve against spec.cwd. Tests replace entries by their "NAME="
    // prefix.
    spec.env = {"KOLMTERM=none",
                "KOLMKEYS=keys.txt",
                "KOLMSCREEN=" + dir.dir().string(),
                "KOLMMIDI=log:midi.log",
                "KOLMAUDIO=none",
                "KOLMOPL=log:opl.log",
                "KOLMPOOL=2000000",
                "KOLMSEED=1",
                "HOME=" + dir.dir().string()};
    return spec;
}

std::string track_json(const std::string& dump, int slot) {
    // The trailing comma keeps slot 1 from matching slot 10.
    const std::string key = "{\"slot\":" + std::to_string(slot) + ",";
    const auto at = dump.find(key);
    if (at == std::string::npos) return "";
    const auto next = dump.find("{\"slot\":", at + key.size());
    // The piece runs up to the next slot key, so the last track also carries whatever follows it
    // in the dump.
    return dump.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace kolm_e2e

namespace kolm_e2e {

std::vector<MidiLine> read_midi_log(const std::filesystem::path& path) {
    std::vector<MidiLine> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        MidiLine m;
        std::istringstream words(line);
        std::string position;
        words >> m.us >> position;
        const auto colon = position.find(':');
        if (colon == std::string::npos) continue;
        m.beat = std::stoi(position.substr(0, colon));
        m.tick = std::stoi(position.substr(colon + 1));
        std::getline(words, m.bytes);
        // Extraction stops before the separating space; dropping it lets prefixes match from
        // position 0. "1500 2:96 80 3C 40" yields us 1500, beat 2, tick 96, bytes "80 3C 40".
        if (!m.bytes.empty() && m.bytes[0] == ' ') m.bytes.erase(0, 1);
        out.push_back(m);
    }
    return out;
}

std::vector<MidiLine> lines_starting(const std::vector<MidiLine>& log, const std::string& prefix) {
    std::vector<MidiLine> out;
    for (const auto& m : log)
        if (m.bytes.rfind(prefix, 0) == 0) out.push_back(m);
    return out;
}

}  // namespace kolm_e2e
