#pragma once
// Rendering without a thread, for tests and tools: writes are stamped with the
// time base's clock as they are made, and render() turns the next frames into
// samples synchronously. With a manual time source the result is exact:
//
//   platform::clock::set_time_source(&manual);   // t = 0
//   OfflineRenderer r;                            // frame 0 at t = 0
//   driver(r.chip()).fm_message(0x90, 60, 100);   // stamped at t
//   ... advance t ...; driver.fm_message(0x80, 60, 0);
//   auto samples = r.render(48000);               // one second, the note where it was played

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/audio/opl_renderer.h"

namespace platform::audio {

class OfflineRenderer {
public:
    explicit OfflineRenderer(OplCoreKind kind = OplCoreKind::nuked, int sample_rate = 48000);

    OplChip& chip() { return chip_; }
    // Sound mixed in beside the FM (the built-in synthesizer); before rendering.
    void set_layer(MusicLayer* layer) { renderer_.set_layer(layer); }
    OutputControls& controls() { return controls_; }
    int rate() const { return renderer_.rate(); }

    // The next n stereo frames (2 * n samples).
    std::vector<std::int16_t> render(std::size_t n);
    void render(std::int16_t* out, std::size_t n) { renderer_.render(out, n); }
    // Appends frames up to the moment t_us (of the time base) to out.
    void render_until(std::uint64_t t_us, std::vector<std::int16_t>& out);

private:
    class Source final : public WriteSource {
    public:
        const StampedWrite* front() override { return writes.empty() ? nullptr : &writes.front(); }
        void pop() override { writes.pop_front(); }
        std::deque<StampedWrite> writes;
    };
    class Chip final : public OplChip {
    public:
        explicit Chip(Source& s) : source(s) {}
        void write(std::uint8_t reg, std::uint8_t value) override;
        Source& source;
    };

    Source source_;
    Chip chip_{source_};
    OutputControls controls_;
    OplRenderer renderer_;
};

// Writes interleaved stereo 16-bit samples as a WAV file; "" or the error.
std::string write_wav(const std::string& path, const std::vector<std::int16_t>& stereo, int sample_rate);

}  // namespace platform::audio
