#pragma once
// Writing a whole unit to a non-blocking descriptor with the bounded wait every
// device owes its callers: it waits in poll() while the descriptor takes nothing,
// and gives up once no byte has gone out for `stuck_ms`.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::midi {

// True when all `count` bytes went out; otherwise false with `error` set
// (a timeout says so; other errors carry the system's text).
bool write_all_bounded(int fd, const std::uint8_t* bytes, std::size_t count, int stuck_ms, std::string& error);

}  // namespace platform::midi
