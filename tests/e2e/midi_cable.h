#pragma once
// A MIDI keyboard on a cable into kol, for the recording tests: kol's MIDI
// device is a pseudo-terminal, the Player holds its far end.
//
// Where kol's clock is, the wire itself tells: the song carries a reference
// track that sends a controller every eighth of a beat (controller 20 + the
// eighth, the beat as its value), and each cue goes out as soon as the
// reference of its beat and eighth has come back. So the time stamp kol
// gives the cue's first message is at or after that reference. Its echo
// (MIDI thru, on the same wire) comes before the references of later ticks,
// so the first reference after the echo bounds the stamp from above.

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_pair.h"
#include "test_songs.h"

namespace kolm_e2e::cable {

using Bytes = std::vector<std::uint8_t>;

constexpr int TICKS = 192;
constexpr int REF_CHANNEL = 2;      // shown as channel 3
constexpr int REF_CONTROLLER = 20;  // + the eighth of the beat
constexpr int EIGHTH = 24;
// The references sit off tick 0, where the other tracks' notes are, so the
// wire's order between them never depends on the order of the tracks.
constexpr int REF_OFFSET = 12;

// The absolute tick of the reference of (beat, eighth).
inline int position(int beat, int eighth) { return beat * TICKS + REF_OFFSET + eighth * EIGHTH; }

inline TestTrack reference_track(int beats) {
    TestTrack t;
    t.name = "clock";
    t.shown_channel = REF_CHANNEL + 1;
    t.beats = beats;
    for (int b = 0; b < beats; ++b)
        for (int q = 0; q < 8; ++q)
            t.events.push_back({b, REF_OFFSET + q * EIGHTH, 0xB0 | REF_CHANNEL, REF_CONTROLLER + q, b});
    return t;
}

inline Bytes note_on(int key, int velocity = 0x70) {
    return {0x90, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)};
}
inline Bytes note_off(int key, int velocity = 0x20) {
    return {0x80, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)};
}

struct WireMessage {
    int status = 0, data1 = 0, data2 = 0;
};

// Channel messages out of a byte stream: running status, real-time bytes
// anywhere, other system messages skipped up to the next status byte.
class WireParser {
public:
    // True when `b` completes a message, then in `out`.
    bool feed(std::uint8_t b, WireMessage& out) {
        if (b >= 0xF8) return false;
        if (b >= 0xF0) {
            status_ = 0;
            return false;
        }
        if (b & 0x80) {
            status_ = b;
            have_ = 0;
            return false;
        }
        if (status_ == 0) return false;
        data_[have_++] = b;
        const int length = (status_ & 0xF0) == 0xC0 || (status_ & 0xF0) == 0xD0 ? 1 : 2;
        if (have_ < length) return false;
        have_ = 0;
        out = {status_, data_[0], length == 2 ? data_[1] : 0};
        return true;
    }

private:
    int status_ = 0, have_ = 0;
    int data_[2] = {0, 0};
};

// What the player plays: `bytes` as soon as the reference at `at` is back.
struct Cue {
    int at;
    Bytes bytes;
};

struct CueResult {
    int sent_after = -1;        // the reference that set it off; -1: never sent
    bool echoed = false;        // its first message, a note, came back thru on channel 1
    int echo_before = INT_MAX;  // the first reference after the echo
};

// The far end of the cable: reads the wire and plays the cues in order.
class Player {
public:
    explicit Player(std::vector<Cue> cues) : cues_(std::move(cues)), results_(cues_.size()) {
        pty_.make_raw();
        thread_ = std::thread([this] { run(); });
    }
    ~Player() { stop(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool ok() const { return pty_.ok(); }
    const std::string& device() const { return pty_.path(); }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }

    // These two after stop().
    const std::vector<CueResult>& results() const { return results_; }
    std::string report() const {
        std::ostringstream o;
        o << "references seen up to " << last_reference_ / TICKS << ":" << last_reference_ % TICKS << "\n";
        for (std::size_t i = 0; i < cues_.size(); ++i)
            o << "cue " << i << " at " << cues_[i].at / TICKS << ":" << cues_[i].at % TICKS << ": sent after "
              << results_[i].sent_after << ", echo " << (results_[i].echoed ? "seen" : "missing") << ", before "
              << results_[i].echo_before << "\n";
        return o.str();
    }

private:
    struct Pending {
        std::size_t cue;
        int kind, key;
    };

    static bool is_note(int status) { return (status & 0xE0) == 0x80; }
    // Note-on with velocity 0 is a note-off.
    static int kind_of(int status, int velocity) { return (status & 0xF0) == 0x90 && velocity > 0 ? 0x90 : 0x80; }

    void run() {
        WireParser parser;
        while (!done_) {
            pollfd p{pty_.fd(), POLLIN, 0};
            const int r = poll(&p, 1, 10);
            std::uint8_t buffer[512];
            const ssize_t n = r > 0 && (p.revents & POLLIN) ? ::read(pty_.fd(), buffer, sizeof buffer) : 0;
            if (n <= 0) {
                // Nobody on the near end yet, or any more: the master hangs up.
                if (r > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            WireMessage m;
            for (ssize_t i = 0; i < n; ++i)
                if (parser.feed(buffer[i], m)) take(m);
        }
    }

    void take(const WireMessage& m) {
        if (m.status == (0xB0 | REF_CHANNEL) && m.data1 >= REF_CONTROLLER && m.data1 < REF_CONTROLLER + 8) {
            const int at = m.data2 * TICKS + REF_OFFSET + (m.data1 - REF_CONTROLLER) * EIGHTH;
            last_reference_ = at;
            for (std::size_t c : bounding_) results_[c].echo_before = at;
            bounding_.clear();
            while (next_ < cues_.size() && cues_[next_].at <= at) play(next_++, at);
            return;
        }
        if ((m.status & 0x0F) != 0 || !is_note(m.status)) return;
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->kind != kind_of(m.status, m.data2) || it->key != m.data1) continue;
            results_[it->cue].echoed = true;
            bounding_.push_back(it->cue);
            pending_.erase(it);
            return;
        }
    }

    void play(std::size_t c, int reference) {
        const Bytes& b = cues_[c].bytes;
        std::size_t written = 0;
        while (written < b.size() && !done_) {
            const ssize_t n = ::write(pty_.fd(), b.data() + written, b.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        results_[c].sent_after = reference;
        if (b.size() >= 3 && is_note(b[0])) pending_.push_back({c, kind_of(b[0], b[2]), b[1]});
    }

    kolm_test::PtyPair pty_;
    std::vector<Cue> cues_;
    std::vector<CueResult> results_;
    std::size_t next_ = 0;
    std::vector<Pending> pending_;     // cues whose echo has not come yet
    std::vector<std::size_t> bounding_;  // echoed, waiting for the next reference
    int last_reference_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace kolm_e2e::cable
