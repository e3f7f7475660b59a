#pragma once
// What the song loader reports to its callers.

#include <cstddef>
#include <cstdint>
#include <string>

namespace seq::files {

enum class LoadStatus {
    ok,
    cannot_open,    // "Unable to open file"
    unknown_type,   // "Unknown file type"
    loading_error,  // "Loading error": the load stopped; tracks read so far stay
};

// The message of the numbered error table for a failed load ("" for ok).
const char* load_message(LoadStatus status);

struct LoadResult {
    LoadStatus status = LoadStatus::ok;
    int tracks = 0;  // track records (native) or chunks (MIDI) read into slots
    // The file's type, as the song's save format: 0 native, 1 SMF format 0,
    // 2 SMF format 1. Valid once the type was recognised.
    std::uint8_t type = 0;
    int version = -1;     // native file version; -1 for a MIDI file
    std::string path;     // the name that was opened (the music directory's when tried there)
    bool show_jokers = false;  // the caller switches the joker display on
    // A loading error's place and cause: the byte of the file at which
    // reading stopped, and what was wrong there ("" when the load did not fail).
    std::size_t error_offset = 0;
    std::string error_reason;

    bool ok() const { return status == LoadStatus::ok; }
};

// The message with a loading error's place and cause, for tools that print
// it: "Loading error at byte 14: damaged track cells".
std::string load_error_text(const LoadResult& r);

}  // namespace seq::files
