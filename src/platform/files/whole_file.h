#pragma once
// Whole-file reading and crash-safe whole-file writing.
//
// Every regular file the suite writes goes through write_file_atomic: the
// bytes go to a temporary file in the target's directory, are synced, and the
// temporary file is renamed over the target. A failure at any point (disk
// full, no permission, a crash) leaves the previous file as it was. The
// temporary file of a writer that was killed is removed by the next save of
// the same target (its name carries the writer's PID).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::files {

// Largest file read_file accepts unless told otherwise: far above any song,
// MIDI file or dump the suite handles, low enough that a device or a huge
// file named by mistake cannot exhaust memory.
inline constexpr std::size_t DEFAULT_READ_LIMIT = 64u << 20;

// Reads the whole file at path into out (replacing its content).
// Returns 0, or an errno value: the open or read error, EISDIR for a
// directory, EFBIG when the file holds more than limit bytes.
int read_file(const std::string& path, std::vector<std::uint8_t>& out,
              std::size_t limit = DEFAULT_READ_LIMIT);

// read_regular_file's answer for a FIFO, a device or a socket (outside the
// errno values): "Not a regular file".
inline constexpr int NOT_A_REGULAR_FILE = 4096;
// strerror's text, or the one above.
const char* file_error_text(int error_number);

// As read_file, for a document (a song, a MIDI file): the open never waits
// (a FIFO without a writer would hang it), and anything but a regular file
// is refused with NOT_A_REGULAR_FILE (EISDIR for a directory).
int read_regular_file(const std::string& path, std::vector<std::uint8_t>& out,
                      std::size_t limit = DEFAULT_READ_LIMIT);

// Replaces the file at path by bytes, atomically (see above). An existing
// file keeps its permission bits (and owner, where allowed); a new file gets
// 0666 less the umask. When path is a symbolic link, the file it points to
// is replaced and the link stays. Returns 0 or an errno value; on failure the
// temporary file is removed and the previous file is untouched.
int write_file_atomic(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace platform::files
