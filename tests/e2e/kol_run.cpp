#include "kol_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace kolm_e2e {

namespace fs = std::filesystem;

std::string kol_path() { return KOLM_BIN_DIR "/kol"; }
std::string koldump_path() { return KOLM_BIN_DIR "/koldump"; }

RunResult run(const RunSpec& spec) {
    RunResult result;
    int out_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;

    std::vector<std::string> env_text = spec.env;
    if (const char* path = std::getenv("PATH")) env_text.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_text{spec.program};
    arg_text.insert(arg_text.end(), spec.args.begin(), spec.args.end());
    std::vector<char*> argv;
    for (auto& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(out_pipe[1], STDERR_FILENO);
        setsid();  // no controlling terminal: kol must not find one
        if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out_pipe[1]);
    const auto started = std::chrono::steady_clock::now();
    bool signalled = false;
    char buffer[4096];
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        if (spec.signal_after_ms > 0 && !signalled && elapsed >= spec.signal_after_ms) {
            kill(pid, spec.signal);
            signalled = true;
        }
        if (elapsed >= spec.timeout_ms) {
            kill(pid, SIGKILL);
            result.timed_out = true;
            break;
        }
        pollfd p{out_pipe[0], POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            const ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
            if (n <= 0) break;
            result.out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ssize_t n;
    while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<std::size_t>(n));
    close(out_pipe[0]);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

Scratch::Scratch(const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("kol-e2e-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name() + suffix);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

Scratch::~Scratch() {
    if (!::testing::Test::HasFailure()) fs::remove_all(dir_);
}

void Scratch::write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
}

std::string Scratch::read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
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
