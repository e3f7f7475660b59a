// WAV output: the audio thread sleeps to real time and writes each block to
// the file, so the file holds the sound exactly as a card would have played it.
#include "platform/libs/sndfile_library.h"

#include <vector>

#include "platform/audio/audio_sink.h"
#include "platform/clock/time_base.h"

namespace platform::audio {

using platform::libs::sndfile;
namespace {

constexpr int WAV_RATE = 48000;
constexpr std::size_t WAV_BLOCK = 256;  // 5.3 ms

class WavSink final : public ThreadedSink {
public:
    ~WavSink() override {
        stop();
        if (file_) sndfile().sf_close(file_);
    }

    std::string open(const std::string& path) {
        SF_INFO info{};
        info.samplerate = WAV_RATE;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        file_ = sndfile().sf_open(path.c_str(), SFM_WRITE, &info);
        if (!file_) return "Cannot create WAV file " + path + ": " + sndfile().sf_strerror(nullptr);
        // The header follows every write, so a killed program still leaves a valid file.
        sndfile().sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
        return {};
    }

    int rate() const override { return WAV_RATE; }

    double latency_ms() const override { return block_latency_ms(WAV_BLOCK, 0, WAV_RATE); }

private:
    void run(OplRenderer& renderer) override {
        std::vector<std::int16_t> block(2 * WAV_BLOCK);
        renderer.anchor(platform::clock::now_us());
        bool ok = true;
        while (running() && ok) {
            sleep_until_us(renderer.time_of_frame(renderer.frames() + WAV_BLOCK) + SAFETY_US);
            ok = emit(renderer, block, WAV_BLOCK);
        }
        // The moments up to the stop belong in the file too.
        std::uint64_t now = platform::clock::now_us();
        std::uint64_t end = renderer.frame_of_time(now);
        while (ok && renderer.frames() < end)
            ok = emit(renderer, block, std::min<std::size_t>(WAV_BLOCK, end - renderer.frames()));
    }

    bool emit(OplRenderer& renderer, std::vector<std::int16_t>& block, std::size_t n) {
        renderer.render(block.data(), n);
        return sndfile().sf_writef_short(file_, block.data(), static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n);
    }

    SNDFILE* file_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioSink> open_wav_sink(const std::string& path, std::string& error) {
    if (!platform::libs::sndfile_library(error)) return nullptr;
    auto sink = std::make_unique<WavSink>();
    error = sink->open(path);
    if (!error.empty()) return nullptr;
    return sink;
}

}  // namespace platform::audio
