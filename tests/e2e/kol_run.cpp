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

RunSpec kol_spec(const Scratch& dir, const std::string& keys, std::vector<std::string> args) {
    dir.write("keys.txt", keys);
    RunSpec spec;
    spec.program = kol_path();
    spec.args = std::move(args);
    spec.cwd = dir.dir().string();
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
