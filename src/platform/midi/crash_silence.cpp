/*
 * Builds the silencing bytes at compile time and writes the armed set from a fatal-signal handler.
 * Arming publishes a descriptor with its bytes through g_fd, the handler claims it by swapping in
 * -1, and disarming withdraws it. The handler then passes the signal to whatever action was saved
 * at installation.
 */
#include "platform/midi/crash_silence.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace platform::midi {
namespace {

constexpr int CHANNELS = 16;
constexpr std::uint8_t CC_SUSTAIN = 0x40, CC_ALL_NOTES_OFF = 0x7B;

constexpr auto make_wire() {
    std::array<std::uint8_t, CHANNELS * 6> b{};
    for (int c = 0; c < CHANNELS; ++c) {
        const auto status = static_cast<std::uint8_t>(0xB0 | c);
        // The status byte is repeated rather than left running, so channel 2 fills indexes 12 to
        // 17 with B2 40 00 B2 7B 00.
        const std::uint8_t msg[6] = {status, CC_SUSTAIN, 0, status, CC_ALL_NOTES_OFF, 0};
        for (int i = 0; i < 6; ++i) b[static_cast<std::size_t>(c * 6 + i)] = msg[i];
    }
    return b;
}
constexpr auto WIRE = make_wire();

// "0 0:0 BC 40 00\n" and "0 0:0 BC 7B 00\n" per channel: 15 characters each.
constexpr auto make_log() {
    constexpr char HEX[] = "0123456789ABCDEF";
    std::array<std::uint8_t, CHANNELS * 2 * 15> b{};
    std::size_t at = 0;
    for (int c = 0; c < CHANNELS; ++c)
        for (std::uint8_t cc : {CC_SUSTAIN, CC_ALL_NOTES_OFF}) {
            const char line[15] = {'0', ' ', '0', ':', '0', ' ', 'B', HEX[c], ' ',
                                   HEX[cc >> 4], HEX[cc & 15], ' ', '0', '0', '\n'};
            for (char ch : line) b[at++] = static_cast<std::uint8_t>(ch);
        }
    return b;
}
constexpr auto LOG = make_log();

constexpr int SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int SIGNAL_COUNT = sizeof SIGNALS / sizeof SIGNALS[0];
struct sigaction g_previous[SIGNAL_COUNT];

std::atomic<int> g_fd{-1};
const std::uint8_t* g_bytes = nullptr;
std::size_t g_size = 0;

void silence() {
    // Claiming the descriptor means a second fatal signal, such as an abort raised by a chained
    // handler, writes nothing more.
    const int fd = g_fd.exchange(-1);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < g_size) {
        const ssize_t n = ::write(fd, g_bytes + done, g_size - done);
        // A full non-blocking descriptor gives -1 here, so the remainder is dropped instead of
        // stalling the crash.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

void on_crash(int sig, siginfo_t* info, void* context) {
    silence();
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        if (SIGNALS[i] != sig) continue;
        const struct sigaction& prev = g_previous[i];
        if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
            prev.sa_sigaction(sig, info, context);
            return;
        }
        if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN &&
            prev.sa_handler) {
            prev.sa_handler(sig);
            return;
        }
    }
    // A previously ignored signal ends up here too and gets the default action.
    signal(sig, SIG_DFL);
    raise(sig);
}

void install_once() {
    static std::atomic<bool> installed{false};
    // A second installation would save on_crash as its own predecessor, and the handler would then
    // call itself.
    if (installed.exchange(true)) return;
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction sa {};
        sa.sa_sigaction = on_crash;
        sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGNALS[i], &sa, &g_previous[i]);
    }
}

}  // namespace

std::span<const std::uint8_t> silence_wire_bytes() { return WIRE; }
std::span<const std::uint8_t> silence_log_bytes() { return LOG; }

void arm_crash_silence(int fd, std::span<const std::uint8_t> bytes) {
    install_once();
    // Withdrawn first, so a signal between these stores cannot pair the old descriptor with new
    // bytes. Only the pointer is kept, so the bytes must outlive the arming.
    g_fd.store(-1);
    g_bytes = bytes.data();
    g_size = bytes.size();
    g_fd.store(fd);
}

void disarm_crash_silence(int fd) {
    int expected = fd;
    // If 5 was armed and then 7, disarming 5 leaves 7 in place.
    g_fd.compare_exchange_strong(expected, -1);
}

}  // namespace platform::midi
