// CPU of a running kol: idle, and playing the largest song the program can
// hold (40 tracks of 16 events a beat, each near the cell limit), measured as
// the child's user + system time over its wall time.
//
//   bench_kol_cpu [SECONDS]     (default 10 per run)
//
// kol runs headless (KOLMTERM=none) with a key script that waits and then
// quits, MIDI to a log file; the playing runs once without audio and once
// with the FM tracks rendered to a WAV file in real time. Start-up, the song
// load and the second kol waits before exit are inside the figures, so they
// are upper bounds. Goals: idle below 1 % of a core, playing below 5 %.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "seq/files/song_loader.h"
#include "seq/song/song.h"
#include "shared/config/config_image.h"

namespace {

namespace fs = std::filesystem;
using namespace seq::song;

constexpr int BEATS = 900;  // 900 x 17 cells stays below the 16380-cell limit

bool write_largest_song(const std::string& path) {
    auto song = std::make_unique<Song>();
    if (!song->pool.pool_create(DEFAULT_FREE_BYTES) || !song->init_slots()) return false;
    song->state.current_tempo = 120;
    for (int t = 0; t < TRACK_COUNT; ++t) {
        if (!song->create_track(BEATS, t)) return false;
        const int shown = t < 16 ? t + 1 : t < 32 ? t + 1 : t - 31;  // 16 MIDI, 16 FM, 8 more MIDI
        set_shown_channel(song->slots[t], shown);
        std::snprintf(song->slots[t].name, NAME_SIZE, "busy %d", t);
        const int ch = (shown - 1) & 0x0F;
        EventCell* hint = nullptr;
        for (int b = 0; b < BEATS; ++b)
            for (int n = 0; n < 8; ++n) {
                const int key = 36 + (t * 7 + b * 3 + n * 5) % 60;
                hint = song->insert_event(b, n * 24, 0x90 | ch, key, 90, t, hint, true);
                if (!hint) return false;
                hint = song->insert_event(b, n * 24 + 20, 0x80 | ch, key, 64, t, hint, true);
                if (!hint) return false;
            }
        song->recompute_summaries(0, BEATS - 1, t, SUMMARY_ALL);
    }
    return seq::files::save_song(path, SAVE_NATIVE, *song, shared::config::config_load(), false);
}

struct Measure {
    double cpu_s = 0;
    double wall_s = 0;
    int status = -1;
};

Measure run_kol(const std::string& kol, const fs::path& dir, std::vector<std::string> args,
                std::vector<std::string> env) {
    Measure m;
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    const auto started = std::chrono::steady_clock::now();
    std::fflush(nullptr);  // the child must not print our buffer again
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(kol.c_str())};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        execve(kol.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    m.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    m.cpu_s = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

void report(const char* what, const Measure& m, double goal) {
    const double percent = m.wall_s > 0 ? 100.0 * m.cpu_s / m.wall_s : 0;
    std::printf("%-34s cpu %6.3f s  wall %6.2f s  %5.2f %% of a core  (goal < %.0f %%)%s\n", what, m.cpu_s,
                m.wall_s, percent, goal, m.status == 0 ? "" : "  [kol failed]");
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const fs::path self = fs::canonical("/proc/self/exe");
    const std::string kol = (self.parent_path().parent_path() / "bin" / "kol").string();
    if (!fs::exists(kol)) {
        std::fprintf(stderr, "bench_kol_cpu: %s not built\n", kol.c_str());
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("kol-cpu-" + std::to_string(getpid()));
    fs::create_directories(dir);
    if (!write_largest_song((dir / "largest.kol").string())) {
        std::fprintf(stderr, "bench_kol_cpu: cannot build the song\n");
        return 1;
    }
    std::ofstream(dir / "keys.txt") << "@wait " << seconds * 1000 << " aX y\n";
    const std::vector<std::string> env = {"KOLMTERM=none", "KOLMKEYS=keys.txt", "KOLMMIDI=log:midi.log",
                                          "KOLMAUDIO=none", "HOME=" + dir.string()};

    report("idle", run_kol(kol, dir, {}, env), 1);
    report("idle, largest song loaded", run_kol(kol, dir, {"largest"}, env), 1);
    report("playing the largest song", run_kol(kol, dir, {"-s", "largest"}, env), 5);
    auto with_wav = env;
    with_wav[3] = "KOLMAUDIO=wav:out.wav";
    report("playing it, FM rendered to WAV", run_kol(kol, dir, {"-s", "largest"}, with_wav), 5);
    with_wav.push_back("KOLMOPL=fast");
    report("the same with the fast FM core", run_kol(kol, dir, {"-s", "largest"}, with_wav), 5);
    fs::remove_all(dir);
    return 0;
}
