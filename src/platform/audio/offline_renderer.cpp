/*
 * Renders FM sound on the caller's thread and saves samples as a WAV file. Chip writes are stamped
 * and queued in the order they are made, and each render call takes those due within its frames.
 * Frame 0 is the moment of construction, so a manual clock has to be set before that.
 */
#include "platform/audio/offline_renderer.h"

#include "platform/libs/sndfile_library.h"

#include "platform/clock/time_base.h"

namespace platform::audio {

using platform::libs::sndfile;

OfflineRenderer::OfflineRenderer(OplCoreKind kind, int sample_rate)
    : renderer_(kind, sample_rate, source_, controls_) {
    renderer_.anchor(platform::clock::now_us());
}

void OfflineRenderer::Chip::write(std::uint8_t reg, std::uint8_t value) {
    source.writes.push_back({platform::clock::now_us(), reg, value});
}

std::vector<std::int16_t> OfflineRenderer::render(std::size_t n) {
    std::vector<std::int16_t> out(2 * n);
    renderer_.render(out.data(), n);
    return out;
}

void OfflineRenderer::render_until(std::uint64_t t_us, std::vector<std::int16_t>& out) {
    std::uint64_t target = renderer_.frame_of_time(t_us);
    if (target <= renderer_.frames()) return;
    // Only the missing frames are rendered: at 48000 Hz a moment 10000 us past the anchor is frame
    // 480, so with 100 frames already done, 380 frames or 760 samples are appended.
    auto n = static_cast<std::size_t>(target - renderer_.frames());
    std::size_t at = out.size();
    out.resize(at + 2 * n);
    renderer_.render(out.data() + at, n);
}

std::string write_wav(const std::string& path, const std::vector<std::int16_t>& stereo, int sample_rate) {
    std::string unloaded;
    if (!platform::libs::sndfile_library(unloaded)) return "Cannot create WAV file " + path + ": " + unloaded;
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sndfile().sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return "Cannot create WAV file " + path + ": " + sndfile().sf_strerror(nullptr);
    sf_count_t frames = static_cast<sf_count_t>(stereo.size() / 2);
    sf_count_t written = sndfile().sf_writef_short(f, stereo.data(), frames);
    // The error text is read through f, so this has to come before sf_close().
    std::string error = written == frames ? "" : "Cannot write WAV file " + path + ": " + sndfile().sf_strerror(f);
    sndfile().sf_close(f);
    return error;
}

}  // namespace platform::audio
