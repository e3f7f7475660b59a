// MIDI thru as a musician hears it: a pseudo-terminal is the MIDI cable into
// the built kol (KOLMMIDI=raw:PATH), 3-byte note messages go in at random
// moments, and each is timed from its first byte written to its last byte
// echoed back by kol's thru. Idle, and during passes at tempo 6, 120 and 239;
// beside the floor: a bare echo of the same kind of pseudo-terminal in the
// same run. Goal: p99 within 0.5 ms of the floor in every case.
//
// usage: bench_thru [BIN_DIR]   (default: the build's bin directory)
// KOLM_BENCH_NOTES sets the notes per case (default 300).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Pty {
    int master = -1, slave = -1;
    std::string path;
    Pty() {
        char name[256];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        path = name;
        for (int fd : {master, slave}) {
            termios t{};
            tcgetattr(fd, &t);
            cfmakeraw(&t);
            tcsetattr(fd, TCSANOW, &t);
        }
    }
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
};

// Waits for the two data bytes of a note (key, velocity) on fd, whatever
// status byte (or running status) comes before them. False after 2 s.
bool await_echo(int fd, std::uint8_t key, std::uint8_t velocity) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    std::uint8_t last = 0;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        std::uint8_t buf[64];
        const ssize_t n = read(fd, buf, sizeof buf);
        for (ssize_t i = 0; i < n; ++i) {
            if (last == key && buf[i] == velocity) return true;
            last = buf[i];
        }
    }
    return false;
}

std::vector<double> measure(int fd, int notes, std::mt19937& rng) {
    std::vector<double> ms;
    std::uniform_int_distribution<int> gap_us(3000, 20000);
    for (int i = 0; i < notes; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(gap_us(rng)));
        const auto key = static_cast<std::uint8_t>(36 + i % 48);
        const auto velocity = static_cast<std::uint8_t>(i % 2 ? 0 : 100);  // on, then off as velocity 0
        const std::uint8_t msg[3] = {0x90, key, velocity};
        const auto t0 = Clock::now();
        if (write(fd, msg, 3) != 3) break;
        if (!await_echo(fd, key, velocity)) {
            std::fprintf(stderr, "bench_thru: no echo of note %d\n", i);
            break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return ms;
}

void report(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%-28s no echo\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    std::printf("%-28s p50 %6.3f ms  p99 %6.3f ms  max %6.3f ms  (%zu notes)\n", what, at(0.5), at(0.99), ms.back(),
                ms.size());
}

// The floor: a thread echoing the near end of a pseudo-terminal.
std::vector<double> floor_case(int notes, std::mt19937& rng) {
    Pty pty;
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        while (!stop) {
            pollfd p{pty.slave, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            std::uint8_t buf[64];
            const ssize_t n = read(pty.slave, buf, sizeof buf);
            if (n > 0 && write(pty.slave, buf, static_cast<std::size_t>(n)) != n) break;
        }
    });
    auto ms = measure(pty.master, notes, rng);
    stop = true;
    echo.join();
    return ms;
}

std::vector<double> kol_case(const fs::path& dir, int tempo, int notes, std::mt19937& rng) {
    Pty pty;
    // A long silent song at the tempo (nothing of it reaches the wire), no count-in.
    const fs::path song = dir / ("thru" + std::to_string(tempo) + ".mid");
    {
        // Format 0, one track: tempo, then an end 400 beats on.
        const long us_per_beat = 60000000L / std::max(tempo, 6);
        std::vector<std::uint8_t> trk = {0x00, 0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us_per_beat >> 16),
                                         static_cast<std::uint8_t>(us_per_beat >> 8), static_cast<std::uint8_t>(us_per_beat),
                                         0x83, 0x96, 0x40, 0xB0, 0x07, 0x64,  // 400 * 96 ticks later: a controller
                                         0x00, 0xFF, 0x2F, 0x00};
        std::vector<std::uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0,
                                       static_cast<std::uint8_t>(trk.size())};
        f.insert(f.end(), trk.begin(), trk.end());
        std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(f.data()),
                                                    static_cast<std::streamsize>(f.size()));
    }
    const fs::path keys = dir / "keys.txt";
    std::ofstream(keys) << "@wait 600000\n";
    std::vector<std::string> env = {"KOLMTERM=none", "KOLMKEYS=" + keys.string(), "KOLMMIDI=raw:" + pty.path,
                                    "KOLMAUDIO=none", "KOLMSYNTH=off", "HOME=" + dir.string()};
    std::vector<std::string> args = {(dir / "kol").string()};
    if (tempo > 0) args.insert(args.end(), {"-s", song.string()});
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) return {};
    posix_spawn_file_actions_destroy(&fa);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // bring-up and the pass's start
    // Whatever kol sent at start (initial settings, sync) is not an echo.
    for (;;) {
        pollfd p{pty.master, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) break;
        std::uint8_t buf[256];
        if (read(pty.master, buf, sizeof buf) <= 0) break;
    }
    auto ms = measure(pty.master, notes, rng);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path bin = argc > 1 ? fs::path(argv[1]) : fs::path(KOLM_BIN_DIR);
    const int notes = std::getenv("KOLM_BENCH_NOTES") ? std::atoi(std::getenv("KOLM_BENCH_NOTES")) : 300;
    const fs::path dir = fs::temp_directory_path() / ("kolm-bench-thru-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // A copy of kol without count-ins, configured as a user would.
    fs::copy_file(bin / "kol", dir / "kol");
    std::ofstream(dir / "thru.cfg") << "COUNTDOWN 0 0\nMIDITHRU 1\n";
    const std::string configure = (bin / "kolconf").string() + " -n -e" + (dir / "kol").string() + " " +
                                  (dir / "thru.cfg").string() + " >/dev/null";
    if (std::system(configure.c_str()) != 0) std::fprintf(stderr, "bench_thru: kolconf failed; count-ins stay\n");
    std::mt19937 rng(12345);
    report("floor: bare echo on a pty", floor_case(notes, rng));
    report("kol idle", kol_case(dir, 0, notes, rng));
    for (int tempo : {6, 120, 239})
        report(("kol pass at tempo " + std::to_string(tempo)).c_str(), kol_case(dir, tempo, notes, rng));
    report("floor again", floor_case(notes, rng));
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
