#include "seq/frame/rescue.h"

#include <csignal>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "seq/frame/song_names.h"

#include "platform/files/whole_file.h"
#include "platform/term/term_restore.h"

namespace seq::frame {
namespace {

std::atomic<int> pending{0};
struct sigaction previous_hup {};
struct sigaction previous_term {};
struct sigaction previous_int {};
struct sigaction previous_quit {};
bool installed = false;

void on_end_signal(int sig) {
    int expected = 0;
    if (pending.compare_exchange_strong(expected, sig)) return;
    // Asked twice: the orderly way did not come; leave now.
    platform::term::restore_terminal();
    _exit(128 + sig);
}

}  // namespace

void install_end_signals(Machine&) {
    struct sigaction sa {};
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a waiting poll returns, so the signal is taken soon
    sigaction(SIGHUP, &sa, &previous_hup);
    sigaction(SIGTERM, &sa, &previous_term);
    // Inside the full screen Ctrl+C is a key; a SIGINT comes from outside
    // (Ctrl+C in the shell of a headless run, kill -INT) and must not leave
    // notes hanging either.
    sigaction(SIGINT, &sa, &previous_int);
    // SIGQUIT (Ctrl+\ in the shell of a headless run, kill -QUIT) ends kol
    // the same way: a core dump is worth less than the notes and the take.
    sigaction(SIGQUIT, &sa, &previous_quit);
    installed = true;
}

void remove_end_signals() {
    if (!installed) return;
    sigaction(SIGHUP, &previous_hup, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGQUIT, &previous_quit, nullptr);
    installed = false;
}

int pending_end_signal() { return pending.load(std::memory_order_relaxed); }

bool song_changed(const std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& baseline,
                  const std::string& path) {
    if (now == baseline) return false;
    std::vector<std::uint8_t> disk;
    if (!path.empty() && platform::files::read_file(path, disk) == 0 && disk == now) return false;
    return true;
}

std::string rescue_notice(const std::string& song_path) {
    namespace fs = std::filesystem;
    if (song_path.empty()) return "";
    const fs::path song(song_path), rescue(rescue_name(song_path));
    std::error_code a, b;
    const auto song_time = fs::last_write_time(song, a);
    const auto rescue_time = fs::last_write_time(rescue, b);
    if (a || b || rescue_time <= song_time) return "";
    return rescue.filename().string() + " is newer than " + song.filename().string() +
           ": load it to recover your work";
}

}  // namespace seq::frame
