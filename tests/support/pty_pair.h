#pragma once
// A pseudo-terminal pair for tests of byte-stream MIDI: the device under test
// opens the near end (path(), e.g. as raw:PATH), the test reads and writes the
// far end. The pair is left as the system makes it, in cooked mode, so a
// device that fails to set its line raw shows it; make_raw() is for tests
// about something else.

#include <cstdint>
#include <string>
#include <vector>

namespace kolm_test {

class PtyPair {
public:
    using Bytes = std::vector<std::uint8_t>;

    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    int fd() const { return master_; }
    // The cable is pulled: the far end closes.
    void close_master();
    // Raw line settings for the pair before the far end opens it.
    void make_raw();

    // Reads until `count` bytes came or `timeout_ms` passed; what came.
    Bytes read_bytes(std::size_t count, int timeout_ms = 3000);
    // Writes all of `bytes` (a test failure when it cannot).
    void send(const Bytes& bytes);

private:
    int master_ = -1;
    std::string path_;
};

}  // namespace kolm_test
