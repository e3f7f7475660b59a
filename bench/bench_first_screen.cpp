// From exec to the first screen, as a user starting kol in a terminal sees
// it: the built kol -x runs in a pseudo-terminal of the given size, and the
// time is taken from just before the fork to the first byte it writes, to
// its first whole screen (the output holds what the view draws, the Global
// view's header, not just the frame around it), and to the end of what it
// writes at start (output then pauses for 20 ms: the notices after the
// screen). kolfm -x and kolpe (no description, its frame's corner marking
// the screen) the same way.
//
// usage: bench_first_screen [BIN_DIR] (default: the build's bin directory)
// KOLM_BENCH_RUNS sets the runs per case (default 40).

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Times {
    double first_byte = -1, screen = -1, settled = -1;
};

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

Times once(const std::vector<std::string>& args, const std::string& marker, const fs::path& dir, int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    int master = -1;
    const auto t0 = Clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return {};
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("HOME", dir.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Times t;
    std::string seen;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // Until the screen is whole, however long that takes, then until
        // output pauses.
        const bool waiting = t.first_byte < 0 || (t.screen < 0 && !marker.empty() && ms_since(t0) < 1000);
        if (poll(&p, 1, waiting ? 100 : 20) <= 0) {
            if (waiting && ms_since(t0) < 2000) continue;
            break;
        }
        char buf[65536];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        const double now = ms_since(t0);
        if (t.first_byte < 0) t.first_byte = now;
        if (t.screen < 0 && !marker.empty()) {
            seen.append(buf, static_cast<std::size_t>(n));
            if (seen.find(marker) != std::string::npos) t.screen = now;
        }
        t.settled = now;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    return t;
}

void report(const char* what, std::vector<Times> runs) {
    std::vector<double> first, screen, settled;
    for (const Times& t : runs) {
        if (t.first_byte < 0) continue;
        first.push_back(t.first_byte);
        settled.push_back(t.settled);
        if (t.screen >= 0) screen.push_back(t.screen);
    }
    if (first.empty()) {
        std::printf("%-20s no output\n", what);
        return;
    }
    for (auto* v : {&first, &screen, &settled}) std::sort(v->begin(), v->end());
    const auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
    const auto p90 = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, v.size() * 9 / 10)]; };
    std::printf("%-20s first byte %5.2f ms; ", what, median(first));
    if (screen.empty())
        std::printf("no screen marker; ");
    else
        std::printf("first screen %5.2f ms (p90 %5.2f, min %5.2f); ", median(screen), p90(screen), screen.front());
    std::printf("all written %5.2f ms (%zu runs)\n", median(settled), first.size());
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path bin = argc > 1 ? fs::path(argv[1]) : fs::path(KOLM_BIN_DIR);
    const int runs = std::getenv("KOLM_BENCH_RUNS") ? std::atoi(std::getenv("KOLM_BENCH_RUNS")) : 40;
    const fs::path dir = fs::temp_directory_path() / ("kolm-bench-start-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string corner = "\xe2\x94\x98";  // U+2518, the frame's last cell
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string marker;
        int rows, cols;
    } cases[] = {
        {"kol -x, 80 x 24", {(bin / "kol").string(), "-x"}, "tk name", 24, 80},
        {"kol -x, 120 x 50", {(bin / "kol").string(), "-x"}, "tk name", 50, 120},
        {"kolfm -x, 80 x 24", {(bin / "kolfm").string(), "-x"}, "", 24, 80},
        {"kolpe, 80 x 24", {(bin / "kolpe").string()}, corner, 24, 80},
    };
    for (const Case& c : cases) {
        std::vector<Times> t;
        for (int i = 0; i < runs; ++i) t.push_back(once(c.args, c.marker, dir, c.rows, c.cols));
        report(c.what, t);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
