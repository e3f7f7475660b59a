#pragma once
// The suite's one time base for stamps and logs.
//
// Every log line the programs write (the MIDI log, the OPL register log) and every
// time-stamped register write carries microseconds from this base, so two logs of
// one run can be laid side by side. The base starts at the first call.
// Tests replace the source with a manual clock to make logs deterministic.

#include <cstdint>

namespace platform::clock {

// Microseconds since the time base started. Callable from any thread.
std::uint64_t now_us();

// Replace the source (tests, the manual clock); nullptr restores the steady clock.
using TimeSourceFn = std::uint64_t (*)();
void set_time_source(TimeSourceFn source);

}  // namespace platform::clock
