// kol on a byte-stream MIDI device: a pseudo-terminal stands for the cable.
// What the test plays into it comes back thru the current track; the exact
// wire bytes (running status included) come out, notes-off last.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "kol_run.h"

namespace kolm_e2e {
namespace {

bool contains(const std::vector<std::uint8_t>& hay, const std::vector<std::uint8_t>& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// The far end of a raw pseudo-terminal (the cable); -1 on failure.
int open_cable(std::string& slave) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    slave = ptsname(master);
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    return master;
}

RunSpec kol_on_cable(const Scratch& dir, const std::string& keys, const std::string& slave) {
    RunSpec spec = kol_spec(dir, keys);
    for (auto& e : spec.env)
        if (e.rfind("KOLMMIDI=", 0) == 0) e = "KOLMMIDI=raw:" + slave;
    return spec;
}

TEST(KolPty, PlayedNotesComeBackThruAndTheWireEndsWithNotesOff) {
    std::string slave;
    const int master = open_cable(slave);
    ASSERT_GE(master, 0);

    std::vector<std::uint8_t> wire;
    std::atomic<bool> done{false};
    std::thread cable([&] {
        const auto started = std::chrono::steady_clock::now();
        bool played = false;
        while (!done) {
            if (!played && std::chrono::steady_clock::now() - started > std::chrono::milliseconds(600)) {
                const std::uint8_t note[] = {0x90, 0x40, 0x64, 0x80, 0x40, 0x20};
                (void)!write(master, note, sizeof note);
                played = true;
            }
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
                std::uint8_t buf[256];
                const ssize_t n = read(master, buf, sizeof buf);
                if (n > 0) wire.insert(wire.end(), buf, buf + n);
            }
        }
    });

    Scratch dir;
    const RunResult r = run(kol_on_cable(dir, "@wait 1500 aX y\n", slave));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = true;
    cable.join();
    close(master);

    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(wire, {0x90, 0x40, 0x64})) << "the note came back thru";
    EXPECT_TRUE(contains(wire, {0x80, 0x40, 0x20}));
    // Sustain off and all notes off on every channel, the status sent once per channel.
    std::vector<std::uint8_t> off;
    for (int c = 0; c < 16; ++c) {
        const auto cc = static_cast<std::uint8_t>(0xB0 | c);
        off.insert(off.end(), {cc, 0x40, 0x00, 0x7B, 0x00});
    }
    ASSERT_GE(wire.size(), off.size());
    EXPECT_TRUE(std::equal(off.begin(), off.end(), wire.end() - static_cast<std::ptrdiff_t>(off.size())));
}

// An idle kol lets its clock sleep between its 18 Hz services; a note played
// meanwhile must still come back thru at once, not at the end of that sleep.
TEST(KolPty, ANotePlayedIntoAnIdleKolComesBackAtOnce) {
    std::string slave;
    const int master = open_cable(slave);
    ASSERT_GE(master, 0);
    using Steady = std::chrono::steady_clock;
    constexpr int NOTES = 5;
    std::vector<double> delays;
    std::thread cable([&] {
        std::vector<std::uint8_t> wire;
        const auto started = Steady::now();
        for (int i = 0; i < NOTES; ++i) {
            // Each note after the quarter second of full rate that input buys.
            std::this_thread::sleep_until(started + std::chrono::milliseconds(800 + 400 * i));
            const auto key = static_cast<std::uint8_t>(0x40 + i), velocity = static_cast<std::uint8_t>(0x50 + i);
            const std::uint8_t note[] = {0x90, key, velocity};
            const auto sent = Steady::now();
            (void)!write(master, note, sizeof note);
            // The echo may come under running status: look for key and velocity.
            while (Steady::now() - sent < std::chrono::milliseconds(300)) {
                pollfd p{master, POLLIN, 0};
                if (poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
                    std::uint8_t buf[256];
                    const ssize_t n = read(master, buf, sizeof buf);
                    if (n > 0) wire.insert(wire.end(), buf, buf + n);
                }
                if (contains(wire, {key, velocity})) {
                    delays.push_back(std::chrono::duration<double, std::milli>(Steady::now() - sent).count());
                    break;
                }
            }
        }
    });
    Scratch dir;
    const RunResult r = run(kol_on_cable(dir, "@wait 3000 aX y\n", slave));
    cable.join();
    close(master);

    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(delays.size(), static_cast<std::size_t>(NOTES)) << "notes that never came back";
    std::vector<double> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    std::string all;
    for (double d : delays) all += std::to_string(d) + " ms ";
    // A woken clock answers within a millisecond or two; one that slept on
    // would take 27 ms on average.
    EXPECT_LT(sorted[NOTES / 2], 10.0) << all;
}

}  // namespace
}  // namespace kolm_e2e
