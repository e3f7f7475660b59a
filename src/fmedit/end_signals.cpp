#include "fmedit/end_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/term/term_restore.h"

namespace fmedit {
namespace {

std::atomic<int> pending{0};
struct sigaction previous_hup, previous_term, previous_int;
bool installed = false;

void on_end_signal(int signal) {
    int none = 0;
    if (!pending.compare_exchange_strong(none, signal)) {
        // The second one: the loop did not get there; leave now.
        platform::term::restore_terminal();
        _exit(128 + signal);
    }
}

}  // namespace

void install_end_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a waiting poll returns, so the signal is taken soon
    sigaction(SIGHUP, &sa, &previous_hup);
    sigaction(SIGTERM, &sa, &previous_term);
    sigaction(SIGINT, &sa, &previous_int);
    installed = true;
}

void remove_end_signals() {
    if (!installed) return;
    sigaction(SIGHUP, &previous_hup, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    sigaction(SIGINT, &previous_int, nullptr);
    installed = false;
}

int pending_end_signal() { return pending.load(std::memory_order_relaxed); }

void end_by(int signal) {
    remove_end_signals();
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(signal, &sa, nullptr);
    raise(signal);
    _exit(128 + signal);
}

std::string rescue_path(const std::string& output) {
    const std::filesystem::path p(output);
    const std::string ext = p.extension().string();
    std::string lower = ext;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != ".cmf") return output + ".rescue.cmf";
    std::filesystem::path stem = p;
    return stem.replace_extension().string() + ".rescue" + ext;
}

}  // namespace fmedit
