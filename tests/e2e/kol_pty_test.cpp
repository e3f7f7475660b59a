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

TEST(KolPty, PlayedNotesComeBackThruAndTheWireEndsWithNotesOff) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);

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
    RunSpec spec = kol_spec(dir, "@wait 1500 aX y\n");
    for (auto& e : spec.env)
        if (e.rfind("KOLMMIDI=", 0) == 0) e = "KOLMMIDI=raw:" + slave;
    const RunResult r = run(spec);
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

}  // namespace
}  // namespace kolm_e2e
