#pragma once
// Requests: how the foreground asks the running timer task to act.
//
// Each request is a small record of atomics with one writer per field: the
// foreground fills the record and then raises its flag (release); the task
// serves it at its next step, lowers the flag and bumps `ack`. The foreground
// waits on `ack` (std::atomic::wait), so it sleeps instead of spinning, and
// every wait also ends when the serving task stops (`serving` becomes none): a
// request left unserved by a task that ended is then carried out by the caller.

#include <atomic>
#include <cstdint>

#include "seq/song/track_header.h"

namespace seq::engine {

// Foreground message flags (the request block's flags byte).
inline constexpr std::uint8_t POST_SEND = 0x01;
inline constexpr std::uint8_t POST_RECORD = 0x02;  // also record it in a recording pass
inline constexpr std::uint8_t POST_FM = 0x04;      // to the FM driver
inline constexpr std::uint8_t POST_RAW = 0x08;     // status alone as one raw byte (sync)
inline constexpr std::uint8_t POST_FM_OP = 0x10;   // an FM driver operation (FmOp in status)

enum class FmOp : std::uint8_t {
    all_off = 1,
    release_live,
    drums_off,
    channel_off,      // data1 = channel
    reload_program,   // data1 = channel
    reload_drums,
};

// Which task serves requests now.
enum class Serving : std::uint8_t { none = 0, idle = 1, engine = 2 };

// New playback settings for one PlayList entry (mute, channel, delay, ...).
struct EntryUpdate {
    std::uint8_t slot = 0;
    song::PlaybackSettings settings;
    bool silence = false;  // release what the track left sounding
    // The entry's muted bit: -1 kept (a solo pass mutes entries the slots do
    // not), 0 cleared, 1 set.
    std::int8_t muted = -1;
};

struct Requests {
    // The one-message block.
    std::atomic<std::uint8_t> message_flags{0};
    std::atomic<std::uint8_t> message_status{0};
    std::atomic<std::uint8_t> message_data1{0};
    std::atomic<std::uint8_t> message_data2{0};

    std::atomic<std::uint8_t> tempo{0};         // 0 = none (engine only)
    std::atomic<std::int8_t> silence_slot{-1};  // -1 = none (engine only)

    std::atomic<bool> entry_pending{false};     // engine only
    EntryUpdate entry{};                        // written before entry_pending is raised

    std::atomic<bool> silence_all_pending{false};  // panic: every slot, tables cleared (engine)

    std::atomic<bool> thru_release_pending{false};  // either task
    std::atomic<std::uint8_t> thru_release_port{0};
    std::atomic<std::int8_t> thru_release_channel{-1};  // fixed channel, -1 none

    std::atomic<Serving> serving{Serving::none};
    std::atomic<std::uint32_t> ack{0};

    // Timer thread: after serving something, or when a task starts or stops.
    void acknowledge() {
        ack.fetch_add(1, std::memory_order_release);
        ack.notify_all();
    }

    // Foreground: sleeps until done() holds or no task serves requests any more.
    // Returns done() at the end.
    template <class Done>
    bool await(Done done) {
        for (;;) {
            std::uint32_t seen = ack.load(std::memory_order_acquire);
            if (done()) return true;
            if (serving.load(std::memory_order_acquire) == Serving::none) return done();
            ack.wait(seen, std::memory_order_acquire);
        }
    }
};

}  // namespace seq::engine
