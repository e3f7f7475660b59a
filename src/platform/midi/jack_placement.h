#pragma once
// Where in a JACK cycle a queued MIDI record goes out.
//
// A record is due one period after it was written, so records written at
// different moments keep their spacing: its offset in the cycle is its
// stamp (jack_frame_time() when written) plus one period, counted from the
// cycle's first frame. That stamp is the server's estimate of the current
// frame, which on a loaded or non-real-time server strays by whole periods;
// trusting it alone held a thru echo for up to eleven periods. So the cycles
// are counted too: a record written while a cycle ran waits for the next one,
// and one written before this cycle began goes out in it whatever its stamp
// says, at the stamp's offset clamped into the cycle. No record waits more
// than two periods.

#include <algorithm>
#include <cstdint>
#include <optional>

namespace platform::midi {

// written_cycle / cycle: the process callbacks begun when the record was
// written / now. frames: the period. The offset, or nothing: not yet due.
inline std::optional<std::uint32_t> jack_record_offset(std::uint32_t stamp, std::uint32_t written_cycle,
                                                       std::uint32_t cycle, std::uint32_t cycle_start,
                                                       std::uint32_t frames) {
    if (written_cycle == cycle) return std::nullopt;  // written while this cycle runs
    const auto offset = static_cast<std::int64_t>(static_cast<std::int32_t>(stamp + frames - cycle_start));
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(offset, 0, frames - 1));
}

}  // namespace platform::midi
