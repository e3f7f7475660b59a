// MIDI thru as a musician hears it, through the built kol, idle and during
// passes at tempo 6, 120 and 239, each beside its floor in the same run:
//
// - A pseudo-terminal is the MIDI cable (KOLMMIDI=raw:PATH): 3-byte note
//   messages go in at random moments, each timed from its first byte written
//   to its last byte echoed back by kol's thru (steady clock). The floor: a
//   bare echo of the same kind of pseudo-terminal.
// - JACK (KOLMMIDI=jack, a private server with the dummy driver, taking its
//   turn with the tests' servers): at random moments a keyboard client sends
//   a note at the start of its next cycle into KOLM:midi_in, a synthesizer
//   client takes the echo from KOLM:midi_out; each note is timed on JACK's
//   frame clock from the first frame of the cycle it went out in to the frame
//   of its echo (see jack_wire.h). The floor: a bare client that copies its
//   input to its output in the same callback, which adds nothing. A client
//   that answers outside its callback, as kol does (its thru runs on the
//   timer thread), can send at the earliest in the next cycle, so one period
//   is the least it adds: the period is small (64 frames at 48 kHz unless
//   KOLM_BENCH_JACK_PERIOD says otherwise) so that the rest shows. A second
//   line per case says in which cycle the echoes came, how many notes the
//   server lost (it drops a cycle now and then when the machine is loaded:
//   the dummy driver runs without real-time scheduling), and how far JACK's
//   estimate of the frame now (jack_frame_time) was from the cycle's start
//   inside the cycles the notes went out in: kol places its output by that
//   estimate, so where it strays, kol's echoes stray with it.
//
// Goal: p99 within 0.5 ms of the floor in every case (JACK: of the floor plus
// one period).
//
// usage: bench_thru [BIN_DIR]   (default: the build's bin directory)
// KOLM_BENCH_NOTES sets the notes per case (default 300); KOLM_BENCH_CABLE=pty
// or jack runs that cable's cases alone; KOLM_BENCH_VERBOSE=1 prints each JACK
// note's way (cycles, frame, clock estimate) on standard error.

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

#include "jack_wire.h"
#include "support/jack_server.h"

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

// A long silent song at the tempo (nothing of it reaches the wire).
fs::path write_song(const fs::path& dir, int tempo) {
    const fs::path song = dir / ("thru" + std::to_string(tempo) + ".mid");
    // Format 0, one track: tempo, then an end 400 beats on.
    const long us_per_beat = 60000000L / std::max(tempo, 6);
    std::vector<std::uint8_t> trk = {0x00, 0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us_per_beat >> 16),
                                     static_cast<std::uint8_t>(us_per_beat >> 8), static_cast<std::uint8_t>(us_per_beat),
                                     0x83, 0x96, 0x40, 0xB0, 0x07, 0x64,  // 400 * 96 ticks later: a controller
                                     0x00, 0xFF, 0x2F, 0x00};
    const std::uint8_t head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0,
                                 static_cast<std::uint8_t>(trk.size())};
    std::ofstream out(song, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out.write(reinterpret_cast<const char*>(trk.data()), static_cast<std::streamsize>(trk.size()));
    return song;
}

// Starts the configured kol on the MIDI device `midi`, idle (tempo 0) or
// playing the silent song at `tempo`; its process id, or -1.
pid_t start_kol(const fs::path& dir, int tempo, const std::string& midi) {
    const fs::path keys = dir / "keys.txt";
    std::ofstream(keys) << "@wait 600000\n";
    std::vector<std::string> env = {"KOLMTERM=none", "KOLMKEYS=" + keys.string(), "KOLMMIDI=" + midi,
                                    "KOLMAUDIO=none", "KOLMSYNTH=off", "HOME=" + dir.string()};
    if (const char* server = std::getenv("JACK_DEFAULT_SERVER")) env.push_back(std::string("JACK_DEFAULT_SERVER=") + server);
    std::vector<std::string> args = {(dir / "kol").string()};
    if (tempo > 0) args.insert(args.end(), {"-s", write_song(dir, tempo).string()});
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

void stop_kol(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Bring-up and the pass's start.
constexpr auto SETTLE = std::chrono::milliseconds(1500);

std::vector<double> kol_case(const fs::path& dir, int tempo, int notes, std::mt19937& rng) {
    Pty pty;
    const pid_t pid = start_kol(dir, tempo, "raw:" + pty.path);
    if (pid < 0) return {};
    std::this_thread::sleep_for(SETTLE);
    // Whatever kol sent at start (initial settings, sync) is not an echo.
    for (;;) {
        pollfd p{pty.master, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) break;
        std::uint8_t buf[256];
        if (read(pty.master, buf, sizeof buf) <= 0) break;
    }
    auto ms = measure(pty.master, notes, rng);
    stop_kol(pid);
    return ms;
}

// --- the same through JACK ---

struct JackRun {
    std::vector<kolm_bench::JackWire::Trip> trips;
    int lost = 0;
};

// Notes at random moments through `wire`. A lost note is counted and the run
// goes on; ten in a row end it.
JackRun measure_jack(kolm_bench::JackWire& wire, int notes, std::mt19937& rng) {
    JackRun run;
    int in_a_row = 0;
    std::uniform_int_distribution<int> gap_us(3000, 20000);
    for (int i = 0; i < notes; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(gap_us(rng)));
        const auto key = static_cast<std::uint8_t>(36 + i % 48);
        const auto velocity = static_cast<std::uint8_t>(i % 2 ? 0 : 100);
        const auto trip = wire.round_trip(0x90, key, velocity);
        if (!trip) {
            ++run.lost;
            if (std::getenv("KOLM_BENCH_VERBOSE"))
                std::fprintf(stderr, "  note %d lost (%s)\n", i, wire.last_sent() ? "sent, no echo" : "never sent");
            if (++in_a_row == 10) {
                std::fprintf(stderr, "bench_thru: no echo through JACK of the last ten notes\n");
                break;
            }
            continue;
        }
        in_a_row = 0;
        run.trips.push_back(*trip);
        if (std::getenv("KOLM_BENCH_VERBOSE"))
            std::fprintf(stderr, "  note %d: %d cycles + %u frames, clock estimate %+d\n", i,
                         trip->cycle_frames / static_cast<int>(wire.period()), trip->offset, trip->skew);
    }
    return run;
}

// The figures as for the pseudo-terminal, then in which cycle the echoes
// came (the same, the next, a later one) and how far JACK's estimate of the
// frame now was off inside the cycle a note went out in. kol stamps its
// output with that estimate and sends it one period later, so where the
// estimate ran ahead of the cycle's start, the echo's frame less one period
// less the estimate's lead is kol's own part: the time from its callback
// taking the note to its timer thread writing the echo (`own`; a later
// reading of the estimate than ours adds to it).
void report_jack(const char* what, const JackRun& run, const kolm_bench::JackWire& wire, bool own) {
    const auto& trips = run.trips;
    std::vector<double> ms, own_ms;
    std::vector<int> skew;
    int same = 0, next = 0, later = 0;
    const auto period = static_cast<std::int32_t>(wire.period());
    for (const auto& t : trips) {
        ms.push_back(1000.0 * t.frames() / wire.rate());
        skew.push_back(t.skew);
        (t.cycle_frames <= 0 ? same : t.cycle_frames <= period ? next : later) += 1;
        if (t.skew >= 0 && t.cycle_frames > 0) own_ms.push_back(1000.0 * (t.frames() - period - t.skew) / wire.rate());
    }
    report(what, ms);
    if (trips.empty()) return;
    std::sort(skew.begin(), skew.end());
    std::printf("%-28s echo in the same / next / a later cycle: %d / %d / %d; lost %d; clock estimate %+d..%+d frames, p50 %+d\n",
                "", same, next, later, run.lost, skew.front(), skew.back(), skew[skew.size() / 2]);
    if (own && !own_ms.empty()) {
        std::sort(own_ms.begin(), own_ms.end());
        const auto at = [&](double q) { return own_ms[std::min(own_ms.size() - 1, static_cast<std::size_t>(q * own_ms.size()))]; };
        std::printf("%-28s kol's own part: p50 %6.3f ms  p99 %6.3f ms  max %6.3f ms  (%zu notes)\n", "", at(0.5), at(0.99),
                    own_ms.back(), own_ms.size());
    }
}

JackRun jack_floor_case(kolm_bench::JackWire& wire, int notes, std::mt19937& rng) {
    kolm_bench::EchoClient echo;
    if (!echo.open() || !wire.connect(echo.input(), echo.output())) {
        std::fprintf(stderr, "bench_thru: the JACK echo client did not come up\n");
        return {};
    }
    return measure_jack(wire, notes, rng);
}

JackRun jack_kol_case(kolm_bench::JackWire& wire, const fs::path& dir, int tempo, int notes, std::mt19937& rng) {
    // The last kol's client must be gone, or this one would be named "KOLM-01".
    if (!wire.wait_for_port("KOLM:midi_in", false, std::chrono::seconds(5))) {
        std::fprintf(stderr, "bench_thru: a JACK client KOLM stays\n");
        return {};
    }
    const auto started = Clock::now();
    const pid_t pid = start_kol(dir, tempo, "jack");
    if (pid < 0) return {};
    JackRun run;
    if (wire.wait_for_port("KOLM:midi_out", true, std::chrono::seconds(5)) &&
        wire.connect("KOLM:midi_in", "KOLM:midi_out")) {
        std::this_thread::sleep_for(SETTLE - (Clock::now() - started));
        run = measure_jack(wire, notes, rng);
    } else {
        std::fprintf(stderr, "bench_thru: kol's JACK ports did not come up (the server has: %s)\n", wire.ports().c_str());
    }
    stop_kol(pid);
    return run;
}

void jack_cases(const fs::path& dir, int notes, std::mt19937& rng) {
    const char* p = std::getenv("KOLM_BENCH_JACK_PERIOD");
    const unsigned period = p && std::atoi(p) > 0 ? static_cast<unsigned>(std::atoi(p)) : 64;
    kolm_test::JackServer server(period);
    std::string why;
    if (!server.start(why)) {
        std::printf("JACK: skipped (%s)\n", why.c_str());
        return;
    }
    kolm_bench::JackWire wire;
    if (!wire.open()) {
        std::printf("JACK: skipped (the measuring clients did not open)\n");
        return;
    }
    std::printf("JACK, dummy driver, %u frames at %.0f Hz (%.3f ms a period):\n", wire.period(), wire.rate(),
                1000.0 * wire.period() / wire.rate());
    report_jack("floor: bare echo client", jack_floor_case(wire, notes, rng), wire, false);
    report_jack("kol idle", jack_kol_case(wire, dir, 0, notes, rng), wire, true);
    for (int tempo : {6, 120, 239})
        report_jack(("kol pass at tempo " + std::to_string(tempo)).c_str(), jack_kol_case(wire, dir, tempo, notes, rng),
                    wire, true);
    report_jack("floor again", jack_floor_case(wire, notes, rng), wire, false);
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
    // Lines as they come (and none left in the buffer for jackd's fork to repeat).
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* only = std::getenv("KOLM_BENCH_CABLE");  // "pty" or "jack": that cable alone
    std::mt19937 rng(12345);
    if (!only || std::string(only) == "pty") {
        std::printf("Pseudo-terminal, first byte written to last byte echoed:\n");
        report("floor: bare echo on a pty", floor_case(notes, rng));
        report("kol idle", kol_case(dir, 0, notes, rng));
        for (int tempo : {6, 120, 239})
            report(("kol pass at tempo " + std::to_string(tempo)).c_str(), kol_case(dir, tempo, notes, rng));
        report("floor again", floor_case(notes, rng));
    }
    if (!only || std::string(only) == "jack") jack_cases(dir, notes, rng);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
