/*
 * Keeps the number of the first end signal in an atomic that the handler sets and the program's
 * loop can poll. The replaced handlers sit in a small table used as a stack, which end_by empties
 * before it raises the signal under the default action.
 */
#include "platform/term/end_signals.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "platform/term/term_restore.h"

namespace platform::term {
namespace {

constexpr int MAX_SIGNALS = 8;

std::atomic<int> pending{0};
struct Installed {
    int signal;
    struct sigaction previous;
};
Installed installed[MAX_SIGNALS];
int installed_count = 0;

void on_end_signal(int signal) {
    int none = 0;
    if (pending.compare_exchange_strong(none, signal)) return;
    // Asked twice: the orderly way did not come; leave now.
    restore_terminal();
    _exit(128 + signal);
}

}  // namespace

void install_end_signals(std::initializer_list<int> signals) {
    // Without this, a second install would save our own handler as the previous one.
    remove_end_signals();
    struct sigaction sa {};
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    for (int signal : signals) {
        if (installed_count == MAX_SIGNALS) break;
        Installed& i = installed[installed_count];
        if (sigaction(signal, &sa, &i.previous) != 0) continue;
        i.signal = signal;
        ++installed_count;
    }
}

void remove_end_signals() {
    // Newest first, so a signal listed twice ends with its original handler.
    for (; installed_count > 0; --installed_count) {
        const Installed& i = installed[installed_count - 1];
        sigaction(i.signal, &i.previous, nullptr);
    }
}

int pending_end_signal() { return pending.load(std::memory_order_relaxed); }

void end_by(int signal) {
    remove_end_signals();
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(signal, &sa, nullptr);
    raise(signal);
    // Reached only if the raise did not end the process; SIGTERM (15) gives 143.
    _exit(128 + signal);
}

}  // namespace platform::term
